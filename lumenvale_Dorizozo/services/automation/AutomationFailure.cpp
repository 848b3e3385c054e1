#include "services/automation/AutomationFailure.h"

#include "services/automation/BoardAutomationRun.h"
#include "services/failure/FailureWords.h"

#include <QStringList>

namespace {

// The bridge's descriptions of a set-up that never ended ready.
const QStringList setupFailures{
    QStringLiteral("Python environment setup failed"),
    QStringLiteral("Virtual environment not initialized"),
    QStringLiteral("Browser automation setup failed"),
};

bool isMissingScript(const QString &description)
{
    return (description.startsWith(QLatin1String("Could not find")) && description.endsWith(QLatin1String("script")))
        || description.startsWith(QLatin1String("Automation script"));
}

} // namespace

Failure AutomationFailure::of(const AutomationError &error)
{
    using Cause = Failure::Cause;
    // A refusal that is said in the founder's words already; after the colon it goes on in
    // lower case, as every other reason does.
    if (error.description == BoardAutomationRun::accountBusyMessage)
        return Failure::worded("another outreach run is using your LinkedIn account. Stop it on My Investor CRM or wait until it ends.",
                               error.description);
    if (error.code == 401)
        return Failure::because(Cause::SessionEnded, error.description);
    if (setupFailures.contains(error.description))
        return Failure::because(Cause::SetupFailed, error.description);
    if (isMissingScript(error.description))
        return Failure::because(Cause::ScriptMissing, error.description);
    return Failure::because(Cause::ScriptFailed, error.description);
}

QString AutomationFailure::couldNotStart(const QString &run, const AutomationError &error)
{
    return FailureWords::say({.failed = run + QStringLiteral(" could not start"), .retry = QStringLiteral("start it once more")}, of(error));
}
