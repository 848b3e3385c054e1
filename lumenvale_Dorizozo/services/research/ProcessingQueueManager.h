// The research processing queue behind the shortlist screen: it counts the stored research queue
// against the profiles researched in the backend, starts batches of the pending links (each one
// run of a CSVUploadViewModel, which its run keeps until it ends), follows the research script's
// reports to the end of a batch and stops runs. A queue made while a batch runs attaches to that
// batch. Its "ProcessingQueue_" keys are per user.
// Implemented in ProcessingQueueManager.cpp (state, lists), ProcessingQueueBatches.cpp (counts,
// sync, batch start) and ProcessingQueueSupervision.cpp (reports, stop, refresh).
#pragma once

#include "services/research/CSVUploadViewModel.h"
#include "services/research/InvestorData.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <optional>

class PythonBridgeService;
class ResearchQueueStore;

class ProcessingQueueManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY stateChanged)
    Q_PROPERTY(qint64 processedCount READ processedCount NOTIFY stateChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY stateChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY stateChanged)
    Q_PROPERTY(qint64 currentBatchSize READ currentBatchSize NOTIFY stateChanged)
    Q_PROPERTY(bool autoStartEnabled READ autoStartEnabled WRITE setAutoStartEnabled NOTIFY stateChanged)

public:
    static inline const QString isProcessingKey = QStringLiteral("ProcessingQueue_IsProcessing");
    static inline const QString processedInvestorsKey = QStringLiteral("ProcessingQueue_ProcessedInvestors");
    static inline const QString totalCountKey = QStringLiteral("ProcessingQueue_TotalCount");
    static inline const QString autoStartEnabledKey = QStringLiteral("ProcessingQueue_AutoStartEnabled");
    static constexpr int syncIntervalMs = 3000;
    static constexpr int refreshDebounceDelayMs = 1000;
    static constexpr int syncRestartDelayMs = 2000;
    static constexpr int batchTimeoutMs = 600000;
    // The status line once a Stop was given: while the run's child finishes the profile in hand,
    // then once the run has ended.
    static inline const QString stoppingWords = QStringLiteral("Stopping...");
    static inline const QString stoppedWords = QStringLiteral("Stopped");

    // store: the research queue of the signed-in user; by default the account session's.
    explicit ProcessingQueueManager(QObject *parent = nullptr);
    ProcessingQueueManager(ResearchQueueStore &store, QObject *parent);
    ~ProcessingQueueManager() override;

    bool isProcessing() const { return m_isProcessing; }
    qint64 processedCount() const { return m_processedCount; }
    qint64 totalCount() const { return m_totalCount; }
    QString statusMessage() const { return m_statusMessage; }
    qint64 currentBatchSize() const { return m_currentBatchSize; }
    bool autoStartEnabled() const { return m_autoStartEnabled; }
    void setAutoStartEnabled(bool enabled);
    bool isStopping() const { return m_isStopping; }
    // While the founder's stored queue is being read: no count, start or sync acts on it until it
    // is in, and the status line says so.
    bool isQueueLoading() const;
    // Normalised links counted as researched.
    const QSet<QString> &processedInvestors() const { return m_processedInvestors; }
    // Why the last batch ended early ("Stopped", a failure, the day's limit), until the next
    // start; empty when it did not.
    QString batchProblem() const { return m_batchProblem; }
    // How many investors the last run researched, in words, once it finished; empty until then.
    QString batchConfirmation() const { return m_batchConfirmation; }
    // The view model of the batch started or attached to last, while it lives.
    CSVUploadViewModel *batchViewModel() const { return m_batchViewModel.data(); }
    // The bridge that batches launch their research child through; the shared one unless set.
    void setAutomationBridge(PythonBridgeService *bridge);

    // The stored entries whose link is not researched yet, in stored order.
    QList<InvestorData> queuedInvestors() const;
    // Why the research of a queued link failed, in the founder's words; none when it did not.
    std::optional<QString> researchFailureOf(const QString &link) const;
    void removeFromQueue(const QString &link);
    void clearQueue();

    void restoreState();
    void saveState();
    void clearState();

    void startSyncTimer();
    QCoro::Task<> syncQueueWithDatabase();
    // The normalised links the backend holds researched or not-found profiles for; none when the
    // look-up failed (signed out, request or decoding), which is not the same as an empty set.
    QCoro::Task<std::optional<QSet<QString>>> fetchProcessedInvestorURLs();

    QCoro::Task<> handleInvestorAddedToLonglist();
    QCoro::Task<> checkForExistingProcessing();
    void updateQueueCounts();
    QCoro::Task<> updateQueueAndStartIfNeeded();
    void startBatch(const QList<InvestorData> &entries);
    // Researches these links again through the same pipeline as a batch (limits, daily count,
    // Stop, attach); false when it was refused, with the reason as the status and startRefusal().
    bool startRerun(const QStringList &links);
    // Why the last batch or rerun was refused at its start; none when it started.
    const std::optional<FailureSentence> &startRefusal() const { return m_startRefusal; }

    void handleLogMessage(const QString &message);
    void handleAutomationProgress(const QString &phase, const QString &message, const QString &profileLink);
    // Checks the queue once the batch has run for batchTimeoutMs (a later batch start counts anew).
    void scheduleTimeoutCheck();

    void stopProcessing();
    QCoro::Task<> startManualProcessing();
    QCoro::Task<> refreshProcessedCount();

Q_SIGNALS:
    void stateChanged();

private:
    void setupObservers();
    // Waits for a read of the stored queue under way, saying so in the status line; false when
    // the account changed meanwhile. The manager may be gone when it resumes.
    QCoro::Task<bool> untilQueueLoaded();
    bool isResearchPost(const QVariantMap &info) const;
    QString userKey(const QString &baseKey) const;
    // The stored queue; none when no queue is stored (signed out, never written).
    std::optional<QList<InvestorData>> storedQueue() const;
    // Whether the entry's normalised link is counted as researched.
    bool isResearched(const InvestorData &entry) const;
    // How many different links of the stored queue are not researched yet.
    qsizetype pendingCount() const;
    // The researched links that are in the stored queue.
    QSet<QString> queuedOf(const QSet<QString> &links) const;
    // How many normalised links the counter counts: the stored queue's and, while a run goes on,
    // also the ones the sync took out of the queue once they were researched (they stay counted
    // as processed). Read from the store's index, never by walking the queue.
    qsizetype countedLinkCount() const;
    QString runningStatus() const;
    void setStatus(const QString &message);
    void setProcessing(bool processing);
    void scheduleTableReload();
    // updateQueueAndStartIfNeeded on a later turn, after the log line when one is given.
    void scheduleQueueUpdate(const QString &logLine);
    // The batch's time is up: the queue is looked at again if it still counts as processing.
    void checkAfterTimeout();
    void postTableReload();
    void waitForStoppedChildren();
    // Follows a batch's run: how it ends shows in the status line.
    void attachToBatch(CSVUploadViewModel *batch);
    // The batch's run over its own entries (new pending entries of its links).
    bool startPipelineRun(const QList<InvestorData> &entries, bool researchAgain);
    // Whether the batch's run goes on (a pause between its batches included).
    bool batchGoesOn() const;
    void handleBatchEnd(CSVUploadViewModel::RunEnd end, const QString &failure);
    // The status line of a run that ended early; empty for one that finished.
    static QString outcomeStatus(const RunOutcome &outcome);
    // How a run of the shortlist's flow ended while no shortlist was shown; the words a finished
    // run left for the shortlist become the batch's confirmation instead.
    std::optional<RunOutcome> takeShortlistOutcome();
    // The status while nothing runs and links wait: why the last batch stopped, if it failed.
    QString idleStatus(qsizetype pending) const;
    QCoro::Task<> finishAfterCompletion();

    ResearchQueueStore *m_store;
    QPointer<QObject> m_bridge; // a PythonBridgeService
    bool m_isProcessing = false;
    qint64 m_processedCount = 0;
    qint64 m_totalCount = 0;
    QString m_statusMessage = QStringLiteral("Queue empty");
    qint64 m_currentBatchSize = 0;
    bool m_autoStartEnabled = false;
    bool m_isStopping = false;
    bool m_isRefreshing = false;
    // The stored key of the account whose state is loaded; empty while signed out.
    QString m_stateOwnerKey;
    QSet<QString> m_processedInvestors;
    QTimer m_syncTimer;
    QTimer m_refreshDebounceTimer;
    QTimer m_syncRestartTimer;
    QTimer m_batchTimeoutTimer;
    QPointer<CSVUploadViewModel> m_batchViewModel;
    QString m_batchProblem;
    std::optional<FailureSentence> m_startRefusal;
    QString m_batchConfirmation;

    // The last queuedInvestors() with what it was made from: the table and the queue popup ask
    // for it at every change of the state, which for a long queue walked it each time.
    struct QueuedList
    {
        quint64 queueRevision = 0;
        QSet<QString> processed;
        QList<InvestorData> queued;
    };
    mutable std::optional<QueuedList> m_lastQueued;
};
