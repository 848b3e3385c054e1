// The founder's words for an automation run that could not start: what happened and what to
// do, told from the bridge's failure. The bridge's own description goes to the log.
#pragma once

#include "services/automation/AutomationResult.h"

#include <QString>

namespace AutomationFailureWords {

// "<run> could not start: <what happened>. <what to do>", and the failure's own words in the
// log. run names the run as a founder knows it ("Outreach").
QString couldNotStart(const QString &run, const AutomationError &error);

} // namespace AutomationFailureWords
