// The investor search: the filter state and its storage, the clauses and count of the filtered
// directory, its pages, the fit-score ranking, the research results of the founder's profiles,
// the founder's and onboarding industries, and a Match over the filtered investors not yet
// matched. The search screen and the dashboard each own one.
#pragma once

#include "features/search/FilterClauseBuilder.h"
#include "features/search/SavedFilterState.h"
#include "features/search/SearchContext.h"
#include "models/AngelInvestor.h"
#include "services/failure/FailureWords.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class AsyncSemaphore;

class ExploreInvestorsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool isScoreSortActive READ isScoreSortActive NOTIFY scoreSortChanged)
    Q_PROPERTY(bool isPreparingScoreSort READ isPreparingScoreSort NOTIFY scoreSortChanged)
    Q_PROPERTY(bool isApplyingPendingFilters READ isApplyingPendingFilters NOTIFY isApplyingPendingFiltersChanged)
    Q_PROPERTY(bool hasInvestorFitScores READ hasInvestorFitScores NOTIFY hasInvestorFitScoresChanged)

public:
    enum class ScoreSortOrder { None, Ascending, Descending };
    enum class ScoreFilterMode { None, GreaterThan, LessThan };

    // One researched profile of the founder, keyed by its normalised link.
    struct ProcessedInvestorData
    {
        QString profileUrl;
        std::optional<double> finalSimilarityScore;
        std::optional<QString> shortReason;
        bool operator==(const ProcessedInvestorData &other) const = default;
    };

    static constexpr int pageSize = 100;
    static constexpr std::chrono::milliseconds categorySaveGuard{1000};
    static constexpr std::chrono::seconds researchPollInterval{5};

    explicit ExploreInvestorsViewModel(SearchContext context = SearchContext::fromAuthService(), QObject *parent = nullptr);
    ~ExploreInvestorsViewModel() override;

    static std::optional<ScoreSortOrder> scoreSortOrderFromRaw(const QString &raw);
    static QString rawValue(ScoreSortOrder order);
    static std::optional<ScoreFilterMode> scoreFilterModeFromRaw(const QString &raw);
    static QString rawValue(ScoreFilterMode mode);
    // The link form researched profiles are compared in: trimmed, schemes removed, cut to the
    // profile marker unless it (or "www." and it) leads, one trailing "/" dropped.
    static QString normalizeLinkedInURL(const QString &link);
    // True when the set holds the text in any letter case.
    static bool containsIgnoringCase(const QSet<QString> &texts, const QString &text);

    // --- State ---
    // The session, engine and research queue the model works with.
    const SearchContext &context() const { return m_context; }
    const QList<AngelInvestor> &investors() const { return m_investors; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    // The failure of the last load, as the screen shows it.
    std::optional<QString> error() const { return m_error ? std::optional<QString>(m_error->text()) : std::nullopt; }
    // The same failure, for a screen that shows it with its Retry.
    const std::optional<FailureSentence> &failure() const { return m_error; }
    qint64 totalCount() const { return m_totalCount; }
    const SavedFilterState &filters() const { return m_filters; }
    // Replaces the filter state as the popovers edit it; neither saves nor reloads.
    void setFilters(const SavedFilterState &filters);
    QString searchQuery() const { return m_filters.searchQuery; }
    // A different text counts as the user's edit (unless onboarding's first load runs) and is saved.
    void setSearchQuery(const QString &query);
    bool hasUserModifiedFilters() const { return m_filters.hasUserModifiedFilters; }
    // A filter changed by the user: flagged and saved.
    void markFiltersModifiedByUser();
    const QSet<QString> &activeFilters() const { return m_activeFilters; }
    const QSet<QString> &addedInvestors() const { return m_addedInvestors; }
    const QSet<QString> &processedInvestors() const { return m_processedInvestors; }
    const QHash<QString, ProcessedInvestorData> &processedInvestorData() const { return m_processedInvestorData; }
    const std::optional<QStringList> &pendingIndustryFilters() const { return m_pendingIndustryFilters; }
    bool isApplyingPendingFilters() const { return m_isApplyingPendingFilters; }
    bool isInitialLoadAfterOnboarding() const { return m_isInitialLoadAfterOnboarding; }
    void setIsInitialLoadAfterOnboarding(bool initial);
    bool hasInvestorFitScores() const { return m_hasInvestorFitScores; }
    qint64 currentOffset() const { return m_currentOffset; }

    bool isScoreSortActive() const { return m_isScoreSortActive; }
    bool isPreparingScoreSort() const { return m_isPreparingScoreSort; }
    ScoreSortOrder scoreSortOrder() const { return m_scoreSortOrder; }
    ScoreFilterMode scoreFilterMode() const { return m_scoreFilterMode; }
    std::optional<double> scoreFilterThreshold() const { return m_scoreFilterThreshold; }
    // The fit-score popover's choice; a fraction from 0 to 1 for the threshold.
    void setScoreSort(ScoreSortOrder order, ScoreFilterMode mode, std::optional<double> threshold);
    qint64 totalScoreFilteredCount() const { return m_totalScoreFilteredCount; }
    const std::optional<QList<QUuid>> &sortedMatchedInvestorIDs() const { return m_sortedMatchedInvestorIDs; }

    // --- Saved filters and option lists ---
    void saveFilters(bool allowSave);
    void rebuildFilters();
    void updateActiveFilters(bool allowSave);

    // --- Clauses and paging ---
    QList<BackendFilter> buildFilterClauses() const;
    QCoro::Task<> updateFilteredCount();
    void resetLoadingState();
    QCoro::Task<> loadInvestors();
    QCoro::Task<> loadMoreInvestors();
    void clearIndustryFilters();
    // Drops the loaded investors with these ids, keeping the order; the count and paging stay.
    void excludeInvestors(const QSet<QUuid> &ids);

    // --- Industries of the founder and of onboarding ---
    QCoro::Task<> fetchIndustryData();
    QCoro::Task<> syncCategoriesToBackend();
    void setPendingFilters(const QStringList &industries);
    QCoro::Task<> applyOnboardingFiltersWithValidation(QString industries);
    QCoro::Task<> saveAndValidateFilters(QUuid userId);
    QStringList selectedCategories() const;
    // The categories written, or nothing when the write failed or a waiting save took it over.
    QCoro::Task<std::optional<QStringList>> saveCategoriesToBackend(QUuid userId, QStringList categories);
    QCoro::Task<> validateFiltersAgainstBackend(QUuid userId, QStringList expected);

    // --- Fit-score sort ---
    QCoro::Task<> prepareAndLoadScoreSortedInvestors();
    QCoro::Task<> loadMoreScoreSortedInvestors();
    void clearScoreSort();
    void resetScoreSortState();

    // --- Match and shortlist ---
    // Matches the filtered investors not yet matched, at most quota of them. The run needs the
    // model only until the ids are collected; it goes on when the model is gone.
    QCoro::Task<> matchAllFilteredInvestors(int quota);
    // The ids of every filtered investor by name; nothing when the query failed.
    QCoro::Task<std::optional<QList<QUuid>>> fetchFilteredInvestorIDs();
    // The same ids in id order, read faster; for counts.
    QCoro::Task<std::optional<QList<QUuid>>> fetchFilteredInvestorIDsById();
    // Stores the shortlisted links, for the toggle and the bulk add alike.
    void setAddedInvestors(const QSet<QString> &links);

    // --- Research results and fit scores ---
    void startProcessedInvestorsTimer();
    void stopProcessedInvestorsTimer();
    QCoro::Task<> checkProcessedInvestors();
    QCoro::Task<> checkInvestorFitScores();

Q_SIGNALS:
    void investorsChanged();
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void errorChanged();
    void totalCountChanged();
    void searchQueryChanged();
    void filtersChanged();
    void activeFiltersChanged();
    void addedInvestorsChanged();
    void processedInvestorsChanged();
    void scoreSortChanged();
    void isApplyingPendingFiltersChanged();
    void hasInvestorFitScoresChanged();

private:
    void restorePendingIndustries();
    void restoreSavedFilters();
    // The stored shortlist cut back to the links still in the research queue, and written back.
    void restoreAddedInvestors();
    void storeAddedInvestors() const;
    void setIsLoading(bool loading);
    void setIsLoadingMore(bool loading);
    // Only the translator's sentences reach the screen's failure line.
    void setError(std::optional<FailureSentence> error);
    // A failed page load, as the list's error panel words it.
    static FailureText investorsNotLoaded();
    // A load or ranking asked for with nobody signed in, with how to get the list back.
    static FailureSentence signedOutText();
    void setTotalCount(qint64 count);
    void setInvestors(QList<AngelInvestor> investors);
    void setIsApplyingPendingFilters(bool applying);
    void setHasInvestorFitScores(bool has);
    void applyPendingIndustries(const QStringList &pending);
    // Selects the first group or industry of that name (any letter case); false when none.
    bool selectIndustryByName(const QString &name);
    void resetFiltersForOnboarding();
    QCoro::Task<> loadFirstOrNextPage(quint64 generation);
    QCoro::Task<> runResearchPollTick();
    // The founder's matches cut at the threshold and ordered by score, as investor ids.
    Decoded<QList<QUuid>> rankScoreRows(const QJsonArray &rows) const;
    void failScoreSort(const Failure &failure);
    void endPageLoad();
    QString userKey(const QString &key) const { return m_context.userKey(key); }

    SearchContext m_context;

    QList<AngelInvestor> m_investors;
    bool m_isLoading = true;
    bool m_isLoadingMore = false;
    std::optional<FailureSentence> m_error;
    qint64 m_totalCount = 0;
    SavedFilterState m_filters;
    QSet<QString> m_activeFilters;
    QSet<QString> m_addedInvestors;
    QSet<QString> m_processedInvestors;
    QHash<QString, ProcessedInvestorData> m_processedInvestorData;
    std::optional<QStringList> m_pendingIndustryFilters;
    bool m_isApplyingPendingFilters = false;
    bool m_isInitialLoadAfterOnboarding = false;
    bool m_hasInvestorFitScores = false;
    qint64 m_currentOffset = 0;
    // Each fresh list and each count gets a number; a result whose number is no longer the
    // latest is dropped.
    quint64 m_listGeneration = 0;
    quint64 m_countGeneration = 0;

    bool m_isScoreSortActive = false;
    bool m_isPreparingScoreSort = false;
    ScoreSortOrder m_scoreSortOrder = ScoreSortOrder::None;
    ScoreFilterMode m_scoreFilterMode = ScoreFilterMode::None;
    std::optional<double> m_scoreFilterThreshold;
    std::optional<QList<QUuid>> m_sortedMatchedInvestorIDs;
    qint64 m_totalScoreFilteredCount = 0;

    QDateTime m_lastSupabaseSaveTime;
    bool m_categorySaveWaiting = false;
    // Category writes go out one at a time, in the order they were asked for.
    AsyncSemaphore *m_categoryWrites = nullptr;
    quint64 m_latestCategorySave = 0;

    QTimer *m_processedInvestorsTimer = nullptr;
    bool m_researchCheckRunning = false;
};
