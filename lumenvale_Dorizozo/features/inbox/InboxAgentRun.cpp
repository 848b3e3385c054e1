/*
 * Drives an inbox agent script from request to end as a small state machine. A new run opens its
 * record, waits for the Python environment if that is not set up yet, launches the script through
 * the bridge and then follows the process until it exits. The waiting, launching and running
 * stages are told apart by m_setupObserverId and m_process, which stop() reads to decide how to
 * end the run. The different endings meet in finish(), which lets the first outcome through,
 * closes the record and schedules the object's deletion.
 */
#include "features/inbox/InboxAgentRun.h"

#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "services/automation/AutomationFailure.h"
#include "services/automation/PythonBridgeService.h"
#include "services/failure/FailureWords.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <utility>

namespace {

// The script name is the key by which followProgress() picks this agent's notifications out of
// those of other scripts.
QString inboxAgentScript(InboxAgentType type)
{
    return type == InboxAgentType::Send ? QStringLiteral("inbox_send_agent") : QStringLiteral("inbox_draft_agent");
}

} // namespace

InboxAgentRun *InboxAgentRun::start(InboxAgentType type, PythonBridgeService &bridge, const QString &userId, bool collectMessages)
{
    // Keeps a session to one open InboxAgentRun; a caller has to expect a null result and start
    // nothing of its own.
    if (running())
        return nullptr;
    auto *run = new InboxAgentRun(type, bridge, userId, collectMessages);
    // Even if the run fails at once inside begin(), the pointer returned here still points to a
    // live object, because finish() deletes it later through the event loop.
    run->begin();
    return run;
}

// Finds the run through the open records of the run centre instead of a static pointer, so a run
// whose record has been closed is no longer found, even while its deletion is pending.
InboxAgentRun *InboxAgentRun::running()
{
    // The inbox's drafts of single conversations are runs of the same kind.
    for (RunRecord *record : SessionServices::currentRuns().runs())
        if (auto *run = qobject_cast<InboxAgentRun *>(record->runner()))
            return run;
    return nullptr;
}

QString InboxAgentRun::finishedText(InboxAgentType type)
{
    return inboxAgentName(type) + QStringLiteral(" finished.");
}

InboxAgentRun::InboxAgentRun(InboxAgentType type, PythonBridgeService &bridge, const QString &userId, bool collectMessages)
    : m_logger(QStringLiteral("com.lumenvale.Dorizozo"), QStringLiteral("InboxAgentRun"))
    , m_type(type)
    , m_bridge(&bridge)
    , m_userId(userId)
    , m_collectMessages(collectMessages)
    , m_runs(&SessionServices::currentRuns())
{
}

RunRecord *InboxAgentRun::record() const
{
    return m_runs ? m_runs->recordOf(this) : nullptr;
}

void InboxAgentRun::begin()
{
    // The record has to be open before anything else happens: setPhase() and followProgress()
    // write to it and do nothing without one.
    RunRecord *record = m_runs->beginRun(RunKind::InboxAgents, this, [this] { stop(); });
    record->progress().setIsProcessing(true);
    m_progressObserverId = NotificationCenter::shared().observe(PythonBridgeService::AutomationProgress, this,
                                                                [this](const QVariantMap &info) { followProgress(info); });
    if (!m_bridge->environmentSetupDone()) {
        waitForEnvironment();
        return;
    }
    launch();
}

void InboxAgentRun::waitForEnvironment()
{
    m_logger.info(QStringLiteral("Python environment not ready. Triggering setup for agent: %1.").arg(inboxAgentName(m_type)));
    setPhase(QStringLiteral("Getting the automation ready on this computer..."));
    // A non-zero m_setupObserverId marks the waiting stage. It is set before the setup is
    // triggered, so a completion posted during triggerSetupIfNeeded() is not missed.
    m_setupObserverId = NotificationCenter::shared().observe(PythonBridgeService::PythonEnvironmentSetupComplete, this, [this](const QVariantMap &) {
        NotificationCenter::shared().removeObserver(std::exchange(m_setupObserverId, 0));
        // After the bridge has finished posting, not inside its post.
        QMetaObject::invokeMethod(this, &InboxAgentRun::handleEnvironmentReady, Qt::QueuedConnection);
    });
    m_bridge->triggerSetupIfNeeded();
}

void InboxAgentRun::handleEnvironmentReady()
{
    // The completion notice alone does not mean success, so the bridge is asked again. It is held
    // by a QPointer and may also have been destroyed while the run waited.
    if (!m_bridge || !m_bridge->environmentSetupDone()) {
        m_logger.error(QStringLiteral("Python environment setup failed. Cannot run agent."));
        // One arg() call fills both places, since QString::arg replaces every occurrence of the
        // lowest-numbered marker.
        finish({RunEnd::Failed, QStringLiteral("%1 did not start: the automation could not be made ready on this computer. Press \"%1\" to try "
                                               "again.")
                                    .arg(inboxAgentName(m_type))});
        return;
    }
    launch();
}

void InboxAgentRun::launch()
{
    if (!m_bridge) {
        finish({RunEnd::Failed, QStringLiteral("%1 could not start: the automation is not available.").arg(inboxAgentName(m_type))});
        return;
    }
    const QString name = inboxAgentName(m_type);
    m_logger.info(QStringLiteral("Running Inbox Agent: %1 after checks.").arg(name));
    setPhase(QStringLiteral("Starting %1...").arg(name));
    // The launch may answer after this object has been deleted. The guarded pointer then reads
    // null, and the callback stops the new process itself, as no run is left to follow it.
    const QPointer<InboxAgentRun> self(this);
    const AutomationCompletion launched = [self](const AutomationResult &result, QProcess *process) {
        if (self)
            self->handleLaunch(result, process);
        else if (process)
            ProcessRegistry::stop(process);
    };
    if (m_type == InboxAgentType::Send)
        m_bridge->runInboxSendAgent(launched);
    else
        m_bridge->runInboxDraftAgent(m_userId, m_collectMessages, launched);
}

// Takes over the launched process. From here the run ends through handleScriptEnd(), unless there
// is no process to follow.
void InboxAgentRun::handleLaunch(const AutomationResult &result, QProcess *process)
{
    const QString name = inboxAgentName(m_type);
    if (!result.succeeded) {
        m_logger.error(QStringLiteral("Failed to start %1: %2").arg(name, result.error.description));
        // A failed launch after a stop request counts as stopped, so the user sees no error for
        // something they had cancelled.
        if (m_stopRequested) {
            finish({RunEnd::Stopped, stoppedText()});
            return;
        }
        finish({RunEnd::Failed, AutomationFailure::couldNotStart(name, result.error)});
        return;
    }
    if (!process) {
        m_logger.error(QStringLiteral("%1 started without a process to follow.").arg(name));
        finish({RunEnd::Failed, QStringLiteral("%1 started, but its end cannot be followed.").arg(name)});
        return;
    }
    m_logger.info(QStringLiteral("Successfully started %1: %2").arg(name, result.message));
    m_process = process;
    // A very short script may have exited before this callback ran. Its finished signal would not
    // come again, so the exit code and status are read from the process directly.
    if (process->state() == QProcess::NotRunning) {
        handleScriptEnd(process->exitCode(), process->exitStatus() == QProcess::CrashExit);
        return;
    }
    connect(process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus exitStatus) { handleScriptEnd(exitCode, exitStatus == QProcess::CrashExit); });
    // A process object that goes without a reported end (its bridge went away) ends the run too.
    connect(process, &QObject::destroyed, this, [this] { handleScriptEnd(-1, true); });
    // A stop during the launch found no process and could only set the flag. It is carried out
    // now, after the connections above, so that the end of the script is still reported to this
    // run.
    if (m_stopRequested) {
        endScript();
        return;
    }
    setPhase(name + QStringLiteral(" running..."));
    Q_EMIT scriptStarted();
}

void InboxAgentRun::handleScriptEnd(int status, bool bySignal)
{
    const QString name = inboxAgentName(m_type);
    // Checked before the exit status, because a script that is stopped usually ends with a
    // non-zero code or a crash exit. With a stop request, status -1 gives Stopped; without one it
    // gives Failed.
    if (m_stopRequested) {
        m_logger.info(QStringLiteral("%1 ended after the stop request.").arg(name));
        finish({RunEnd::Stopped, stoppedText()});
        return;
    }
    if (status != 0 || bySignal) {
        const QString detail = QStringLiteral("%1 failed. Status: %2, Reason: %3.")
                                   .arg(name)
                                   .arg(status)
                                   .arg(bySignal ? QStringLiteral("uncaught signal") : QStringLiteral("normal exit"));
        m_logger.error(detail);
        finish({RunEnd::Failed, FailureWords::say({.failed = QStringLiteral("%1 stopped before it finished").arg(name), .retry = QStringLiteral("start it once more")},
                                                  Failure::because(Failure::Cause::ScriptFailed, detail))});
        return;
    }
    m_logger.info(QStringLiteral("%1 completed successfully.").arg(name));
    finish({RunEnd::Finished, finishedText(m_type)});
}

void InboxAgentRun::followProgress(const QVariantMap &info)
{
    // Progress notifications are shared between scripts, so those with another script name are
    // dropped.
    if (info.value(PythonBridgeService::ScriptKey).toString() != inboxAgentScript(m_type))
        return;
    RunRecord *open = record();
    if (!open)
        return;
    // Either number may come alone; a missing key leaves the last value in place instead of
    // resetting it to zero.
    if (info.contains(QStringLiteral("total")))
        open->progress().setTotalProfiles(info.value(QStringLiteral("total")).toLongLong());
    if (info.contains(QStringLiteral("current")))
        open->progress().setCurrentIndex(info.value(QStringLiteral("current")).toLongLong());
}

void InboxAgentRun::stop()
{
    m_logger.info(QStringLiteral("Stop of %1 requested.").arg(inboxAgentName(m_type)));
    // Set before anything is ended, since handleLaunch() and handleScriptEnd() read it to choose
    // between Stopped and Failed.
    m_stopRequested = true;
    if (m_process && m_process->state() != QProcess::NotRunning) {
        setPhase(QStringLiteral("Agent stopping..."));
        endScript();
        return;
    }
    // Waiting for the environment: nothing runs yet. Launching: the launch ends its process.
    if (m_setupObserverId != 0)
        finish({RunEnd::Stopped, stoppedText()});
    else
        setPhase(QStringLiteral("Agent stopping..."));
}

void InboxAgentRun::endScript()
{
    // Through the bridge, which releases its slot of the agent and logs the end as a stop.
    if (m_bridge)
        m_bridge->endInboxAgent(m_process);
    else
        ProcessRegistry::stop(m_process);
}

void InboxAgentRun::setPhase(const QString &text)
{
    if (RunRecord *open = record()) {
        open->progress().setCurrentPhase(text);
        open->progress().setProgressMessage(text);
    }
}

void InboxAgentRun::finish(const RunOutcome &outcome)
{
    // A process can report its exit and later its destruction. Only the first call passes, so the
    // record is closed once and with the first outcome.
    if (std::exchange(m_ended, true))
        return;
    withdrawObservers();
    // Removes both the finished and the destroyed connection, so the process can outlive the run
    // without calling back into it.
    if (m_process)
        m_process->disconnect(this);
    if (m_runs)
        m_runs->endRun(this, outcome);
    // Deferred, because finish() can be running inside a signal of the process or the record's
    // Stop callback, which still use this object.
    deleteLater();
}

// Each id is set to zero as it is removed, so a second call does nothing.
void InboxAgentRun::withdrawObservers()
{
    if (m_setupObserverId != 0)
        NotificationCenter::shared().removeObserver(std::exchange(m_setupObserverId, 0));
    if (m_progressObserverId != 0)
        NotificationCenter::shared().removeObserver(std::exchange(m_progressObserverId, 0));
}
