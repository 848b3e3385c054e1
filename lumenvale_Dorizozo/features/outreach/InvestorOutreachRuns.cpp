// The agent runs of the outreach board: prepared and started by the start button, followed
// through the bridge's counts and ended with the board's own child.
#include "features/outreach/InvestorOutreachViewModel.h"

#include "platform/DelayScale.h"
#include "platform/ProcessRegistry.h"
#include "services/infra/ConsoleLine.h"
#include "services/automation/PythonBridgeService.h"
#include "services/automation/WarmIntroResearchRun.h"
#include "services/runs/ProcessingStateManager.h"

#include <algorithm>
#include <utility>

void InvestorOutreachViewModel::prepareForOutreach(OutreachType type)
{
    m_logger.info(QStringLiteral("Preparing for outreach type: %1").arg(OutreachTypes::rawValue(type)));
    m_shouldCancelExecution = false;
    m_pendingOutreachType = type;
    setRunOutcome(QString());
    setIsShowingProgressUI(true);
    const qint64 count = type == OutreachType::Warm ? warmCandidateLinks(m_investors).size() : coldCandidateLinks(m_investors).size();
    setQueueCounts(0, count);
    m_logger.info(QStringLiteral("Starting animated progress for %1 profiles.").arg(count));
    m_stateManager->startEstimatedProgress(std::max<qint64>(count, 1));
    setProgressMessage(QStringLiteral("Initiating..."));
    startRefreshTimer();
}

QCoro::Task<> InvestorOutreachViewModel::executePendingOutreach()
{
    if (m_shouldCancelExecution) {
        m_logger.info(QStringLiteral("executePendingOutreach cancelled - stop was requested"));
        abandonRun(QStringLiteral("Process cancelled by user"));
        setRunOutcome(QStringLiteral("Process cancelled by user"));
        co_return;
    }
    if (!m_pendingOutreachType) {
        m_logger.error(QStringLiteral("executePendingOutreach called but pendingOutreachType is nil"));
        abandonRun(QString());
        co_return;
    }
    const OutreachType type = *std::exchange(m_pendingOutreachType, std::nullopt);
    const QStringList links = type == OutreachType::Warm ? warmCandidateLinks(m_investors) : coldCandidateLinks(m_investors);
    if (links.isEmpty()) {
        const QString reason = type == OutreachType::Warm ? QStringLiteral("No investors found for warm intro research")
                                                          : QStringLiteral("No eligible investors found");
        m_logger.error(reason);
        abandonRun(reason);
        setRunOutcome(reason);
        co_return;
    }
    if (type == OutreachType::Warm) {
        m_logger.info(QStringLiteral("Starting runWarmIntroResearch function for ALL applicable investors"));
        m_currentMutualConnections.clear();
        Q_EMIT mutualsChanged();
    } else {
        m_logger.info(QStringLiteral("Executing Cold Outreach logic..."));
    }
    startRun(type, links);
    co_await loadInvestors();
}

void InvestorOutreachViewModel::startRun(OutreachType type, const QStringList &links)
{
    m_runningType = type;
    setIsProcessingOutreach(true);
    if (type == OutreachType::Warm) {
        // The research is held for the session: leaving the screen does not end or lose it.
        WarmIntroResearchRun::of(*m_bridge).start(links, m_stateManager);
        return;
    }
    QPointer<InvestorOutreachViewModel> self(this);
    m_bridge->runConnectionRequests(links, [self, type](const AutomationResult &result, QProcess *process) {
        if (self)
            self->handleRunStarted(type, result, process);
    });
}

void InvestorOutreachViewModel::handleRunStarted(OutreachType type, const AutomationResult &result, QProcess *process)
{
    if (m_runningType != type || m_shouldCancelExecution) {
        // Stopped before the child came up: it ends at once.
        if (process)
            ProcessRegistry::stop(process);
        return;
    }
    if (!result.succeeded) {
        m_logger.error(QStringLiteral("Error running connection requests: %1").arg(result.error.description));
        const QString reason = QStringLiteral("Error starting process: ") + result.error.description;
        abandonRun(reason);
        setRunOutcome(reason);
        return;
    }
    m_logger.info(QStringLiteral("Started connection request process"));
    if (process)
        followOwnProcess(process);
}

void InvestorOutreachViewModel::followOwnProcess(QProcess *process)
{
    // The bridge reports the end of every child that no restart replaces ("OutreachProcessComplete",
    // with "success" false when the script died): the run ends there, in its own words. A child
    // after a browser restart becomes the one Stop ends.
    m_currentProcess = process;
}

void InvestorOutreachViewModel::followBridgeCounts()
{
    if (m_runningType != OutreachType::Cold)
        return;
    const qint64 completed = m_bridge->completedProfileCount();
    const qint64 expected = m_bridge->expectedProfileCount();
    const qint64 previous = m_processedInQueueCount;
    setQueueCounts(completed, expected);
    if (completed > previous) {
        m_logger.info(QStringLiteral("Queue progress: %1/%2 processed").arg(completed).arg(expected));
        setProgressMessage(QStringLiteral("Processing... (%1/%2 completed)").arg(completed).arg(expected));
    }
}

void InvestorOutreachViewModel::handleWarmIntroCompletion()
{
    if (m_runningType != OutreachType::Warm)
        return;
    m_logger.info(QStringLiteral("PythonBridgeService reported WarmIntroCompletion signal via direct handler."));
    WarmIntroResearchRun::of(*m_bridge).acknowledgeEnd();
    m_runningType.reset();
    m_currentProcess = nullptr;
    setIsProcessingOutreach(false);
    stopTimers();
    setIsShowingProgressUI(false);
    m_stateManager->reset();
    m_currentlyProcessedInvestorName = QStringLiteral("Mutual Connections");
    Q_EMIT mutualsChanged();
    setShowSummaryPopup(true);
    m_logger.info(QStringLiteral("WarmIntroCompletion Handler: Set showSummaryPopup = true."));
}

void InvestorOutreachViewModel::handleWarmIntroFailure(const QString &message)
{
    if (m_runningType != OutreachType::Warm)
        return;
    m_logger.error(QStringLiteral("Warm intro research ended without its completion signal: %1").arg(message));
    WarmIntroResearchRun::of(*m_bridge).acknowledgeEnd();
    finishRun(message);
    setRunOutcome(message);
}

void InvestorOutreachViewModel::attachToWarmIntroResearch()
{
    m_logger.info(QStringLiteral("Found warm intro research in progress - syncing UI"));
    m_runningType = OutreachType::Warm;
    setIsShowingProgressUI(true);
    if (!m_stateManager->isEstimating())
        m_stateManager->startEstimatedProgress(std::max<qint64>(m_stateManager->totalProfiles(), 1));
    setIsProcessingOutreach(true);
    startRefreshTimer();
}

void InvestorOutreachViewModel::finishRun(const QString &message)
{
    m_logger.info(QStringLiteral("Finishing queue processing"));
    m_runningType.reset();
    m_currentProcess = nullptr;
    stopTimers();
    m_stateManager->reset();
    setIsShowingProgressUI(false);
    setIsProcessingOutreach(false);
    setProgressMessage(message);
    loadInvestors();
}

void InvestorOutreachViewModel::abandonRun(const QString &message)
{
    // Nothing runs: the shared progress and the timers go back to rest.
    m_runningType.reset();
    m_currentProcess = nullptr;
    stopTimers();
    setIsShowingProgressUI(false);
    setIsProcessingOutreach(false);
    m_stateManager->reset();
    setProgressMessage(message);
}

void InvestorOutreachViewModel::releaseProgressForSummary()
{
    // A run of the board still going keeps its progress and its Stop; research shows its own.
    if (m_runningType)
        return;
    setIsShowingProgressUI(false);
    m_stateManager->reset();
}

void InvestorOutreachViewModel::resetProgressState()
{
    m_logger.info(QStringLiteral("Resetting progress state via resetProgressState()"));
    m_pendingOutreachType.reset();
    abandonRun(QString());
}

void InvestorOutreachViewModel::startRefreshTimer()
{
    m_logger.info(QStringLiteral("Starting simple refresh timer every 15 seconds"));
    m_refreshTimer.setInterval(DelayScale::scaledMs(refreshIntervalMs));
    m_refreshTimer.start();
}

void InvestorOutreachViewModel::refreshDuringRun()
{
    if (!m_isShowingProgressUI) {
        stopTimers();
        return;
    }
    m_logger.info(QStringLiteral("🔄 15-second refresh: Reloading investors during processing"));
    loadInvestors();
}

void InvestorOutreachViewModel::appear()
{
    WarmIntroResearchRun &warmRun = WarmIntroResearchRun::of(*m_bridge);
    switch (warmRun.state()) {
    case WarmIntroResearchRun::State::Running:
        attachToWarmIntroResearch();
        return;
    case WarmIntroResearchRun::State::Completed:
        // It ended while the founder was elsewhere: its summary opens now.
        m_runningType = OutreachType::Warm;
        handleWarmIntroCompletion();
        return;
    case WarmIntroResearchRun::State::Failed:
        m_runningType = OutreachType::Warm;
        handleWarmIntroFailure(warmRun.failureMessage());
        return;
    case WarmIntroResearchRun::State::Idle:
        break;
    }
    QProcess *running = m_bridge->currentConnectionRequestProcess();
    const bool childRuns = running && running->state() != QProcess::NotRunning;
    if (childRuns && !m_skipSyncOnAppear) {
        printConsoleLine(QStringLiteral("🔄 Found legitimate running process after cleanup - syncing UI"));
        syncWithRunningProcess();
        return;
    }
    if (m_runningType)
        return;
    m_stateManager->reset();
    setIsShowingProgressUI(false);
    setIsProcessingOutreach(false);
    m_currentProcess = nullptr;
    setProgressMessage(QStringLiteral("Ready"));
    printConsoleLine(QStringLiteral("✅ No running process found after cleanup - UI remains clean"));
}

void InvestorOutreachViewModel::syncWithRunningProcess()
{
    m_logger.info(QStringLiteral("Syncing UI with running process state"));
    QProcess *running = m_bridge->currentConnectionRequestProcess();
    if (!running || running->state() == QProcess::NotRunning) {
        m_logger.info(QStringLiteral("No running connection request process found - UI state remains idle"));
        return;
    }
    m_logger.info(QStringLiteral("Found running connection request process - syncing UI state"));
    const bool alreadyFollowing = m_currentProcess == running && m_runningType == OutreachType::Cold;
    m_runningType = OutreachType::Cold;
    setIsShowingProgressUI(true);
    if (!m_stateManager->isProcessing()) {
        const qint64 total = m_stateManager->totalProfiles() >= 1 ? m_stateManager->totalProfiles()
                                                                   : std::max<qint64>(m_bridge->expectedProfileCount(), 1);
        m_stateManager->startEstimatedProgress(total);
    }
    setIsProcessingOutreach(true);
    if (!alreadyFollowing)
        followOwnProcess(running);
    followBridgeCounts();
    setProgressMessage(QStringLiteral("Connection requests in progress..."));
    m_logger.info(QStringLiteral("UI state synced - showing progress for running process"));
}
