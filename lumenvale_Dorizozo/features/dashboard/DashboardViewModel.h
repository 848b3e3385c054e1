// The state of the dashboard's three-step fund-raising workflow and its backend work: the steps,
// the step-two selection by score and daily limit, the hand-over to a research run and its
// verification, the step-three review list with its messages and the approve/reject decisions.
// Implemented in DashboardViewModel.cpp (state, moves, stops), DashboardSelection.cpp,
// DashboardResearch.cpp and DashboardReview.cpp.
#pragma once

#include "features/dashboard/WorkflowContext.h"
#include "features/dashboard/WorkflowRows.h"
#include "features/dashboard/WorkflowStep.h"
#include "models/AngelInvestor.h"
#include "models/Investor.h"
#include "services/failure/Failure.h"
#include "services/failure/FailureWords.h"
#include "services/research/WorkflowResearchRun.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class RunRecord;

class DashboardViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentStep READ currentStep WRITE setCurrentStep NOTIFY currentStepChanged)
    Q_PROPERTY(bool isExecuting READ isExecuting NOTIFY stepsChanged)
    Q_PROPERTY(bool step2IsResearching READ step2IsResearching NOTIFY step2IsResearchingChanged)
    Q_PROPERTY(QString step2ResearchStatus READ step2ResearchStatus WRITE setStep2ResearchStatus NOTIFY step2Changed)
    Q_PROPERTY(bool showPythonInstallationWarning READ showPythonInstallationWarning WRITE setShowPythonInstallationWarning NOTIFY warningsChanged)

public:
    // The verification's checks and pause, and how often one investor is researched at most.
    static constexpr int verificationAttempts = 15;
    static constexpr int verificationPauseMs = 3000;
    static constexpr int researchAttemptsPerInvestor = 3;
    static constexpr int researchBatchSize = 10;
    static constexpr int inFilterChunk = 500;

    explicit DashboardViewModel(WorkflowContext context = WorkflowContext::fromAuthService(), QObject *parent = nullptr);
    ~DashboardViewModel() override;

    // The user-defaults key (per user) of the step the founder is on, which the next screen of
    // the workflow opens at, after a restart too.
    static inline const QString storedStepKey = QStringLiteral("WorkflowCurrentStep");
    // The user-defaults key (per user) of the profiles step three was given to review: what is
    // left of them to review comes back after a sign-out and sign-in or a restart.
    static inline const QString storedReviewKey = QStringLiteral("WorkflowReviewProfiles");

    // The workflow's state outlives its screen while its research goes on (a run, its
    // verification, a retry between runs) and while the results wait on step two: the screen
    // that goes leaves its view model to the session, and the next workflow screen of the same
    // founder takes it back, with the run's progress, its Stop, its results and its end.
    void keepWhileStepTwoNeedsIt();
    // The view model kept for the signed-in founder, taken; none when there is none (one kept for
    // another account is dropped).
    static DashboardViewModel *takeKept();

    // --- State ---
    int currentStep() const { return m_currentStep; }
    // Kept for the signed-in founder as the step the workflow opens at next time.
    void setCurrentStep(int step);
    bool isExecuting() const { return m_isExecuting; }
    const QList<WorkflowStep> &steps() const { return m_steps; }
    bool hasUncontactedInvestors() const { return m_hasUncontactedInvestors; }
    bool isDirectJumpToStep3() const { return m_isDirectJumpToStep3; }

    bool showPythonInstallationWarning() const { return m_showPythonInstallationWarning; }
    void setShowPythonInstallationWarning(bool show);

    const QStringList &step2InvestorsToResearch() const { return m_step2InvestorsToResearch; }
    void setStep2InvestorsToResearch(const QStringList &ids);
    QString step2ResearchStatus() const { return m_step2ResearchStatus; }
    // While the research run waits between batches: that it is a pause and for how long; else empty.
    QString step2PauseStatus() const { return m_step2PauseStatus; }
    void setStep2ResearchStatus(const QString &status);
    // How step two's last research ended, in words (finished, stopped, failed, refused), until
    // another starts or a new selection begins; empty while research goes on.
    QString step2Notice() const { return m_step2Notice; }
    bool step2IsResearching() const { return m_step2IsResearching; }
    void setStep2IsResearching(bool researching);
    bool step2ResearchCompleted() const { return m_step2ResearchCompleted; }
    Step2LoadingState step2LoadingState() const { return m_step2LoadingState; }
    void setStep2LoadingState(Step2LoadingState state);
    // Why the step-two list could not be loaded, while its state is Error.
    const std::optional<FailureSentence> &step2Failure() const { return m_step2Failure; }
    // The step-two list did not load: the list says why, above its Retry.
    void failStep2(const Failure &failure);
    qint64 step2FinalCount() const { return m_step2FinalCount; }
    void setStep2FinalCount(qint64 count);
    const QList<AngelInvestor> &step2ProgressiveInvestors() const { return m_step2ProgressiveInvestors; }
    void setStep2ProgressiveInvestors(const QList<AngelInvestor> &rows);
    void appendStep2ProgressiveInvestors(const QList<AngelInvestor> &rows);
    bool shouldStopBackgroundLoading() const { return m_shouldStopBackgroundLoading; }
    void setShouldStopBackgroundLoading(bool stop);
    const QList<Investor> &step2CompletedProfiles() const { return m_step2CompletedProfiles; }
    // Why the workflow has nothing to research now and what the founder can do instead; empty
    // while there is something to research.
    QString selectionNotice() const { return m_selectionNotice; }
    void setSelectionNotice(const QString &notice);
    // Nothing can be researched now: the step says why and what to do instead (qualify more
    // investors, or go on to step three when researched investors wait there), back on step one.
    void reportNothingToResearch(const QString &why);
    // A new step-two selection begins: the research state of the previous one is let go.
    void startNewSelection();
    void setStep2CompletedProfiles(const QList<Investor> &profiles);

    const QList<Investor> &investorsForReview() const { return m_investorsForReview; }
    const QStringList &approvedInvestors() const { return m_approvedInvestors; }
    const QStringList &rejectedInvestors() const { return m_rejectedInvestors; }
    int currentReviewIndex() const { return m_currentReviewIndex; }
    void setCurrentReviewIndex(int index);
    bool hasStartedInvestorReview() const { return m_hasStartedInvestorReview; }
    bool isInvestorReviewActive() const { return m_isInvestorReviewActive; }
    // The review starts: both flags set.
    void startInvestorReview();
    void setInvestorReviewActive(bool active);
    bool isLoadingOutreach() const { return m_isLoadingOutreach; }
    void setIsLoadingOutreach(bool loading);
    bool hasStartedOutreach() const { return m_hasStartedOutreach; }
    void setHasStartedOutreach(bool started);
    // Why the last outreach run could not start or stopped early; empty otherwise.
    QString outreachError() const { return m_outreachError; }
    // How many investors the connection requests going on are sent to (the review list's size
    // while none go on).
    qint64 outreachProfileCount() const;
    void setOutreachError(const QString &error);
    bool allInvestorsReviewed() const;

    // --- Steps and moves ---
    QCoro::Task<> updateSteps();
    // A tap on the timeline's step (0-based): back or to the same step always, on to step two
    // from step one, and straight to step three when approved investors wait for outreach.
    void navigateToStep(int index);
    struct TimelineStepState
    {
        bool isActive = false;
        bool isCompleted = false;
        bool isTappable = false;
    };
    TimelineStepState timelineStepState(int index) const;
    QCoro::Task<> moveToStep3();
    QCoro::Task<> moveToStep3DirectJump();
    QCoro::Task<> refreshSingleInvestorStatus(QString profileUrl);
    // Ends the research run, its verification and a matching pass; posts "StopAllPolling".
    QCoro::Task<> stopAllBackgroundProcesses();
    QCoro::Task<> stopOutreachProcess();
    QCoro::Task<> markInitialRunCompleted();

    // --- Step two: selection ---
    QCoro::Task<> applyDailyLimitAndSorting();
    QCoro::Task<qint64> getDailyLimit(QUuid userId);
    // The ids of the list that still need research, in the order given; on failure the list.
    QCoro::Task<QStringList> filterOutProcessedInvestors(QStringList ids, QUuid userId);
    QCoro::Task<BackendResult<QList<AngelInvestor>>> fetchInvestorsByIds(QStringList ids);

    // --- Step two: research and verification ---
    QCoro::Task<> startResearch();
    // The ids among these whose profile is not researched yet.
    QCoro::Task<QStringList> checkForUnprocessedInvestors(QStringList ids);
    QCoro::Task<> startStep2Research();
    // One verification per research run: a second start for the same run is ignored. One that
    // runs out of checks while its run is still going leaves the run's end to verify again.
    QCoro::Task<> startPollingVerification();
    struct IntegrityCheck
    {
        bool complete = false;
        QStringList incompleteUrls;
        std::optional<Failure> failure; // why the check could not be made; none when it was
    };
    QCoro::Task<IntegrityCheck> checkDataIntegrity();
    QCoro::Task<BackendResult<QStringList>> getExpectedURLs();
    void finalizeResearch();
    QCoro::Task<> handleIncompleteProfiles(QStringList incompleteUrls);
    QCoro::Task<BackendResult<QStringList>> convertURLsToInvestorIds(QStringList urls);
    bool isResearchRunActive() const { return m_researchRun != nullptr; }
    // Step two's count of investors researched, over every batch of its research, and of those
    // it set out to research; 0 of 0 while it does not research.
    std::pair<qint64, qint64> step2ResearchedOfTotal() const;
    // Step two's Stop: the research ends where it is (its batch, or a verification or retry
    // between batches), in words; given through the research's record, as every screen that
    // shows the research stops it.
    void stopResearch();
    // Whether step two offers its Stop: its research goes on and no Stop is on its way.
    bool canStopResearch() const { return m_step2IsResearching && !m_researchStopRequested; }

    // --- Step three ---
    QCoro::Task<> loadCompletedProfilesFromStep2();
    QCoro::Task<> loadUncontactedInvestorsForStep3();
    QCoro::Task<QList<Investor>> checkForUncontactedInvestors();
    void approveInvestor(const QString &investorId);
    void rejectInvestor(const QString &investorId);
    // Empty on success, else why the write failed.
    QCoro::Task<std::optional<Failure>> updateInvestorContactDecision(QString investorId, bool decision);
    QCoro::Task<QList<Investor>> loadPersonalizedMessages(QList<Investor> investors);
    void requestMessageRegeneration(const QString &investorId, const QString &investorName);

    const WorkflowContext &context() const { return m_context; }

Q_SIGNALS:
    void currentStepChanged(int step);
    void stepsChanged();
    void step2Changed();
    void step2IsResearchingChanged(bool researching);
    void step2ListChanged();
    void reviewChanged();
    void outreachChanged();
    void warningsChanged();

private:
    void setupNotificationObservers();
    void removeNotificationObservers();
    // The connection requests run as the session's cold outreach, wherever they were started and
    // whichever screen is shown: step three shows one going on, also when it is shown again, and
    // says how it ended when it ends there.
    void followOutreachRun();
    void outreachRunEnded();
    // Opens at the step the founder was on last: step two as it is, step three as the direct
    // jump does (the approved investors still to contact).
    void restoreStoredStep();
    void storeCurrentStep() const;
    void enterStep3(bool directJump);
    void setResearchOutcome(bool researching, bool completed, const QString &status);
    std::optional<QUuid> currentUser() const;
    void queueDecisionWrite(const QString &investorId, bool decision);
    QCoro::Task<> writeDecisions(QString investorId, bool decision);
    void watchResearchRun(WorkflowResearchRun *run);
    // Drops the batch's run from the step, its count kept for the research's total.
    void letGoOfResearchRun(WorkflowResearchRun *run);
    // A run this workflow started before its screen was left goes on: the step follows it again.
    void takeUpResearchRunInProgress();
    // A run of the workflow that ended while no workflow screen was shown: its failure is said.
    void showResearchOutcomeKeptWhileAway();
    void researchRunEnded(WorkflowResearchRun *run, const QString &failure);
    // A Stop ended the run (from whichever screen): no verification or retry follows.
    void researchRunStopped(WorkflowResearchRun *run);
    void endStoppedResearch();
    // Whether a Stop came while the research was starting: the start ends it, in words.
    bool endsForStop();
    // The profiles step three was given to review, for the next screen of the founder; those
    // stored, still undecided, with the approved ones not contacted yet.
    // The ids step three was given and the founder has not decided yet, kept per founder: the
    // backend cannot tell them from rejected ones (the research stores both as not to contact).
    void storeReviewProfiles(const QStringList &ids) const;
    QStringList storedReviewProfiles() const;
    // A decision takes the investor off the stored list.
    void forgetDecidedReviewProfile(const QString &investorId) const;
    QCoro::Task<QList<Investor>> undecidedStoredReviewProfiles();
    void stopResearchRun();
    void removeResearchObservers();
    // Step two's research holds the one research turn in the session's run centre from its start
    // to its end, through every batch and the checks between them (its record, with its Stop, is
    // what the other screens show); none when another research holds it.
    RunRecord *holdResearchTurn();
    RunRecord *researchTurn() const;
    void releaseResearchTurn();
    // Between two batches the research progress says the research goes on.
    void showResearchGoingOnBetweenBatches();
    // The record's Stop: the research ends where it is.
    void stopResearchWhereItIs();
    // Of these investors, those no batch of this selection has researched yet, once each.
    QStringList notResearchedYet(const QStringList &ids) const;
    void setStep2PauseStatus(const QString &status);
    // A start for these ids; a retry researches them without narrowing the step's list.
    QCoro::Task<> researchInvestors(QStringList ids, bool isRetry);
    void failVerification(const Failure &failure);
    // The user's researched profile rows; every row, paged.
    QCoro::Task<BackendResult<QList<WorkflowRows::ProfileCheck>>> researchedProfileChecks(QUuid userId);
    // angel_investors "id, linkedin" of the ids, 500 ids a request.
    QCoro::Task<BackendResult<QList<WorkflowRows::InvestorIdLink>>> investorLinks(QStringList ids);
    QCoro::Task<QStringList> unprocessedAmong(QStringList ids, QSet<QString> processedLinks);

    WorkflowContext m_context;
    // The founder whose workflow this is: a workflow kept while no workflow screen was shown is
    // taken up by that founder's next screen alone, whoever was signed in when its screen went.
    std::optional<QUuid> m_founder;
    int m_currentStep = 0;
    bool m_isExecuting = false;
    QList<WorkflowStep> m_steps;
    QStringList m_step2InvestorsToResearch;
    QString m_step2ResearchStatus;
    QString m_step2PauseStatus;
    QString m_step2Notice;
    QString m_selectionNotice;
    bool m_step2IsResearching = false;
    bool m_step2ResearchCompleted = false;
    bool m_hasStartedInvestorReview = false;
    QList<Investor> m_investorsForReview;
    bool m_isInvestorReviewActive = false;
    int m_currentReviewIndex = 0;
    QStringList m_approvedInvestors;
    QStringList m_rejectedInvestors;
    bool m_isLoadingOutreach = false;
    bool m_hasStartedOutreach = false;
    QString m_outreachError;
    QList<Investor> m_step2CompletedProfiles;
    Step2LoadingState m_step2LoadingState = Step2LoadingState::Idle;
    std::optional<FailureSentence> m_step2Failure;
    qint64 m_step2FinalCount = 0;
    QList<AngelInvestor> m_step2ProgressiveInvestors;
    bool m_shouldStopBackgroundLoading = false;
    bool m_showPythonInstallationWarning = false;
    std::optional<int> m_profileCompletionObserver;
    std::optional<int> m_outreachCompleteObserver;
    bool m_hasUncontactedInvestors = false;
    bool m_isDirectJumpToStep3 = false;

    // Guards and generations: one selection and one research start at a time; a verification
    // belongs to one run and ends when a newer run or a stop replaces it; a newer step-three
    // load replaces an older one.
    bool m_selectionRunning = false;
    bool m_researchStarting = false;
    quint64 m_researchRunNumber = 0;
    // The investors the batches before the one going on researched, for step two's count.
    qint64 m_researchedInEarlierBatches = 0;
    std::optional<quint64> m_verifiedRunNumber;
    bool m_researchRunStarted = false;
    bool m_researchStopRequested = false;
    quint64 m_verificationGeneration = 0;
    quint64 m_reviewLoadGeneration = 0;
    QPointer<WorkflowResearchRun> m_researchRun;
    QList<int> m_researchObservers;
    QStringList m_researchIds; // what the current start researches, ten at a time
    QHash<QString, int> m_researchAttempts; // by investor id key, for the current selection
    QSet<QString> m_unresearchedKeys;       // investors given up after their last attempt
    // Why the research's last run failed, in the founder's words; empty when none did.
    QString m_lastRunFailure;
    struct DecisionWrite
    {
        std::optional<bool> next;
    };
    QHash<QString, DecisionWrite> m_decisionWrites; // by investor id key, while a write is in flight
};
