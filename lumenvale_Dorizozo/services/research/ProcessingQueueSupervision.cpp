// ProcessingQueueManager while a batch runs: the research script's reports that end a batch,
// the time-out check, the stop, the manual start, the recount against the backend and the
// debounced reload of the shortlist table.
#include "services/research/ProcessingQueueManager.h"

#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ResearchRunWords.h"
#include "services/session/SessionServices.h"

#include <QProcess>

#include <memory>

using namespace std::chrono_literals;

namespace {

QString supervisionFlagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

const QStringList &completionMarkers()
{
    static const QStringList markers = {
        QStringLiteral("PROGRESS:ALL_COMPLETE"),
        QStringLiteral("PROGRESS:FINISHED"),
        QStringLiteral("Processing completed"),
        QStringLiteral("Finished processing all profiles"),
        QStringLiteral("All profiles have been processed"),
        QStringLiteral("All investors processed successfully"),
    };
    return markers;
}

} // namespace

void ProcessingQueueManager::handleLogMessage(const QString &message)
{
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Received log message: ") + message);
    const bool completed = std::any_of(completionMarkers().cbegin(), completionMarkers().cend(),
                                       [&message](const QString &marker) { return message.contains(marker); });
    if (completed && batchGoesOn()) {
        // The batch's run closes itself (handleBatchEnd): a pause between two of its batches
        // is no end.
        scheduleTableReload();
        return;
    }
    if (completed) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Processing completed detected: ") + message);
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Current state - isProcessing: %1, processedCount: %2, totalCount: %3")
                             .arg(supervisionFlagText(m_isProcessing))
                             .arg(m_processedCount)
                             .arg(m_totalCount));
        m_isProcessing = false;
        m_autoStartEnabled = false;
        setStatus(QStringLiteral("All investors processed"));
        saveState();
        postTableReload();
        finishAfterCompletion();
        return;
    }
    if (message.contains(QLatin1String("Successfully saved profile to Supabase"))) {
        if (!m_isRefreshing)
            refreshProcessedCount();
        return;
    }
    if (message.contains(QLatin1String("Starting AI Dorizozo"))) {
        setStatus(runningStatus());
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: AI Dorizozo started"));
    }
}

QCoro::Task<> ProcessingQueueManager::finishAfterCompletion()
{
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Updating final queue counts after completion..."));
    updateQueueCounts();
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Manual sync requested"));
    co_await syncQueueWithDatabase();
}

void ProcessingQueueManager::handleAutomationProgress(const QString &phase, const QString &message, const QString &profileLink)
{
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Automation progress - Phase: %1, Message: %2").arg(phase, message));
    if ((phase == u"COMPLETE" || phase == u"FINISHED") && batchGoesOn()) {
        setStatus(runningStatus());
        scheduleTableReload();
        return;
    }
    if (phase == u"COMPLETE" || phase == u"FINISHED") {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Automation phase %1 - %2").arg(phase, message));
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Current state before completion - isProcessing: %1, processedCount: %2, totalCount: %3")
                             .arg(supervisionFlagText(m_isProcessing))
                             .arg(m_processedCount)
                             .arg(m_totalCount));
        m_isProcessing = false;
        setStatus(QStringLiteral("Batch completed, checking for more..."));
        scheduleTableReload();
        scheduleQueueUpdate(QStringLiteral("🔄 ProcessingQueueManager: Checking for more investors after automation completion..."));
        return;
    }
    if (phase != u"ERROR")
        return;
    if (!profileLink.isEmpty()) {
        // One profile failed; the batch goes on with the others.
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Research of %1 failed - %2").arg(profileLink, message));
        return;
    }
    if (!m_isProcessing || batchGoesOn()) {
        // The end of a child that was stopped, of a run that is not this queue's batch, or of a
        // batch whose run says itself how it ended.
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Automation error after the batch ended - ") + message);
        return;
    }
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Automation error - ") + message);
    m_isProcessing = false;
    setStatus(QStringLiteral("Processing error occurred"));
    postTableReload();
    scheduleQueueUpdate(QStringLiteral("🔄 ProcessingQueueManager: Checking for more investors after automation error..."));
}

void ProcessingQueueManager::scheduleTimeoutCheck()
{
    m_batchTimeoutTimer.start(DelayScale::scaledMs(batchTimeoutMs));
}

void ProcessingQueueManager::checkAfterTimeout()
{
    if (!m_isProcessing)
        return;
    printConsoleLine(QStringLiteral("⚠️ ProcessingQueueManager: Timeout reached, checking status..."));
    updateQueueAndStartIfNeeded();
}

bool ProcessingQueueManager::batchGoesOn() const
{
    return m_batchViewModel && m_batchViewModel->isRunInProgress();
}

void ProcessingQueueManager::attachToBatch(CSVUploadViewModel *batch)
{
    if (m_batchViewModel)
        disconnect(m_batchViewModel, nullptr, this, nullptr);
    m_batchViewModel = batch;
    // The queue takes the batch over: its end is shown here, not kept for a later visit, and the
    // daily-limit popup's choices act on the batch that halted.
    batch->setKeeper(this);
    connect(batch, &CSVUploadViewModel::runEnded, this, &ProcessingQueueManager::handleBatchEnd);
    connect(batch, &CSVUploadViewModel::popupsChanged, this, [this] {
        if (m_isProcessing)
            setStatus(runningStatus());
        Q_EMIT stateChanged();
    });
    // "Continue Anyway" after the day's limit takes the same batch up again.
    connect(batch, &CSVUploadViewModel::runInProgressChanged, this, [this](bool inProgress) {
        if (!inProgress || m_isProcessing)
            return;
        m_batchProblem.clear();
        m_isProcessing = true;
        setStatus(runningStatus());
    });
}

QString ProcessingQueueManager::outcomeStatus(const RunOutcome &outcome)
{
    switch (outcome.end) {
    case RunEnd::Finished:
        return {};
    case RunEnd::Stopped:
        return stoppedWords;
    case RunEnd::Failed:
        return QStringLiteral("Research failed: %1").arg(outcome.message);
    case RunEnd::DailyLimit:
        return QStringLiteral("Today's research limit is reached");
    }
    return {};
}

void ProcessingQueueManager::handleBatchEnd(CSVUploadViewModel::RunEnd end, const QString &failure)
{
    m_batchProblem = outcomeStatus({end, failure});
    if (end == RunEnd::Finished) {
        m_batchConfirmation = ResearchRunWords::finished(m_batchViewModel ? m_batchViewModel->completedThisRun() : 0);
        // A rerun ends here without the batch's completion lines: the table shows its research.
        m_isProcessing = false;
        postTableReload();
        finishAfterCompletion();
        return;
    }
    if (end == RunEnd::Stopped) {
        m_isProcessing = false;
        setStatus(m_batchProblem);
        return;
    }
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: ") + m_batchProblem);
    m_isProcessing = false;
    setStatus(m_batchProblem);
    saveState();
    postTableReload();
}

void ProcessingQueueManager::stopProcessing()
{
    printConsoleLine(QStringLiteral("🛑 STOP: Simple stop requested"));
    m_syncTimer.stop();
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Stopped sync timer"));
    // No batch starts until the sync timer is back.
    m_isStopping = true;
    m_isProcessing = false;
    // The queue's Stop is the Stop of the research run it shows, whichever screen started it:
    // given through the run's record, which ends its child, also one still being launched, and
    // holds the research until that child has exited. Inbox, outreach and login children are
    // never touched. The status line says the run is stopping until it has ended, then that it
    // stopped, until the next start, whatever the counts do meanwhile.
    RunCenter &runs = SessionServices::currentRuns();
    RunRecord *run = runs.researchRecord();
    m_batchProblem = run ? stoppingWords : stoppedWords;
    setStatus(m_batchProblem);
    if (run) {
        connect(
            &runs, &RunCenter::researchHeldChanged, this,
            [this](bool held) {
                if (!held && m_batchProblem == stoppingWords) {
                    m_batchProblem = stoppedWords;
                    setStatus(m_batchProblem);
                }
            },
            Qt::SingleShotConnection);
        run->requestStop();
    } else {
        runs.researchProgress().setIsProcessing(false);
    }
    waitForStoppedChildren();
    m_syncRestartTimer.start(DelayScale::scaledMs(syncRestartDelayMs));
    printConsoleLine(QStringLiteral("🛑 STOP: Done"));
}

void ProcessingQueueManager::waitForStoppedChildren()
{
    QList<QPointer<QProcess>> running;
    for (QProcess *child : CSVUploadViewModel::runningResearchChildren())
        running.append(QPointer<QProcess>(child));
    auto left = std::make_shared<qsizetype>(running.size());
    auto oneEnded = [left] {
        if (--*left == 0)
            printConsoleLine(QStringLiteral("🛑 STOP: Processes killed"));
    };
    if (running.isEmpty()) {
        QMetaObject::invokeMethod(this, [] { printConsoleLine(QStringLiteral("🛑 STOP: Processes killed")); }, Qt::QueuedConnection);
        return;
    }
    for (const QPointer<QProcess> &child : std::as_const(running)) {
        auto counted = std::make_shared<bool>(false);
        auto once = [counted, oneEnded] {
            if (*counted)
                return;
            *counted = true;
            oneEnded();
        };
        connect(child, &QProcess::finished, this, once);
        connect(child, &QObject::destroyed, this, once);
    }
}

QCoro::Task<> ProcessingQueueManager::startManualProcessing()
{
    QPointer<ProcessingQueueManager> self(this);
    printConsoleLine(QStringLiteral("🎯 ProcessingQueueManager: Manual start requested"));
    const bool loaded = co_await untilQueueLoaded();
    if (!self || !loaded)
        co_return;
    // The founder's start ends the pause after a Stop: a start within it would do nothing.
    if (m_isStopping) {
        m_syncRestartTimer.stop();
        m_isStopping = false;
        startSyncTimer();
    }
    co_await refreshProcessedCount();
    if (!self)
        co_return;
    if (m_totalCount - m_processedCount == 0) {
        setStatus(QStringLiteral("No investors to process"));
        co_return;
    }
    const bool autoStart = m_autoStartEnabled;
    m_autoStartEnabled = true;
    co_await updateQueueAndStartIfNeeded();
    if (!self)
        co_return;
    setAutoStartEnabled(autoStart);
    saveState();
}

QCoro::Task<> ProcessingQueueManager::refreshProcessedCount()
{
    QPointer<ProcessingQueueManager> self(this);
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Checking database for processed count update..."));
    const bool loaded = co_await untilQueueLoaded();
    if (!self || !loaded)
        co_return;
    if (!m_store->hasStoredQueue()) {
        printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: No queue investors to check"));
        co_return;
    }
    m_totalCount = countedLinkCount();
    Q_EMIT stateChanged();
    m_isRefreshing = true;
    const std::optional<QSet<QString>> processed = co_await fetchProcessedInvestorURLs();
    if (!self)
        co_return;
    m_isRefreshing = false;
    // A failed look-up tells nothing: the counts stay as they are.
    if (!processed)
        co_return;
    // Researched: the queued links the backend holds profiles for and, while a run goes on, the
    // counted ones the sync took out of the queue.
    QSet<QString> done = queuedOf(*processed);
    if (m_isProcessing)
        done |= m_processedInvestors - queuedOf(m_processedInvestors);
    m_totalCount = countedLinkCount();
    if (done.size() == m_processedCount)
        co_return;
    m_processedCount = done.size();
    m_processedInvestors = done;
    printConsoleLine(QStringLiteral("🔄 ProcessingQueueManager: Updated processed count: %1/%2").arg(m_processedCount).arg(m_totalCount));
    if (m_processedCount >= m_totalCount && m_totalCount >= 1) {
        m_isProcessing = false;
        setStatus(QStringLiteral("All investors processed"));
    } else if (m_isProcessing) {
        setStatus(QStringLiteral("Processing investor %1 of %2").arg(m_processedCount).arg(m_totalCount));
    } else {
        setStatus(idleStatus(m_totalCount - m_processedCount));
    }
    saveState();
    scheduleTableReload();
}

void ProcessingQueueManager::scheduleTableReload()
{
    m_refreshDebounceTimer.start(DelayScale::scaledMs(refreshDebounceDelayMs));
}

void ProcessingQueueManager::postTableReload()
{
    NotificationCenter::shared().post(QStringLiteral("ReloadInvestorTable"));
}
