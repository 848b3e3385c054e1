// The cause of an automation run's failure, told from the bridge's failure, for FailureWords to
// word; and the words for a run that could not start.
#pragma once

#include "services/automation/AutomationResult.h"
#include "services/failure/Failure.h"

#include <QString>

namespace AutomationFailure {

Failure of(const AutomationError &error);

// "<run> could not start: <why>. <what to do>", the bridge's own words in the log. run names the
// run as a founder knows it ("Outreach").
QString couldNotStart(const QString &run, const AutomationError &error);

} // namespace AutomationFailure
