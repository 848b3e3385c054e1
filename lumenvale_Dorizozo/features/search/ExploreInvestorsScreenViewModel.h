// The investor search screen's own logic beside its search model: which form the table shows,
// what each row's cells show, the row actions (shortlist, expand, select, paging), the Match
// flow, the reactions to appearing and to the notifications of matching and onboarding, and the
// AI matches of the shown rows. The screen widget only draws it and forwards input.
#pragma once

#include "features/search/ExploreInvestorsViewModel.h"
#include "features/search/InvestorFitCache.h"
#include "features/search/InvestorRowCells.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class ExploreInvestorsScreenViewModel : public QObject
{
    Q_OBJECT
public:
    enum class TableForm { Loading, Error, Table };

    static constexpr int matchQuota = 1000;
    static constexpr int searchReloadDelayMs = 500;
    static constexpr int restartDelayMs = 2000;
    static constexpr int tourCheckDelayMs = 400;
    static constexpr int addingPulseMs = 1000;

    explicit ExploreInvestorsScreenViewModel(SearchContext context = SearchContext::fromAuthService(), QObject *parent = nullptr);
    ~ExploreInvestorsScreenViewModel() override;

    ExploreInvestorsViewModel &model() { return *m_model; }
    const ExploreInvestorsViewModel &model() const { return *m_model; }
    InvestorFitCache &fitCache() { return *m_fitCache; }

    // --- What the screen shows ---
    TableForm tableForm() const;
    bool showsEmptyState() const;
    // "100 of 2345 investors", "100 of 250 matched investors".
    QString footerText() const;
    // The placeholder footer: "Preparing score-sorted view..." or "Loading...".
    QString loadingFooterText() const;
    bool isMatchRunning() const;
    bool isMatchEnabled() const;
    // "Find Matches"; while a run counts its analyses "Matching 120 / 1,000", before "Processing...".
    QString matchCaption() const;
    // A running match that the founder has not stopped yet can be stopped.
    bool canStopMatch() const;
    // Stops the running match; the matches stored so far stay.
    void stopMatching();
    // How the last match ended, or why a press started none, in words; empty while a match runs
    // and before any ended. An end while no screen of the search flow was shown shows here once.
    QString matchNote() const { return m_matchNote; }
    // The tour's click-Match bubble holds the table still.
    bool isTableInteractive() const;

    // --- Rows ---
    int rowCount() const { return int(m_model->investors().size()); }
    InvestorRowCells cellsFor(int row) const;
    bool isRowExpanded(const QUuid &investorId) const { return m_expandedRows.contains(investorId); }
    void toggleRowExpanded(const QUuid &investorId);
    // True for a moment after the row's shortlist button was used.
    bool isAdding(const QUuid &investorId) const { return m_addingRows.contains(investorId); }
    void toggleShortlist(int row);
    void selectRow(int row);
    // Asks for the next page when the row is the last loaded one and more are there.
    bool loadMoreIfLastRow(int row);

    // --- Screen state ---
    const std::optional<AngelInvestor> &selectedInvestor() const { return m_selectedInvestor; }
    void clearSelectedInvestor();
    bool showAddBulkPopover() const { return m_showAddBulkPopover; }
    void setShowAddBulkPopover(bool show);
    bool showProfileQuestions() const { return m_showProfileQuestions; }
    void setShowProfileQuestions(bool show);
    bool showFilterRequirementWarning() const { return m_showFilterRequirementWarning; }
    void setShowFilterRequirementWarning(bool show);

    // --- Actions ---
    // A changed text reloads the list half a second later.
    void setSearchQuery(const QString &query);
    void clearSearch();
    void reload();
    // The "Categories" header's apply: the active filters first, then the reload.
    void applyCategoriesFilter();
    // One press, one run: a press while the previous press's checks run is ignored.
    QCoro::Task<> startMatching();
    QCoro::Task<bool> checkIfProfileQuestionsNeeded();
    void screenAppeared();
    void screenDisappeared();
    // The industry hand-over of "ShowExploreInvestorsView".
    void handleShowExploreInvestors(const QVariantMap &info);
    bool isProcessingNotification() const { return m_isProcessingNotification; }
    // Restart observers registered now (one while shown, none otherwise).
    int restartObserverCount() const { return m_restartObserver ? 1 : 0; }

Q_SIGNALS:
    // The form, footer, headers or Match button may read differently.
    void screenChanged();
    // The running match finished another analysis.
    void matchCountsChanged();
    void matchNoteChanged();
    // Every row must be drawn again (sets, matching started, stopped or through its cycle).
    void rowsChanged();
    // Only these rows changed.
    void rowsOfInvestorsChanged(const QSet<QUuid> &investorIds);
    // The list was replaced, or rows first..last were added at its end.
    void investorsReset();
    void investorsAppended(int first, int last);
    void rowHeightChanged(const QUuid &investorId);
    void selectedInvestorChanged();
    void showAddBulkPopoverChanged();
    void showProfileQuestionsChanged();
    void showFilterRequirementWarningChanged();

private:
    void observeModel();
    void observeEngine();
    void observeNotifications();
    void investorsChanged();
    void runningMatchingChanged();
    void animationChanged();
    void matchingStatusChanged();
    void investorProcessed(const QVariantMap &info);
    void onboardingFiltersCompleted(const QVariantMap &info);
    void scheduleTourCheck();
    void setMatchNote(const QString &note);
    // Shows how the last matching run ended, once, if no screen of the flow has shown it yet.
    void takeMatchOutcome();
    QCoro::Task<> runAppearanceLoad();
    QCoro::Task<> runHandOver(std::optional<QStringList> industries);
    QCoro::Task<> runMatch();

    SearchContext m_context;
    ExploreInvestorsViewModel *m_model;
    InvestorFitCache *m_fitCache;

    QSet<QUuid> m_expandedRows;
    QSet<QUuid> m_addingRows;
    QSet<QUuid> m_shownIds;
    QList<QUuid> m_shownOrder;
    QSet<QString> m_selectedIndustryNames;
    bool m_lastRunningMatching = false;
    // The shared animation's state the cells were last decided with; its aspect's advance shows
    // in the matching cards alone.
    std::pair<bool, bool> m_cellAnimationState{false, false};

    std::optional<AngelInvestor> m_selectedInvestor;
    bool m_showAddBulkPopover = false;
    bool m_showProfileQuestions = false;
    bool m_showFilterRequirementWarning = false;
    bool m_isMatchPressRunning = false;
    bool m_isProcessingNotification = false;
    // Shown by navigation (a minimise keeps it shown): a run's end is shown here, not kept.
    bool m_isShown = false;
    QString m_matchNote;
    std::optional<int> m_restartObserver;
};
