/*
 * Keeps one outreach run going from its start to its outcome, across the children launched for it.
 * begin opens a record in the run centre and returns a generation number, which the launch
 * callbacks carry so that late reports from an earlier run are recognised. Stopping or ending
 * raises that number and closes the record. Meanwhile, error lines from the script update the
 * progress message without ending the run.
 */
#include "services/automation/BoardAutomationRun.h"

#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "services/automation/AutomationFailure.h"
#include "services/automation/PythonBridgeService.h"
#include "services/automation/ScriptFailureCause.h"
#include "services/failure/FailureWords.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/runs/RunRecord.h"

#include <QProcess>

#include <algorithm>
#include <utility>

// The bridge is the parent object, so the run is deleted with the bridge it refers to.
BoardAutomationRun::BoardAutomationRun(PythonBridgeService &bridge, RunKind kind, QString script)
    : QObject(&bridge)
    , m_bridge(bridge)
    , m_kind(kind)
    , m_script(std::move(script))
{
    NotificationCenter::shared().observe(PythonBridgeService::AutomationProgress, this,
                                         [this](const QVariantMap &info) { handleProgressLine(info); });
}

std::optional<int> BoardAutomationRun::begin(const QStringList &links, RunCenter &runs)
{
    if (isRunning())
        return std::nullopt;
    // The run centre may refuse by returning null; nothing of this run has been changed by then.
    RunRecord *record = runs.beginRun(m_kind, this, [this] { stop(); });
    if (!record)
        return std::nullopt;
    m_runs = &runs;
    // Must be set before progress() is called below, which reads through the record. It also makes
    // isRunning true.
    m_record = record;
    m_process = nullptr;
    m_lastFailure.reset();
    ProcessingStateManager &shown = progress();
    shown.setTotalProfiles(links.size());
    shown.setCurrentIndex(0);
    if (!shown.isEstimating())
        shown.startEstimatedProgress(std::max<qint64>(links.size(), 1));
    shown.setProgressMessage(QStringLiteral("Initiating..."));
    shown.setIsProcessing(true);
    // For example, a first run gets 1 and its normal end raises the number to 2, so the next run
    // gets 3 and callbacks tagged 1 stay stale.
    return ++m_generation;
}

AutomationCompletion BoardAutomationRun::launchHandler(int generation)
{
    QPointer<BoardAutomationRun> self(this);
    return [self, generation](const AutomationResult &result, QProcess *process) {
        if (self)
            self->handleLaunch(generation, result, process);
        else if (process)
            ProcessRegistry::stop(process);
    };
}

// Answers true once the run object is gone, the run has ended or a newer one has begun.
std::function<bool()> BoardAutomationRun::cancelledCheck(int generation)
{
    QPointer<BoardAutomationRun> self(this);
    return [self, generation] { return !self || !self->isCurrent(generation); };
}

void BoardAutomationRun::handleLaunch(int generation, const AutomationResult &result, QProcess *process)
{
    if (!isCurrent(generation)) {
        // Stopped before the child came up: it ends at once.
        if (process)
            ProcessRegistry::stop(process);
        return;
    }
    if (!result.succeeded) {
        end({RunEnd::Failed, AutomationFailure::couldNotStart(runName(), result.error)});
        return;
    }
    // Each child of the run, the one after a browser restart too, is the one Stop ends.
    m_process = process;
}

void BoardAutomationRun::stop()
{
    if (!isRunning())
        return;
    // Raised before the child is stopped, so that a launch report or restart check arriving from
    // here on already counts as stale.
    ++m_generation;
    if (m_process)
        ProcessRegistry::stop(m_process);
    end({RunEnd::Stopped, stoppedMessage});
}

// Does nothing when no run is going on, so a second call cannot report another outcome.
void BoardAutomationRun::end(const RunOutcome &outcome)
{
    if (!isRunning())
        return;
    ++m_generation;
    m_process = nullptr;
    // Has to come before the record is let go, because progress() goes through it.
    progress().reset();
    // Cleared before the run centre is told, so the run already counts as ended if that call leads
    // back here.
    m_record = nullptr;
    if (m_runs)
        m_runs->endRun(this, outcome);
}

QString BoardAutomationRun::runName() const
{
    return m_kind == RunKind::WarmOutreach ? QStringLiteral("The warm introduction research") : QStringLiteral("Outreach");
}

// Valid only while the run has its record; callers check isRunning first or have just set it.
ProcessingStateManager &BoardAutomationRun::progress() const
{
    return m_record->progress();
}

void BoardAutomationRun::handleProgressLine(const QVariantMap &info)
{
    // The notification carries lines of other scripts too, so the script name picks out this run's
    // own.
    if (!isRunning() || info.value(PythonBridgeService::ScriptKey).toString() != m_script)
        return;
    if (info.value(QStringLiteral("phase")).toString() != u"ERROR")
        return;
    const QVariant url = info.value(QStringLiteral("url"));
    const QVariant message = info.value(QStringLiteral("message"));
    const QVariant cause = info.value(QStringLiteral("cause"));
    // Only real text is accepted: a missing or numeric link counts as none. With link L and
    // message "timeout" the detail reads "L: timeout"; without a link it is just "timeout".
    const bool textUrl = url.typeId() == QMetaType::QString;
    const QString detail = message.typeId() == QMetaType::QString ? message.toString() : QStringLiteral("an error line without a message");
    m_lastFailure = ScriptFailureCause::failure(cause.typeId() == QMetaType::QString ? std::optional<QString>(cause.toString()) : std::nullopt,
                                                textUrl ? url.toString() + QStringLiteral(": ") + detail : detail);
    // The board says what failed while the run goes on; the script's words go to the log.
    const QString failed = textUrl ? QStringLiteral("%1 could not work on %2").arg(runName(), url.toString()) : runName() + QStringLiteral(" ran into a problem");
    progress().setProgressMessage(FailureWords::say({.failed = failed, .retry = retryWords(), .kept = QStringLiteral("The run goes on with the other investors.")},
                                                    *m_lastFailure));
    // Called after lastFailure and the progress message are set, and only when the line names a
    // profile.
    if (textUrl)
        noteFailedProfile(url.toString(), *m_lastFailure);
}

QString BoardAutomationRun::retryWords() const
{
    return m_kind == RunKind::WarmOutreach ? QStringLiteral("start the warm introduction research again") : QStringLiteral("start the outreach again");
}

// Does nothing by default; a kind of run that keeps track of single profiles overrides it.
void BoardAutomationRun::noteFailedProfile(const QString &, const Failure &)
{
}
