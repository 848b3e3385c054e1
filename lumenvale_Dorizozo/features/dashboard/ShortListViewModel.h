// The logic of step two's short list: which mode it shows (the investor table while the list is
// prepared, the research rows once research is ready, running or done) and which row each
// investor gets; the loaders of the step-two investors with their fits (500 ids a request, one
// batched match query) and of their researched profiles; and the end of a research run noticed
// from the scripts' output, after which expected profiles that never came show as unavailable.
#pragma once

#include "features/dashboard/WorkflowStep.h"
#include "models/AngelInvestor.h"
#include "models/Investor.h"
#include "models/MatchedInvestorData.h"
#include "models/SupabaseProfile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <optional>

class DashboardViewModel;

class ShortListViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int completionDelayMs = 5000;
    static constexpr int maximumPlaceholders = 20;
    static constexpr int calculatingPlaceholders = 10;
    static constexpr qsizetype idsPerRequest = 500;

    // --- Mode and rows (pure) ---
    enum class Mode { preparation, research };
    static Mode modeFor(bool isResearching, bool researchCompleted, const QString &researchStatus);

    enum class PreparationContent { readyToLoad, placeholders, rows, failed };
    struct PreparationRows
    {
        PreparationContent content = PreparationContent::readyToLoad;
        int placeholders = 0; // after the rows while loading, or alone while calculating
    };
    static PreparationRows preparationRows(Step2LoadingState state, qsizetype loadedRows, qint64 finalCount);

    enum class ResearchRowKind { researched, unavailable, nothing, placeholder };
    struct ResearchRow
    {
        ResearchRowKind kind = ResearchRowKind::placeholder;
        qsizetype researchedIndex = -1; // into the researched investors
    };
    static ResearchRow researchRowFor(const AngelInvestor &investor, const QList<Investor> &researched, bool isProcessingComplete,
                                      const QSet<QString> &missingProfiles, bool researchCompleted);
    // The same for a whole list, with the researched links canonicalised once.
    static QList<ResearchRow> researchRows(const QList<AngelInvestor> &investors, const QList<Investor> &researched,
                                           bool isProcessingComplete, const QSet<QString> &missingProfiles, bool researchCompleted);

    // An end-of-run output line arms the completion check.
    static bool isEndOfRunLine(const QString &line);

    explicit ShortListViewModel(DashboardViewModel *dashboard, QObject *parent = nullptr);
    ~ShortListViewModel() override;

    DashboardViewModel *dashboard() const;
    Mode mode() const;
    const QList<Investor> &progressiveInvestors() const { return m_progressiveInvestors; }
    const QSet<QString> &processedLinkedInUrls() const { return m_processedLinkedInUrls; }
    const QSet<QString> &processedProfileIds() const { return m_processedProfileIds; }
    const QList<AngelInvestor> &filteredLongListInvestors() const { return m_filteredLongListInvestors; }
    const QHash<QString, MatchedInvestorData> &matchedInvestorData() const { return m_matchedInvestorData; }
    qsizetype expectedProfileCount() const { return m_expectedProfileCount; }
    bool isProcessingComplete() const { return m_isProcessingComplete; }
    const QSet<QString> &missingProfilesAfterCompletion() const { return m_missingProfilesAfterCompletion; }
    bool isCompletionCheckArmed() const { return m_completionTimer.isActive(); }

    // --- Showing ---
    void appear();
    void disappear();

    // --- Loaders ---
    QCoro::Task<> loadFilteredLongListInvestors();
    QCoro::Task<> loadExistingDataImmediately();
    // The trimmed, non-empty LinkedIn links of the step-two investors.
    QCoro::Task<QSet<QString>> getExpectedLinkedInURLs();
    static std::optional<SupabaseProfile> matchExpectedProfile(const SupabaseProfile &profile, const QSet<QString> &expectedKeys);
    // One row per canonical link, in first-seen order: the first with a reason, else the first.
    static QList<SupabaseProfile> selectProfiles(const QList<SupabaseProfile> &matching);
    void loadCompleteProfilesIntoUI(qsizetype completeCount, const QList<SupabaseProfile> &selectedProfiles);
    void checkForMissingProfilesAfterCompletion();

    // --- Changes of the workflow ---
    void onResearchStateChange(bool isResearching);
    void onInvestorsToResearchChange();
    void onResearchCompletedChange(bool isCompleted);
    void onBrowserLogUpdate(const QString &line);

Q_SIGNALS:
    void changed();

private:
    void followDashboard();
    void startCompletionDetectionTimer();
    void stopCompletionDetectionTimer();
    QCoro::Task<> loadAfterResearchStart();
    QCoro::Task<> loadAfterResearchCompleted();
    QCoro::Task<> loadOnAppear();
    std::optional<QUuid> currentUser() const;

    QPointer<DashboardViewModel> m_dashboard;
    QList<Investor> m_progressiveInvestors;
    QSet<QString> m_processedLinkedInUrls;
    QSet<QString> m_processedProfileIds;
    QList<AngelInvestor> m_filteredLongListInvestors;
    QHash<QString, MatchedInvestorData> m_matchedInvestorData;
    qsizetype m_expectedProfileCount = 0;
    bool m_isProcessingComplete = false;
    QSet<QString> m_missingProfilesAfterCompletion;
    QTimer m_completionTimer;

    // The values last seen, so that a change runs its handler once.
    bool m_seenResearching = false;
    bool m_seenCompleted = false;
    QStringList m_seenInvestorsToResearch;
    // A load replaced by a newer one publishes nothing.
    quint64 m_longListGeneration = 0;
    quint64 m_profilesGeneration = 0;
};
