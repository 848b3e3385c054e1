// How the screens read the end of a connection-request run: the bridge's report of a script that
// died carries "success" false and the reason; the script's own summary carries "success", false
// with the reason when no request went out, and the requests that failed with the script's words.
#pragma once

#include "services/runs/RunOutcome.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// The founder's message for a run that ended early or sent nothing, or nothing when the run
// finished. The reason of an early end is the bridge's, for the log; the founder reads what it
// means for the investors. A run that sent nothing says why in the script's own words.
std::optional<QString> outreachEndedEarlyMessage(const QVariantMap &info);

// The founder's confirmation of a run that finished: how many requests went out, when the
// script's summary says so, and how many failed and why; when every investor was skipped, why
// nothing was sent.
QString outreachFinishedMessage(const QVariantMap &info);

// How a cold run ended, for the board: finished with what it did, or failed with why.
RunOutcome coldOutreachOutcome(const QVariantMap &info);
