// The state behind research runs and the CSV screen: the research queue (through the store),
// the screen's list of queued profiles with their research results, the CSV import, the browser
// log, the batch and daily limits, the reconciliation with the profiles already researched and
// the daily counter. Several instances may live at once (the screen, the workflow, the queue's
// batches); a class-wide registry numbers them and lets the screen reuse a live one.
// A run holds its view model from its start until it ends (its last research child gone, or a
// stop, failure or daily-limit halt): meanwhile the view model is kept by the session's run
// keeper, so leaving the screen that started it never ends it, and a screen that appears
// attaches to it through runInProgress().
// The research run itself (start, batches within the limits, the automation's progress lines,
// cooldown and daily-limit pauses, the end) is in CSVUploadRun.cpp and CSVUploadRunOutput.cpp.
#pragma once

#include "models/SidebarSelection.h"
#include "models/Profile.h"
#include "models/SupabaseProfile.h"
#include "platform/SystemLog.h"
#include "platform/backend/BackendAccount.h"
#include "services/failure/FailureWords.h"
#include "services/research/CombinedProfileData.h"
#include "services/research/CsvFileNotice.h"
#include "services/research/InvestorData.h"
#include "services/research/QueueStatusChange.h"
#include "services/runs/RunKind.h"
#include "services/runs/RunRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

class ProcessingStateManager;
struct AutomationResult;
struct CsvColumnLinks;
class PythonBridgeService;
class QProcess;
class ResearchQueueStore;
struct BackendError;
struct DecodeError;
struct ResearchStartPlan;

class CSVUploadViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    Q_PROPERTY(QStringList browserLogs READ browserLogs NOTIFY browserLogsChanged)
    Q_PROPERTY(qint64 initializationMessageIndex READ initializationMessageIndex NOTIFY initializationMessageIndexChanged)
    Q_PROPERTY(bool showOnboarding READ showOnboarding WRITE setShowOnboarding NOTIFY importStateChanged)
    Q_PROPERTY(bool showColumnSelectorPopup READ showColumnSelectorPopup WRITE setShowColumnSelectorPopup NOTIFY importStateChanged)
    Q_PROPERTY(QStringList csvHeaders READ csvHeaders NOTIFY importStateChanged)
    Q_PROPERTY(QUrl pendingFileURL READ pendingFileURL NOTIFY importStateChanged)
    Q_PROPERTY(QString importSummary READ importSummary NOTIFY importSummaryChanged)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY importStateChanged)
    Q_PROPERTY(qint64 currentBatchCount READ currentBatchCount WRITE setCurrentBatchCount NOTIFY countersChanged)
    Q_PROPERTY(qint64 dailyProcessedCount READ dailyProcessedCount WRITE setDailyProcessedCount NOTIFY countersChanged)
    Q_PROPERTY(qint64 remainingInBatch READ remainingInBatch NOTIFY countersChanged)
    Q_PROPERTY(qint64 remainingDailyLimit READ remainingDailyLimit NOTIFY countersChanged)
    Q_PROPERTY(bool continueProcessing READ continueProcessing WRITE setContinueProcessing NOTIFY countersChanged)
    Q_PROPERTY(bool showBatchLimitPopup READ showBatchLimitPopup NOTIFY popupsChanged)
    Q_PROPERTY(bool showDailyLimitWarningPopup READ showDailyLimitWarningPopup NOTIFY popupsChanged)
    Q_PROPERTY(qint64 batchCooldownRemaining READ batchCooldownRemaining NOTIFY popupsChanged)

public:
    static constexpr qsizetype browserLogLimit = 1000;
    static constexpr int initializationMessageIntervalMs = 10000;
    static constexpr qint64 batchCooldownSeconds = 15;
    static constexpr qint64 continueAnywayCooldownSeconds = 300;

    // Which flow starts this view model's runs; a screen attaches only to a run of its own flow.
    enum class Origin { LongList, ShortlistQueue, Workflow };

    // How a run ended (RunEnd::DailyLimit: the daily-limit popup asks what next).
    using RunEnd = ::RunEnd;
    // The kind of run this view model makes: its origin's, a rerun on the shortlist.
    RunKind runKind() const;

    // Whether a batch may start, and why not.
    struct LimitCheck
    {
        bool allowed = false;
        std::optional<QString> reason;
    };

    // store: the research keys of the signed-in user; by default the account session's.
    explicit CSVUploadViewModel(QObject *parent = nullptr);
    CSVUploadViewModel(ResearchQueueStore &store, QObject *parent);
    ~CSVUploadViewModel() override;

    // The live instances, oldest first; dead ones are dropped by cleanupInvalidInstances().
    static QList<QPointer<CSVUploadViewModel>> activeInstances();
    static qint64 instanceCount();
    static void cleanupInvalidInstances();
    static const QStringList &initializationMessages();
    // The research children of every view model that still run, also of dismissed ones.
    static QList<QProcess *> runningResearchChildren();
    // The live view model of this origin whose run for the signed-in account is in progress
    // (paused ones included).
    static CSVUploadViewModel *runInProgress(Origin origin);
    // Why a research start is refused while another run is in progress, in words.
    static FailureSentence refusalWhileAnotherRuns();
    // Why a run stopped and what to do, as its outcome keeps it, and as the error strip shows it.
    static QString researchStoppedReason(const Failure &failure);
    static QString researchStoppedSentence(const QString &reason);

    Origin origin() const { return m_origin; }
    void setOrigin(Origin origin) { m_origin = origin; }
    // Only these links of the queue are researched by this view model's runs; all when empty.
    void setRunScope(const QStringList &links) { m_runScope = links; }
    // A rerun: every pending link is researched again, whatever research the backend holds.
    void setResearchAgain(bool again) { m_researchAgain = again; }
    // Shows how an earlier run of this flow ended while no screen of it was shown: a failure as
    // the screen's error, the day's limit as its popup.
    void showKeptOutcome(const RunOutcome &outcome);
    // Whether a run of this view model is in progress, paused in a cooldown included.
    bool isRunInProgress() const { return m_holdsActiveRun; }
    // Whether that run waits in a cooldown with no research child.
    bool isRunPaused() const { return m_holdsActiveRun && m_showBatchLimitPopup; }
    // Whether that run was stopped and is still ending: it keeps its record and the flag until
    // its child has exited, and refuses a start meanwhile.
    bool isStopping() const;
    // The profiles the current or last run researched, all its batches together.
    qint64 completedThisRun() const { return m_completedThisRun; }
    // While the run is paused: that it is a pause and how long it lasts, in words; else empty.
    QString pauseStatus() const;
    // The workflow's investor ids behind the links of its run, for a workflow screen that takes
    // the run up again.
    QStringList workflowInvestorIds() const { return m_workflowInvestorIds; }
    void setWorkflowInvestorIds(const QStringList &ids) { m_workflowInvestorIds = ids; }
    // How many of those investors the workflow's batches before this run researched.
    qint64 workflowResearchedEarlier() const { return m_workflowResearchedEarlier; }
    void setWorkflowResearchedEarlier(qint64 count) { m_workflowResearchedEarlier = count; }
    // How often the workflow has tried each of those investors, by investor id key.
    QHash<QString, int> workflowAttempts() const { return m_workflowAttempts; }
    void setWorkflowAttempts(const QHash<QString, int> &attempts) { m_workflowAttempts = attempts; }
    // The object that keeps this view model whenever no run of its own does (a screen, the
    // queue, the workflow's run); without one, the view model goes when its run ends.
    void setKeeper(QObject *keeper);
    // The record of the run this view model's next run is a part of (the workflow's research,
    // which keeps its turn between its batches); none for a run of its own.
    void setPartOf(RunRecord *record) { m_partOf = record; }

    qint64 instanceId() const { return m_instanceId; }
    QPointer<SidebarSelection> selection() const { return m_selection; }
    void setSelection(SidebarSelection *selection) { m_selection = selection; }

    const QList<InvestorData> &investors() const;
    const QList<CombinedProfileData> &combinedProfiles() const;
    // While the founder's stored queue is being read: investors() and combinedProfiles() are
    // empty until it is in, and nothing may be decided from them.
    bool isQueueLoading() const;
    ProcessingStateManager &stateManager() const { return *m_stateManager; }

    bool showError() const { return m_showError; }
    void setShowError(bool show);
    QString errorMessage() const { return m_errorMessage; }
    // The screen's error alert says this.
    void presentError(const QString &message);
    // Why the research of this link failed, in the founder's words; none when it did not.
    std::optional<QString> researchFailureOf(const QString &link) const;
    QStringList browserLogs() const { return m_browserLogs; }
    qint64 initializationMessageIndex() const { return m_initializationMessageIndex; }
    bool isInitializing() const { return m_isInitializing; }
    bool isMessageTimerRunning() const { return m_messageTimer.isActive(); }
    bool showOnboarding() const { return m_showOnboarding; }
    void setShowOnboarding(bool show);
    bool showColumnSelectorPopup() const { return m_showColumnSelectorPopup; }
    void setShowColumnSelectorPopup(bool show);
    QStringList csvHeaders() const { return m_csvHeaders; }
    // What the column chooser says of how the picked file's bytes were read.
    const CsvFileNotice &csvFileNotice() const { return m_csvFileNotice; }
    // The code page the file's lines that are no UTF-8 are imported in: the guess, until the
    // founder picks another in the chooser.
    const QString &csvCodePage() const { return m_csvCodePage; }
    void setCsvCodePage(const QString &codePage) { m_csvCodePage = codePage; }
    QUrl pendingFileURL() const { return m_pendingFileURL; }
    // The line that says what the last import did, until dismissed; empty when there is none.
    QString importSummary() const { return m_importSummary; }
    // While a file is read (its header, or its rows until the import's line): no other file is
    // taken meanwhile.
    bool isImporting() const { return m_isImporting; }
    void dismissImportSummary();
    // What the last run that stopped did: how many it researched and how many still wait, until
    // dismissed or the next start; empty when there is nothing to say.
    QString runSummary() const { return m_runSummary; }
    void dismissRunSummary();
    bool isCheckingSupabase() const { return m_isCheckingSupabase; }
    qint64 currentBatchCount() const { return m_currentBatchCount; }
    void setCurrentBatchCount(qint64 count);
    qint64 dailyProcessedCount() const { return m_dailyProcessedCount; }
    void setDailyProcessedCount(qint64 count);
    qint64 remainingInBatch() const { return m_remainingInBatch; }
    qint64 remainingDailyLimit() const { return m_remainingDailyLimit; }
    bool continueProcessing() const { return m_continueProcessing; }
    void setContinueProcessing(bool continueAnyway);
    bool showBatchLimitPopup() const { return m_showBatchLimitPopup; }
    bool showDailyLimitWarningPopup() const { return m_showDailyLimitWarningPopup; }
    qint64 batchCooldownRemaining() const { return m_batchCooldownRemaining; }
    // The batch count the batch window reaches once the batch launched last is researched: the
    // size the limits gave the window (it may be below the configured size); 0 before a run has
    // launched a batch.
    qint64 batchWindowSize() const { return m_batchWindowSize; }
    // The research child of this view model's batch, while it runs.
    QProcess *currentProcess() const;
    // The bridge that launches the research script; the session's bridge unless set.
    void setAutomationBridge(PythonBridgeService *bridge);

    // CSV import: the header of a file (after the onboarding check), then its rows for the
    // column the user chose. Files are read off the main thread.
    QCoro::Task<> loadCSVHeaders(QUrl fileURL);
    QCoro::Task<> processCSVWithSelectedColumn(qint64 columnIndex);
    // The column choice was cancelled: no pending file, no headers, no selector.
    void cancelPendingImport();
    // Appends the people of an import not queued yet, with their rows for the screen's list;
    // returns them.
    QList<InvestorData> appendImportedLinks(CsvColumnLinks &links);
    // A drop: its one file on this computer is read like a picked file. A drop with no such
    // file, or with several, is refused with a message and changes nothing.
    void handleDroppedFiles(const QList<QUrl> &urls);

    // Browser log: a "BrowserLogUpdate" line stamped and appended; addBrowserLog posts a text of
    // the pipeline's own as such a line; handleError reports a failure into the log.
    void handleBrowserLog(const QVariantMap &info);
    void addBrowserLog(const QString &text);
    void handleError(const QString &description);
    // Sends the main window to the shortlist at the run's end when the screen handed over its
    // selection; the shortlist says as it opens what the run researched.
    void navigateToShortlist(const QString &successText, const QString &failureText);

    QCoro::Task<LimitCheck> checkProcessingLimits();

    // Removes queued links whose research is complete or whose profile is gone, marks the other
    // researched ones connected and rebuilds the screen's list from the user's profile rows.
    QCoro::Task<> checkExistingProfilesInBackend();
    // The update step of the reconciliation, with the user's rows in hand: the links are matched
    // on a worker, the queue and the list are changed on this thread.
    QCoro::Task<> applyResearchedProfiles(QList<SupabaseProfile> rows);

    // The start-up messages of a run: the first shows now, the next every 10 s.
    void startInitializationMessages();
    void advanceInitializationMessage();
    // Once per local day (per account): the founder's researched-today count back to 0.
    QCoro::Task<> resetDailyCounterIfNeeded();

    // The run: refused while another is active; settles the queue against the researched
    // profiles, then researches the pending entries batch by batch within the limits.
    void startProcessing();
    // Why the last start was refused; none when it started.
    const std::optional<FailureSentence> &startRefusal() const { return m_startRefusal; }
    // settle: the queue is settled against the researched rows first (a run's start).
    QCoro::Task<> processAllPendingProfiles(bool settle);
    QCoro::Task<> handleBatchCompletion();
    // One "PROGRESS:" line of this view model's own research child.
    void handleLogMessage(const QString &line);
    // Closes the run once nothing is pending (signalReceived: the batch just run is done).
    void handleProcessCompletion(bool signalReceived);
    // The run failed (or was stopped, by the failure's detail): flags cleared, entries in research
    // Error, the founder told why through FailureWords.
    void handleProcessError(const Failure &failure);
    // Today's count as the backend holds it; false when it could not be read, and a run must then
    // not start a batch (it would count from 0).
    QCoro::Task<bool> syncDailyCountFromBackend();
    // Adds the run's researched profiles to the account's total; a total that cannot be written
    // is logged.
    QCoro::Task<> trackResearchedInvestors(qint64 count);

    // The popups' actions: the cooldown runs down by itself (one tick a second) and resumes the
    // run; "Continue Anyway" lifts the daily limit for one batch after a 300 s cooldown.
    void resumeAfterCooldown();
    void continueAnyway();
    void stopForToday();

    // Stops this instance's run: flags cleared, entries in research back to pending, its
    // research child ended. A child still being launched ends as soon as it exists; the run
    // holds the research flag until its child has exited, and a second stop meanwhile adds
    // nothing.
    void stopProcessing();
    // The founder's Stop of this instance's run, given through the run's record as every screen
    // gives it; without a run, a stop of what is left (popups, entries in research).
    void requestStop();
    // The screen goes away: observers, timers, progress and selection let go; unregistered.
    void prepareForDismissal();
    void deleteAllInvestors();
    // Removes every entry and row of this exact link (case and all); the backend keeps its profile.
    void deleteInvestor(const QString &linkedinLink);

Q_SIGNALS:
    void investorsChanged();
    void queueLoadingChanged(bool loading);
    void combinedProfilesChanged();
    void errorChanged();
    void browserLogsChanged();
    void initializationMessageIndexChanged();
    void importStateChanged();
    void importSummaryChanged();
    void runSummaryChanged();
    void countersChanged();
    void popupsChanged();
    // The last daily-count write in flight has been answered.
    void countWritesSettled();
    // A batch's research child has started.
    void batchLaunched();
    // A run took the one-research-at-a-time flag, or let it go.
    void runInProgressChanged(bool inProgress);
    // The run ended; failure says why when it failed.
    void runEnded(CSVUploadViewModel::RunEnd end, const QString &failure);

private:
    void registerInstance();
    void unregisterInstance();
    void setupObservers();
    void cleanupObservers();
    void setImportState(const QStringList &headers, const QUrl &fileURL, bool showSelector);
    void reportImportFailure(const QString &analyticsError, const QString &shownMessage, const QString &logLine);
    void setImportSummary(const QString &summary);
    void setRunSummary(const QString &summary);
    // Says in the error alert that the queue could not be saved, or takes that back once it is.
    void reportQueueSave();
    void setImporting(bool importing);
    void appendBrowserLogLine(const QString &line);
    void logDecodingFailure(const DecodeError &error);
    void handleProfileFetchError(const Failure &failure);
    void finishReconciliation(const QString &how);
    QString instanceTag() const;

    // The run (CSVUploadRun.cpp, CSVUploadRunOutput.cpp).
    enum class RunState { Idle, Running, Closed };
    QCoro::Task<> runStartedProcessing();
    QCoro::Task<ResearchStartPlan> planResearchStart(bool settle);
    void applyResearchStartPlan(const ResearchStartPlan &plan);
    QCoro::Task<> launchBatch(QStringList batch);
    void adoptResearchChild(QProcess *process);
    void handleBatchTermination(QProcess *process, int exitCode, bool crashed);
    void handleStoppedTermination(int exitCode);
    void endOwnChild();
    // Takes the one-research-at-a-time flag for this run; false when another run holds it.
    bool holdRun();
    // Lets the flag go once the run has ended, and the view model back to its keeper.
    void releaseRun(RunEnd end, const QString &failure = {});
    // The words of a stopped run: the profiles it researched, and those of its queue still waiting.
    QString stoppedSummary();
    void closeRun();
    // The run cannot go on because today's count is unknown: it ends, failed, in words.
    void failForUnknownDailyCount();
    // The run stops going: no "Continue Anyway", no start-up messages, no estimate, not processing.
    void haltRun();
    // Ends a halted run as failed in the founder's words: shown on this screen, outcome for the
    // run's record (after the screen's own "Research failed: "); its entries in research become
    // processingBecomes.
    void failRun(const QString &shown, const QString &outcome, ConnectionStatus processingBecomes);
    void adoptRestartedChild(const AutomationResult &result, QProcess *process);
    // A child that came (or failed to come) after its run was stopped: it ends at once, and the
    // run lets its flag go once it has exited.
    void endChildOfStoppedRun(QProcess *process);
    bool isLaunchInFlight() const;
    // Whether the run that started as number run still goes on (a stop or a newer start ends it).
    bool runGoesOn(quint64 run) const { return m_runState == RunState::Running && run == m_runNumber; }
    // This instance may write the shared research progress: its run holds the flag, or none does.
    bool mayWriteResearchProgress() const;
    void markBatchConnected(const QString &why);
    // The switch to the shortlist that the last batch's REDIRECT asked for: it comes once its
    // delay has passed, the run has closed, its child has ended and its count writes have been
    // answered.
    void leaveForShortlistWhenRunDone();
    // Whether an entry of the queue still waits for a batch of this run.
    bool hasPendingInvestors() const;
    bool inRunScope(const QString &link) const;
    void markBatchEntriesError(const QString &logText);
    bool appliesProgressLine(const QVariantMap &info) const;
    // A line of the child a Stop ended, while it is still ending: only the profiles it still
    // completes count (the day's count, the batch count, the entry), the run's progress stays.
    bool isLineOfStoppedChild(const QVariantMap &info) const;
    void countProfileOfStoppedChild(const QString &line);
    void handleCompletedProfile(const QString &line);
    void countResearchedProfile(const QString &link);
    // An "ERROR" line (without its cause field, whose code is cause): one profile failed, or,
    // naming none, the run.
    void handleProgressError(const QString &line, const QStringList &fields, const std::optional<QString> &cause);
    // The account the run researches for, whose failed links ResearchFailures keeps.
    std::optional<QUuid> runUser() const;
    void incrementDailyResearchedCount(const QString &link);
    QCoro::Task<> callIncrementDailyResearchedCount(BackendAccount account, QString link);
    // A write of the day's count or the research total has ended: the last one lets the run end
    // and the screen move on to the shortlist, whichever write ends last.
    void endCountWrite();
    // Why the total could not be written; none when it was.
    static QCoro::Task<std::optional<Failure>> addToResearchTotal(BackendAccount account, QUuid user, qint64 count);
    // The account the backend work is for: the run's from its start to its end, else the
    // signed-in one; and that account's profile while it is the signed-in founder's.
    BackendAccount workAccount() const;
    std::optional<Profile> workProfile() const;
    // The queue store while it holds the queue of the account the run is for (or is the run's own
    // working copy); null once another account (or none) is signed in, so that a run never writes
    // its statuses into someone else's queue (the backend's research settles them at that
    // account's next start).
    // Applies the statuses of the output lines read so far first, so that every change and
    // decision after them sees them.
    ResearchQueueStore *runQueue();
    ResearchQueueStore *queueOfRun();
    // A status an output line gives: the lines of one read of the child's output are applied
    // together, as one change of the queue, once they are all handled (or before anything
    // else of the run touches the queue). missingLine: logged when no entry took it.
    void queueLineStatus(QueueStatusChange change, QString missingLine = {});
    void applyLineStatuses();
    void scheduleProgressRefresh();
    void setBatchLimitPopup(bool show, qint64 cooldown);
    void setDailyLimitWarningPopup(bool show);
    void tickCooldown();
    PythonBridgeService &automationBridge() const;
    Logger m_logger;
    ResearchQueueStore *m_store;
    ProcessingStateManager *m_stateManager;
    qint64 m_instanceId = 0;
    QPointer<SidebarSelection> m_selection;
    bool m_showError = false;
    QString m_errorMessage;
    std::optional<FailureSentence> m_startRefusal;
    // What the error alert said of a failed save of the queue, until a save succeeds.
    QString m_saveFailureMessage;
    QStringList m_browserLogs;
    qint64 m_initializationMessageIndex = 0;
    bool m_isInitializing = true;
    QTimer m_messageTimer;
    bool m_showOnboarding = false;
    bool m_showColumnSelectorPopup = false;
    QStringList m_csvHeaders;
    CsvFileNotice m_csvFileNotice;
    QString m_csvCodePage;
    QUrl m_pendingFileURL;
    QString m_importSummary;
    QString m_runSummary;
    bool m_isImporting = false;
    bool m_isCheckingSupabase = false;
    qint64 m_currentBatchCount = 0;
    qint64 m_dailyProcessedCount = 0;
    qint64 m_remainingInBatch = 0;
    qint64 m_remainingDailyLimit = 0;
    bool m_continueProcessing = false;
    bool m_showBatchLimitPopup = false;
    bool m_showDailyLimitWarningPopup = false;
    qint64 m_batchCooldownRemaining = 0;
    QTimer m_cooldownTimer;
    QPointer<QObject> m_bridge; // a PythonBridgeService
    Origin m_origin = Origin::LongList;
    QStringList m_runScope;
    QStringList m_workflowInvestorIds;
    qint64 m_workflowResearchedEarlier = 0;
    QHash<QString, int> m_workflowAttempts;
    QPointer<QObject> m_keeper;
    QPointer<RunRecord> m_partOf;
    QPointer<QProcess> m_currentProcess;
    // The child a Stop ended, until it has exited.
    QPointer<QProcess> m_stoppedChild;
    QPointer<QObject> m_launchWaiter; // an AutomationLaunchWaiter
    // A browser restart ends the child; its successor continues the batch.
    bool m_restartExpected = false;
    RunState m_runState = RunState::Idle;
    // Whether this instance holds the session's research flag and has not let it go yet.
    bool m_holdsActiveRun = false;
    // The run has ended and lets its flag go once its last counts are stored.
    bool m_releaseAwaitsCounts = false;
    bool m_researchAgain = false;
    // A stop waits for a child to end: the one it stopped, or one still on its way (a launch in
    // flight, a browser restart's successor), which ends as it comes.
    bool m_stopAwaitsChild = false;
    // Counts the run's starts and stops, so that the steps of a run that was stopped meanwhile
    // end where they are.
    quint64 m_runNumber = 0;
    QStringList m_batchLinks;
    // Why the batch under way failed as a whole, once its child said so ("FAILED").
    std::optional<Failure> m_batchFailure;
    struct LineStatus
    {
        QueueStatusChange change;
        QString missingLine;
    };
    QList<LineStatus> m_lineStatuses;
    qint64 m_batchWindowSize = 0;
    qint64 m_completedThisRun = 0;
    bool m_shortlistSwitchRequested = false;
    bool m_shortlistSwitchDue = false;
    int m_countWritesInFlight = 0;
    // Taken when the run starts: every write of the run is made for this account.
    BackendAccount m_runAccount;
    std::optional<int> m_logObserver;
};
