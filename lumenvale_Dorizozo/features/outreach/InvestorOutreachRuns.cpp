// The agent runs of the outreach board: prepared and started by the start button as runs held
// for the session (ColdOutreachRun, WarmIntroResearchRun), shown through their records while
// they go on and, when they end, through their outcomes.
#include "features/outreach/InvestorOutreachViewModel.h"

#include "platform/DelayScale.h"
#include "services/automation/ColdOutreachRun.h"
#include "services/automation/PythonBridgeService.h"
#include "services/automation/WarmIntroResearchRun.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"

#include <algorithm>
#include <utility>

void InvestorOutreachViewModel::prepareForOutreach(OutreachType type)
{
    m_logger.info(QStringLiteral("Preparing for outreach type: %1").arg(OutreachTypes::rawValue(type)));
    // The start is offered only while no board run goes on.
    if (boardRun())
        return;
    m_shouldCancelExecution = false;
    m_pendingOutreachType = type;
    setRunOutcome(QString());
    setIsShowingProgressUI(true);
    const qint64 count = type == OutreachType::Warm ? warmCandidateLinks(m_investors).size() : coldCandidateLinks(m_investors).size();
    ProcessingStateManager &progress = stateManager();
    progress.setTotalProfiles(count);
    progress.setCurrentIndex(0);
    m_logger.info(QStringLiteral("Starting animated progress for %1 profiles.").arg(count));
    progress.startEstimatedProgress(std::max<qint64>(count, 1));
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
    // The run is held for the session: leaving the screen does not end or lose it. Its record
    // opens at once (the board attaches to it), and a launch that fails ends it in words.
    const bool started = type == OutreachType::Warm ? WarmIntroResearchRun::of(*m_bridge).start(links, *m_runs)
                                                    : ColdOutreachRun::of(*m_bridge).start(links, *m_runs);
    if (!started) {
        abandonRun(BoardAutomationRun::accountBusyMessage);
        setRunOutcome(BoardAutomationRun::accountBusyMessage);
    }
}

void InvestorOutreachViewModel::attachTo(RunRecord *record)
{
    m_logger.info(QStringLiteral("Showing the board's %1 run in progress")
                      .arg(record->kind() == RunKind::WarmOutreach ? QStringLiteral("warm intro") : QStringLiteral("connection request")));
    m_pendingOutreachType.reset();
    setRunOutcome(QString());
    setIsShowingProgressUI(true);
    setIsProcessingOutreach(true);
    mirrorEstimatedProgress();
    Q_EMIT progressMessageChanged();
    startRefreshTimer();
}

void InvestorOutreachViewModel::handleRunEnded(RunFlow flow)
{
    if (flow != RunFlow::Outreach)
        return;
    // The board shows the end itself: the outcome is taken so that no later board shows it again.
    if (const std::optional<RunOutcome> outcome = m_runs->takeOutcome(RunFlow::Outreach))
        showOutcome(*outcome);
    else
        abandonRun(QString());
}

void InvestorOutreachViewModel::showOutcome(const RunOutcome &outcome)
{
    m_logger.info(QStringLiteral("Board run ended: %1").arg(outcome.message.isEmpty() ? QStringLiteral("finished") : outcome.message));
    stopTimers();
    setIsShowingProgressUI(false);
    setIsProcessingOutreach(false);
    if (WarmIntroResearchRun::opensSummary(outcome))
        openWarmIntroSummary();
    else
        setRunOutcome(outcome.message);
    loadInvestors();
}

void InvestorOutreachViewModel::openWarmIntroSummary()
{
    m_currentlyProcessedInvestorName = QStringLiteral("Mutual Connections");
    Q_EMIT mutualsChanged();
    setShowSummaryPopup(true);
    m_logger.info(QStringLiteral("WarmIntroCompletion Handler: Set showSummaryPopup = true."));
}

void InvestorOutreachViewModel::abandonRun(const QString &message)
{
    // Nothing of the board runs: its display and timers go back to rest, and the progress too
    // when no board run holds it.
    stopTimers();
    setIsShowingProgressUI(false);
    setIsProcessingOutreach(false);
    resetProgressIfIdle();
    setProgressMessage(message);
}

void InvestorOutreachViewModel::resetProgressIfIdle()
{
    if (!boardRun())
        stateManager().reset();
}

void InvestorOutreachViewModel::releaseProgressForSummary()
{
    // A run of the board still going keeps its progress and its Stop; research shows its own.
    if (boardRun())
        return;
    setIsShowingProgressUI(false);
    resetProgressIfIdle();
}

void InvestorOutreachViewModel::resetProgressState()
{
    m_logger.info(QStringLiteral("Resetting progress state via resetProgressState()"));
    m_pendingOutreachType.reset();
    if (!boardRun())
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
    if (RunRecord *run = boardRun()) {
        attachTo(run);
        return;
    }
    // A run that ended while the founder was elsewhere: its end shows now, once.
    if (const std::optional<RunOutcome> outcome = m_runs->takeOutcome(RunFlow::Outreach)) {
        showOutcome(*outcome);
        return;
    }
    if (m_pendingOutreachType)
        return;
    abandonRun(QStringLiteral("Ready"));
}
