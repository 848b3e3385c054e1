// The outreach board's state: the founder's investors marked for contact, each in a board
// column by status; the cold (connection requests) and warm (introduction research) agent
// runs, which the board starts and stops but which are held for the session with their records
// in the run centre (the board shows a record's progress and, when it ends, its outcome); and
// the mutual connections that the warm-introduction popup lists.
// Implemented in InvestorOutreachViewModel.cpp (state, observers, loading, moves, stop),
// InvestorOutreachRuns.cpp (the agent runs) and InvestorOutreachMutuals.cpp (mutual connections).
#pragma once

#include "features/outreach/InvestorProfile.h"
#include "features/outreach/MutualConnectionProfile.h"
#include "features/outreach/OutreachBoardRecords.h"
#include "platform/SystemLog.h"
#include "services/failure/FailureWords.h"
#include "services/runs/RunOutcome.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <optional>

class BackendClient;
class ProcessingStateManager;
class PythonBridgeService;
class QProcess;
class RunCenter;
class RunRecord;

class InvestorOutreachViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString loadFailure READ loadFailure NOTIFY loadFailureChanged)
    Q_PROPERTY(bool isShowingProgressUI READ isShowingProgressUI WRITE setIsShowingProgressUI NOTIFY isShowingProgressUIChanged)
    Q_PROPERTY(bool isProcessingOutreach READ isProcessingOutreach NOTIFY isProcessingOutreachChanged)
    Q_PROPERTY(double estimatedProgress READ estimatedProgress NOTIFY estimatedProgressChanged)
    Q_PROPERTY(bool showSummaryPopup READ showSummaryPopup WRITE setShowSummaryPopup NOTIFY showSummaryPopupChanged)
    Q_PROPERTY(bool isLoadingMutuals READ isLoadingMutuals NOTIFY mutualsChanged)
    Q_PROPERTY(qint64 processedInQueueCount READ processedInQueueCount NOTIFY queueCountsChanged)
    Q_PROPERTY(qint64 totalInQueueCount READ totalInQueueCount NOTIFY queueCountsChanged)
    Q_PROPERTY(QString runOutcome READ runOutcome NOTIFY runOutcomeChanged)
    Q_PROPERTY(QString moveFailure READ moveFailure WRITE setMoveFailure NOTIFY moveFailureChanged)

public:
    static inline const QString InvestorDataChanged = QStringLiteral("investorDataChanged");
    static constexpr int refreshIntervalMs = 15000;
    static constexpr qint64 pageSize = 1000;

    // The session's bridge and run centre unless given.
    explicit InvestorOutreachViewModel(PythonBridgeService *bridge = nullptr, RunCenter *runs = nullptr, QObject *parent = nullptr);
    ~InvestorOutreachViewModel() override;

    const QList<InvestorProfile> &investors() const { return m_investors; }
    bool isLoading() const { return m_isLoading; }
    // Why the last load of the board failed, in the founder's words; empty once one succeeded.
    QString loadFailure() const { return m_loadFailure ? m_loadFailure->text() : QString(); }
    // Why the board did not load, for the screen's failed load; none while it loads or loaded.
    const std::optional<FailureSentence> &loadFailureSentence() const { return m_loadFailure; }
    bool isShowingProgressUI() const { return m_isShowingProgressUI; }
    void setIsShowingProgressUI(bool showing);
    bool isProcessingOutreach() const { return m_isProcessingOutreach; }
    double estimatedProgress() const { return m_estimatedProgress; }
    bool showSummaryPopup() const { return m_showSummaryPopup; }
    void setShowSummaryPopup(bool show);
    const QList<MutualConnectionProfile> &currentMutualConnections() const { return m_currentMutualConnections; }
    std::optional<QString> currentlyProcessedInvestorName() const { return m_currentlyProcessedInvestorName; }
    bool isLoadingMutuals() const { return m_isLoadingMutuals; }
    // The requests done of the total, as the run's progress counts them.
    qint64 processedInQueueCount() const;
    qint64 totalInQueueCount() const;
    // How the last run ended, in words, shown once its progress is gone: why it did not start or
    // stopped, or what a finished one did; empty while one runs.
    QString runOutcome() const { return m_runOutcome; }
    // The warm intro messages went out to this many connections: the board says so.
    void confirmWarmIntrosSent(qint64 connections);
    std::optional<OutreachType> pendingOutreachType() const { return m_pendingOutreachType; }
    // The child of the board's run going on, if any.
    QProcess *currentProcess() const;
    bool isRefreshTimerActive() const { return m_refreshTimer.isActive(); }
    // The board's progress: the run centre's outreach progress, which is every board record's.
    ProcessingStateManager &stateManager() const;
    PythonBridgeService &bridge() const;
    // The open record of a board run (cold or warm), or nothing.
    RunRecord *boardRun() const;
    // The kind of the board run going on, if one does.
    std::optional<OutreachType> runningType() const;

    // The eased bar value of an estimated progress: p below 0.8, then an ease-out to 1.
    static double displayedProgress(double estimated);
    // The share the bar and its percent show: once the script has counted a profile done, the
    // counted share (so the percent agrees with "n/m completed"); before that, the eased estimate.
    static double shownProgress(double estimated, qint64 processed, qint64 total);
    // The candidates of a run, in board order: cold takes the investors not contacted yet.
    static QStringList coldCandidateLinks(const QList<InvestorProfile> &investors);
    static QStringList warmCandidateLinks(const QList<InvestorProfile> &investors);

    // Loading and moving (InvestorOutreachViewModel.cpp). A load asked for while one runs
    // makes that one go round once more, and ends with it.
    QCoro::Task<> loadInvestors();
    // A write that fails leaves the card where it was and says why in moveFailure.
    QCoro::Task<bool> updateInvestorStatus(QString investorId, QString newStatus, std::optional<qint64> targetIndex);
    // Why the last move of a card did not happen and what to do, in words; empty after one that
    // worked, or once dismissed.
    QString moveFailure() const { return m_moveFailure; }
    void setMoveFailure(const QString &message);
    // The board's Stop: the run going on is asked to stop (it ends as stopped); a run prepared
    // behind the browser warning is not started.
    void stopProcessing();

    // The runs (InvestorOutreachRuns.cpp).
    void prepareForOutreach(OutreachType type);
    QCoro::Task<> executePendingOutreach();
    void resetProgressState();
    // The summary of mutual connections opens: the progress goes to rest unless a run goes on.
    void releaseProgressForSummary();
    // The screen appears: it shows the board's run going on, or how the last one ended while
    // no board was shown.
    void appear();

    // Mutual connections (InvestorOutreachMutuals.cpp).
    QCoro::Task<> fetchAndShowAggregatedMutuals();
    QCoro::Task<> fetchMutualConnections(QList<QUuid> profileIds);
    // The popup closed: a fetch still under way publishes nothing.
    void cancelMutualsLoad();

Q_SIGNALS:
    void investorsChanged();
    void isLoadingChanged();
    void loadFailureChanged();
    void isShowingProgressUIChanged();
    void isProcessingOutreachChanged();
    void estimatedProgressChanged();
    void showSummaryPopupChanged(bool show);
    void mutualsChanged();
    void queueCountsChanged();
    void progressMessageChanged();
    void runOutcomeChanged();
    void moveFailureChanged();
    // A round of the board's load has ended: a load asked for while another ran is answered by
    // the first round that began after it was asked for.
    void loadRoundFinished();

private:
    struct LoadedBoard;

    void mirrorEstimatedProgress();
    void setIsProcessingOutreach(bool processing);
    void setIsLoading(bool loading);
    void setLoadFailure(const std::optional<FailureSentence> &sentence);
    void setProgressMessage(const QString &message);
    void stopTimers();
    // One round of the board's load: the founder's board read and shown, or its failure said.
    QCoro::Task<> loadRound();
    QCoro::Task<std::optional<LoadedBoard>> fetchBoard(QString userId);
    QCoro::Task<bool> filtersBadMatches(QString userId);

    // Runs (InvestorOutreachRuns.cpp).
    void startRun(OutreachType type, const QStringList &links);
    void attachTo(RunRecord *record);
    void handleRunEnded(RunFlow flow);
    void showOutcome(const RunOutcome &outcome);
    void openWarmIntroSummary();
    void setRunOutcome(const QString &message);
    void startRefreshTimer();
    void refreshDuringRun();
    void abandonRun(const QString &message);
    // Puts the outreach progress to rest when no board run holds it.
    void resetProgressIfIdle();

    // Mutuals (InvestorOutreachMutuals.cpp).
    void publishMutuals(const QList<MutualConnectionProfile> &connections, const QString &heading);

    Logger m_logger;
    QPointer<PythonBridgeService> m_bridge;
    QPointer<RunCenter> m_runs;

    QList<InvestorProfile> m_investors;
    bool m_isLoading = true;
    std::optional<FailureSentence> m_loadFailure;
    bool m_isShowingProgressUI = false;
    std::optional<OutreachType> m_pendingOutreachType;
    bool m_showSummaryPopup = false;
    bool m_shouldCancelExecution = false;
    bool m_isProcessingOutreach = false;
    double m_estimatedProgress = 0;
    QList<MutualConnectionProfile> m_currentMutualConnections;
    std::optional<QString> m_currentlyProcessedInvestorName;
    bool m_isLoadingMutuals = false;
    QTimer m_refreshTimer;
    QString m_runOutcome;
    QString m_moveFailure;

    bool m_loadInFlight = false;
    bool m_reloadRequested = false;
    int m_loadRoundsStarted = 0;
    int m_loadRoundsFinished = 0;
    int m_mutualsGeneration = 0;
};
