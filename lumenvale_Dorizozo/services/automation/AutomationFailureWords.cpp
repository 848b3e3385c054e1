/*
 * Turns a failed start into a sentence for the founder and a line for the log. The cause is told
 * from the error's code and from the exact wording of its description, so a reworded description
 * falls through to the general answer.
 */
#include "services/automation/AutomationFailureWords.h"

#include "services/automation/BoardAutomationRun.h"
#include "services/infra/ConsoleLine.h"

#include <QStringList>

namespace {

// The bridge's descriptions of a set-up that never ended ready.
const QStringList setupFailures{
    QStringLiteral("Python environment setup failed"),
    QStringLiteral("Virtual environment not initialized"),
    QStringLiteral("Browser automation setup failed"),
};

// Case matters in these tests. "Could not find outreach script" matches by its start and end,
// "Could not find Python" does not, and "Automation script" needs only to stand at the start.
bool isMissingScript(const QString &description)
{
    return (description.startsWith(QLatin1String("Could not find")) && description.endsWith(QLatin1String("script")))
        || description.startsWith(QLatin1String("Automation script"));
}

QString whatHappened(const AutomationError &error)
{
    // A refusal that is said in the founder's words already; after the colon it goes on in
    // lower case, as every other reason does.
    if (error.description == BoardAutomationRun::accountBusyMessage)
        return error.description.left(1).toLower() + error.description.mid(1);
    // Tested before the texts below, so a 401 asks for a new sign-in whatever its description
    // says.
    if (error.code == 401)
        return QStringLiteral("you are signed out. Sign in again, then start it once more.");
    if (setupFailures.contains(error.description))
        return QStringLiteral("the automation tools on this computer are not set up. Check that Python 3.11 is installed, "
                              "then start it again; the log viewer says what went wrong.");
    if (isMissingScript(error.description))
        return QStringLiteral("a part of Dorizozo is missing on this computer. Quit Dorizozo, open it again and start it once more; "
                              "if this comes back, install Dorizozo again.");
    return QStringLiteral("the automation could not be started on this computer. Start it again; if it fails again, "
                          "the log viewer says why.");
}

} // namespace

QString AutomationFailureWords::couldNotStart(const QString &run, const AutomationError &error)
{
    // The two-argument form of arg fills both places in one pass, so a "%1" inside the description
    // is left as it is.
    printConsoleLine(QStringLiteral("❌ %1 could not start: %2").arg(run, error.description));
    return QStringLiteral("%1 could not start: %2").arg(run, whatHappened(error));
}
