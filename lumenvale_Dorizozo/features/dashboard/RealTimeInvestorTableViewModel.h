// The logic of step one's live investor table: which of the dashboard search's investors show
// (thin directory rows and already researched profiles hidden), the fit of each row from one
// batched match query per loaded page (asked again once a matching run has ended), the
// researched set refreshed from the scripts' output, and the next page asked for when the last
// row comes into view, or at once while the pages loaded show no row. A load ends in rows or in
// words: placeholders stand only while a load is under way.
#pragma once

#include "features/dashboard/WorkflowContext.h"
#include "models/AngelInvestor.h"
#include "models/MatchedInvestorData.h"
#include "services/failure/FailureWords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class ExploreInvestorsViewModel;

class RealTimeInvestorTableViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int skeletonRowCount = 5;
    static constexpr qint64 scrollDebounceMs = 1000;

    RealTimeInvestorTableViewModel(ExploreInvestorsViewModel *explore, WorkflowContext context, QObject *parent = nullptr);
    ~RealTimeInvestorTableViewModel() override;

    // --- Rules ---
    // False for none, a blank text, or "-", "N/A", "null", "nil", "undefined" once trimmed.
    static bool isValidField(const std::optional<QString> &value);
    // A role or description, a location and a location group; and no researched profile.
    static bool shouldShowInvestor(const AngelInvestor &investor, const QSet<QString> &processedLinks);
    // The visible investors of a loaded list, in its order.
    static QList<AngelInvestor> filteredInvestors(const QList<AngelInvestor> &investors, const QSet<QString> &processedLinks);
    // What visibility needs of one investor, worked out once when its row arrives: whether its
    // fields are complete enough, and the canonical key of its link (none without a link).
    struct RowVisibility
    {
        bool hasFields = false;
        std::optional<QString> linkKey;
    };
    static RowVisibility rowVisibility(const AngelInvestor &investor);
    static bool isShown(const RowVisibility &row, const QSet<QString> &processedLinks);
    // filteredInvestors over rows whose visibility is already worked out (same order and length).
    static QList<AngelInvestor> visibleInvestors(const QList<AngelInvestor> &investors, const QList<RowVisibility> &rows,
                                                 const QSet<QString> &processedLinks);
    // The output lines that tell a profile was saved.
    static bool isProfileSavedLine(const QString &line);

    // --- State ---
    const QList<AngelInvestor> &visibleInvestors() const { return m_visible; }
    // Five placeholders while no row shows and a load is under way (the first one included).
    bool showsSkeletons() const;
    // Why no row shows once the loads have ended, in words; empty while rows show or a load goes on.
    QString emptyText() const;
    // Why no row shows when the directory's load failed; nothing otherwise.
    std::optional<FailureSentence> loadFailure() const;
    std::optional<MatchedInvestorData> matchFor(const AngelInvestor &investor) const;
    const QHash<QString, MatchedInvestorData> &matches() const { return m_matches; }
    const QSet<QString> &processedLinkedInUrls() const { return m_processedLinks; }
    bool isRunningMatching() const;

    // --- Actions ---
    // The first showing: the researched set, then the first page when none is loaded.
    QCoro::Task<> loadInitialData();
    QCoro::Task<> loadProcessedProfiles();
    // A row came into view; the last visible row asks for the next page (1 s apart at least).
    void rowAppeared(int visibleIndex);
    // Opens the investor's LinkedIn page (http or https only).
    static bool openLinkedInProfile(const AngelInvestor &investor);

Q_SIGNALS:
    void rowsChanged();
    void matchesChanged();

private:
    void observeNotifications();
    void recomputeVisible();
    // The pages loaded show no row and more are there: the next ones are asked for at once.
    void loadPagesWhileNoRowShows();
    void endInitialLoad();
    // A matching run ended: the fits of every loaded investor are read again.
    void reloadMatchesAfterMatching();
    void loadMatchesOfNewInvestors();
    QCoro::Task<> loadMatches(QStringList investorIds);
    QCoro::Task<> loadPagesUntilRowsShow();
    bool canLoadMore() const;

    QPointer<ExploreInvestorsViewModel> m_explore;
    WorkflowContext m_context;
    QHash<QString, MatchedInvestorData> m_matches;
    QSet<QString> m_requestedMatchIds;
    QSet<QString> m_processedLinks;
    QList<AngelInvestor> m_visible;
    QList<RowVisibility> m_rowVisibility; // one per loaded investor
    QUuid m_firstInvestorId;
    QDateTime m_lastInfiniteScrollTrigger;
    quint64 m_processedGeneration = 0;
    bool m_pagingRunning = false;
    bool m_initialLoadDone = false;
};
