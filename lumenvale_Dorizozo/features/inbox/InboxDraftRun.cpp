/*
 * Has the draft creator script write one AI reply and follows its process to the end. The
 * constructor opens the record, launch() asks the bridge for the process, and handleLaunch()
 * passes the launch result to the starter before it connects to the process. Success, failure and
 * stop all end in finish(), which offers the exit status to the starter's callback and words an
 * outcome for the record only if nobody showed it.
 */
#include "features/inbox/InboxDraftRun.h"

#include "platform/ProcessRegistry.h"
#include "services/automation/PythonBridgeService.h"
#include "services/failure/FailureWords.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/session/SessionServices.h"

#include <algorithm>
#include <utility>

InboxDraftRun *InboxDraftRun::start(PythonBridgeService &bridge, const Request &request, Launched launched, Ended ended)
{
    auto *run = new InboxDraftRun(request, std::move(launched), std::move(ended));
    run->launch(bridge);
    return run;
}

// Looks through the open records, so it also finds drafts that another screen started. Unlike the
// agent runs, several drafts may be open at once.
bool InboxDraftRun::isDrafting(const QString &chatId)
{
    const QList<RunRecord *> open = SessionServices::currentRuns().runs();
    return std::any_of(open.cbegin(), open.cend(), [&chatId](const RunRecord *record) {
        const auto *draft = qobject_cast<const InboxDraftRun *>(record->runner());
        return draft && draft->m_request.chatId == chatId;
    });
}

InboxDraftRun::InboxDraftRun(const Request &request, Launched launched, Ended ended)
    : m_logger(QStringLiteral("com.lumenvale.Dorizozo"), QStringLiteral("InboxDraftRun"))
    , m_request(request)
    , m_launched(std::move(launched))
    , m_ended(std::move(ended))
    , m_runs(&SessionServices::currentRuns())
{
    RunRecord *record = m_runs->beginRun(RunKind::InboxAgents, this, [this] { stop(); });
    record->progress().setIsProcessing(true);
    record->progress().setCurrentPhase(QStringLiteral("Generating AI response..."));
    record->progress().setProgressMessage(QStringLiteral("Generating AI response..."));
}

void InboxDraftRun::launch(PythonBridgeService &bridge)
{
    // If the run is gone when the launch answers, the guarded pointer is null and the callback
    // stops the process, which would otherwise run on unfollowed.
    const QPointer<InboxDraftRun> self(this);
    bridge.runInboxDraftCreator(m_request.chatId, m_request.userId, m_request.forceRegenerate,
                                [self](const AutomationResult &result, QProcess *process) {
        if (self)
            self->handleLaunch(result, process);
        else if (process)
            ProcessRegistry::stop(process);
    });
}

void InboxDraftRun::handleLaunch(const AutomationResult &result, QProcess *process)
{
    // Called for failed launches too, and before any finish(), so the starter hears about the
    // launch before it hears about the end.
    if (m_launched)
        m_launched(result);
    if (!result.succeeded || !process) {
        finish(-1);
        return;
    }
    m_process = process;
    // A process that has already exited will not emit finished again, so its exit code is used
    // directly.
    if (process->state() == QProcess::NotRunning) {
        finish(process->exitCode());
        return;
    }
    connect(process, &QProcess::finished, this, [this](int exitCode) { finish(exitCode); });
    // Covers a process object deleted without a reported exit. After a normal exit this connection
    // is already removed by finish().
    connect(process, &QObject::destroyed, this, [this] { finish(-1); });
}

void InboxDraftRun::stop()
{
    m_logger.info(QStringLiteral("Stop of the draft of chat %1 requested.").arg(m_request.chatId));
    // Does not finish the run itself: the stopped process emits finished, and that signal closes
    // the record.
    if (m_process && m_process->state() != QProcess::NotRunning)
        ProcessRegistry::stop(m_process);
}

void InboxDraftRun::finish(int status)
{
    if (std::exchange(m_finished, true))
        return;
    if (m_process)
        m_process->disconnect(this);
    // The callback runs before the record is closed, so the run still counts as open while the
    // screen handles the end.
    const bool shown = m_ended && m_ended(status);
    RunRecord *record = m_runs ? m_runs->recordOf(this) : nullptr;
    std::optional<RunOutcome> outcome;
    // No words are left for an end that a screen has shown or that was asked for by a stop.
    // Otherwise status 0 gives the "ready" text and another value, such as 3 or the -1 of a failed
    // launch, gives the failure text with that number in its detail.
    if (!shown && record && !record->isStopRequested()) {
        outcome = status == 0 ? RunOutcome{RunEnd::Finished, QStringLiteral("The AI response to %1 is ready.").arg(m_request.partnerName)}
                              : RunOutcome{RunEnd::Failed, FailureWords::say({.failed = QStringLiteral("The AI response to %1 could not be written")
                                                                                                   .arg(m_request.partnerName),
                                                                                        .retry = QStringLiteral("ask for it again")},
                                                                                       Failure::because(Failure::Cause::ScriptFailed,
                                                                                                        QStringLiteral("draft creator exit status %1").arg(status)))};
    }
    if (m_runs)
        m_runs->endRun(this, outcome);
    deleteLater();
}
