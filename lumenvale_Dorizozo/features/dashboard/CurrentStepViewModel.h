// The logic behind the dashboard's current-step view: the step actions (qualify, refine and
// research, review, outreach), the dashboard start-up that applies the founder's industry
// filters, the step-two candidate selection and the widening of the filters when too few
// unresearched investors are left. It owns the step's own investor search. Implemented in
// CurrentStepViewModel.cpp (actions), CurrentStepStartup.cpp and CurrentStepSelection.cpp.
#pragma once

#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/WorkflowRows.h"
#include "features/search/ExploreInvestorsViewModel.h"
#include "services/ai/OpenAIService.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class CurrentStepViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasStartedMatching READ hasStartedMatching NOTIFY stateChanged)
    Q_PROPERTY(bool showProfileQuestions READ showProfileQuestions WRITE setShowProfileQuestions NOTIFY stateChanged)

public:
    // What the actions reach outside the workflow; tests replace each.
    struct Services
    {
        std::function<void(QString actionName, int stepNumber, QVariantMap metadata)> trackAction;
        std::function<bool()> isPythonInstalled;
        std::function<QString()> pythonInstallerUrl;
        std::function<void(const QUrl &)> openUrl;
        std::function<void()> forceUpdateCheck;
        OpenAIService::Factory openAI;

        static Services fromApplication();
    };

    static constexpr double highScoreThreshold = 0.5;
    static constexpr int matchingQuota = 500;
    static constexpr qsizetype urlLookupBatch = 100;
    static constexpr qsizetype displayBatch = 50;
    static constexpr int displayPauseMs = 100;
    static constexpr qint64 enoughUnprocessed = 500;

    CurrentStepViewModel(DashboardViewModel *dashboard, SearchContext searchContext = SearchContext::fromAuthService(),
                         Services services = Services::fromApplication(), QObject *parent = nullptr);
    ~CurrentStepViewModel() override;

    DashboardViewModel *dashboard() const { return m_dashboard; }
    ExploreInvestorsViewModel &exploreViewModel() const { return *m_explore; }
    bool hasStartedMatching() const { return m_hasStartedMatching; }
    bool showProfileQuestions() const { return m_showProfileQuestions; }
    void setShowProfileQuestions(bool show);
    bool isRunningMatching() const;
    // While a match counts its analyses: "Matching investors: 120 / 1,000"; otherwise empty.
    QString matchingCountText() const;
    // A running match that the founder has not stopped yet can be stopped; its matches stay.
    bool canStopMatching() const;
    void stopMatching();
    // How the last matching run ended, in words, while step one is shown; a run that ended while
    // no screen of the search flow was shown says it here once. Empty while a match runs.
    QString matchingNotice() const { return m_matchingNotice; }
    // Step one is the shown step (or no longer): a kept matching outcome shows at once.
    void setShowsMatchingStep(bool shown);
    // Step one appears anew: its start-up loads its investors, at once, or, while a match that
    // this step did not start runs, once that match has ended.
    void startUpStepOne();

    // --- Headers ---
    // "P of T" numbers of the review: P = min(T - pending + 1, T).
    std::pair<qsizetype, qsizetype> reviewProgress() const;
    enum class StepThreeControl { None, StartReview, Processing, Outreach };
    StepThreeControl stepThreeControl(bool isExecuting) const;

    // --- Step one ---
    // The number of investors in the whole directory, for the headline; 0 until counted.
    qint64 directoryTotal() const { return m_directoryTotal; }
    QCoro::Task<> loadDirectoryTotal();
    void handleQualifyInvestors();
    QCoro::Task<> checkExistingMatches();
    QCoro::Task<> triggerNewMatching();
    // Every high-score match of the user, paged; empty on any failure.
    // The founder's matches of 50% or more; a failed read is kept in failure when one is given.
    QCoro::Task<QList<WorkflowRows::MatchedInvestor>> getExistingMatches(QUuid userId, std::optional<Failure> *failure = nullptr);
    void onOnboardingFiltersCompleted(const QVariantMap &info);

    // --- Step two ---
    void handleRefineSelection();
    // Looks for the matches to research again and selects them, as the step-two list's Retry
    // after a failed load.
    void reloadShortList();
    QCoro::Task<> runRefineSelectionValidation();
    QCoro::Task<bool> checkIfProfileQuestionsNeeded();
    QCoro::Task<> onProfileQuestionsCompleted();
    void cancelPythonInstallation();
    void downloadPythonInstaller();
    void recheckPythonInstallation();

    // --- Step three ---
    void handleStartInvestorReview();
    void handleOutreachPlayStop();
    // The start of outreach: research and matching stopped, the first run recorded, then the CRM told.
    QCoro::Task<> startOutreach();

    // --- Start-up and industry filters ---
    // A newer start-up replaces one still running.
    QCoro::Task<> checkInitialRunStatus();
    void clearAllFiltersForFreshStart();
    void applyIndustryFilters(const QStringList &names);
    QCoro::Task<> updateCurrentActiveFilters(QUuid userId, QStringList names);

    // --- Candidate selection ---
    QCoro::Task<> performSmartInvestorSelection();
    // Every filtered investor id; on failure the ids of the loaded list.
    QCoro::Task<QStringList> getAllFilteredInvestorIds(std::optional<Failure> *failure = nullptr);
    // Id keys of the investors whose canonical link has a non-archived researched profile.
    QCoro::Task<QSet<QString>> getProcessedInvestorIds(QUuid userId, QStringList ids);
    // Of these investors: the id keys of those with a LinkedIn link (only they can be
    // researched) and of those already researched.
    struct ResearchState
    {
        QSet<QString> linked;
        QSet<QString> processed;
    };
    QCoro::Task<ResearchState> getResearchState(QUuid userId, QStringList ids, std::optional<Failure> *failure = nullptr);
    // Keeps failure in kept unless kept holds one already or is none: the first of reads that
    // run together is the one told.
    static void keepFirstFailure(std::optional<Failure> *kept, Failure failure);
    void failSelection(const Failure &failure);
    QCoro::Task<> filterProcessedInvestors(QUuid userId);
    QCoro::Task<> loadInvestorsProgressively(QStringList candidateIds);

    // --- Filter expansion ---
    QCoro::Task<> checkAndExpandFiltersIfNeeded(QUuid userId, QStringList active, QStringList processed, WorkflowRows::OnboardingFilters profile);
    QCoro::Task<qint64> countUnprocessedFilteredInvestors(QUuid userId);
    QCoro::Task<qint64> countProcessedProfiles(QUuid userId);
    // Distinct canonical links of filtered investors without a researched profile; none on failure.
    QCoro::Task<std::optional<qint64>> countUnresearchedFilteredLinks(QUuid userId);
    QCoro::Task<> archiveFiltersAndFetchNewSet(QUuid userId, QStringList active, QStringList processed, WorkflowRows::OnboardingFilters profile);
    QCoro::Task<> expandCurrentFilters(QUuid userId, QStringList active, QStringList processed, WorkflowRows::OnboardingFilters profile);
    QCoro::Task<QStringList> getSuggestedFiltersSilently(QStringList excluded, WorkflowRows::OnboardingFilters profile);
    static QString filterSuggestionPrompt(const QStringList &excluded, const QStringList &available, const WorkflowRows::OnboardingFilters &profile);

Q_SIGNALS:
    void stateChanged();

private:
    std::optional<QUuid> currentUser() const;
    void track(const QString &actionName, int stepNumber, const QVariantMap &metadata = {}) const;
    void runningMatchingChanged();
    void takeMatchingOutcome();
    QCoro::Task<> applyFilterSet(QUuid userId, QStringList names);
    QCoro::Task<> reloadExploreList();
    BackendClient *client() const;
    // Whether a newer start-up began after the one of this generation; the expansion and the
    // processed-investor filter of a replaced start-up change nothing.
    bool isStartupReplaced(quint64 generation) const { return generation != m_startupGeneration; }
    // angel_investors under the search's filters, joined as structured clauses, ordered by id.
    BackendQuery filteredInvestorQuery(const QString &columns) const;

    QPointer<DashboardViewModel> m_dashboard;
    SearchContext m_searchContext;
    Services m_services;
    std::unique_ptr<ExploreInvestorsViewModel> m_explore;
    bool m_hasStartedMatching = false;
    qint64 m_directoryTotal = 0;
    bool m_showProfileQuestions = false;
    bool m_showsMatchingStep = false;
    // Step one appeared while a match ran: its start-up comes when the match ends.
    bool m_startUpAfterMatching = false;
    QString m_matchingNotice;
    // One run of each action at a time; a newer start-up replaces an older one.
    bool m_qualifying = false;
    bool m_selecting = false;
    bool m_validating = false;
    quint64 m_startupGeneration = 0;
    std::optional<int> m_onboardingObserver;
};
