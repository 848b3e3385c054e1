/*
 * Stands between the explore view model, which loads directory pages, and the table that shows
 * them. When the loaded list changes, the visible rows are worked out again and fits are requested
 * for investors not asked about yet. Researched links and fits arrive through coroutines, which
 * check after waiting that this object still exists before they touch its members. Views read the
 * state through the getters after rowsChanged or matchesChanged. Paging by itself begins only once
 * loadInitialData has finished, so that pages are judged against the researched links.
 */
#include "features/dashboard/RealTimeInvestorTableViewModel.h"

#include "features/dashboard/StepMatches.h"
#include "features/dashboard/WorkflowRows.h"
#include "features/search/ExploreInvestorsViewModel.h"
#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/backend/BackendQuery.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "ui/WebLinks.h"

#include <QJsonArray>

namespace {

// Compared exactly and with case after trimming: "N/A" counts as blank, "n/a" does not.
const QStringList blankFieldWords = {QStringLiteral("-"), QStringLiteral("N/A"), QStringLiteral("null"), QStringLiteral("nil"),
                                     QStringLiteral("undefined")};

} // namespace

RealTimeInvestorTableViewModel::RealTimeInvestorTableViewModel(ExploreInvestorsViewModel *explore, WorkflowContext context, QObject *parent)
    : QObject(parent)
    , m_explore(explore)
    , m_context(std::move(context))
{
    connect(explore, &ExploreInvestorsViewModel::investorsChanged, this, [this] {
        recomputeVisible();
        loadMatchesOfNewInvestors();
    });
    // showsSkeletons, emptyText and loadFailure depend on the loading flag, so listeners must read
    // them again even when the list is unchanged. The end of a load is also a moment when the next
    // page may be needed.
    connect(explore, &ExploreInvestorsViewModel::isLoadingChanged, this, [this] {
        Q_EMIT rowsChanged();
        loadPagesWhileNoRowShows();
    });
    connect(explore, &ExploreInvestorsViewModel::isLoadingMoreChanged, this, &RealTimeInvestorTableViewModel::rowsChanged);
    if (LLMMatchingService *engine = explore->context().engine) {
        connect(engine, &LLMMatchingService::isRunningMatchingChanged, this, &RealTimeInvestorTableViewModel::matchesChanged);
        // Acts only on the end of a run; its start needs no new query, just the matchesChanged
        // sent by the connection above.
        connect(engine, &LLMMatchingService::isRunningMatchingChanged, this, [this, engine] {
            if (!engine->isRunningMatching())
                reloadMatchesAfterMatching();
        });
    }
    observeNotifications();
    // The explore view model may hold investors from before these connections, and no signal will
    // come for those.
    recomputeVisible();
    loadMatchesOfNewInvestors();
}

RealTimeInvestorTableViewModel::~RealTimeInvestorTableViewModel() = default;

bool RealTimeInvestorTableViewModel::isValidField(const std::optional<QString> &value)
{
    if (!value)
        return false;
    const QString trimmed = value->trimmed();
    return !trimmed.isEmpty() && !blankFieldWords.contains(trimmed);
}

// The link is put into canonical form only when the fields are complete, since isShown hides the
// other rows whatever their link.
RealTimeInvestorTableViewModel::RowVisibility RealTimeInvestorTableViewModel::rowVisibility(const AngelInvestor &investor)
{
    RowVisibility row;
    row.hasFields = (isValidField(investor.primary_job_title) || isValidField(investor.description)) && isValidField(investor.location_identifiers)
        && isValidField(investor.location_group_identifiers);
    if (row.hasFields && investor.linkedin && !investor.linkedin->isEmpty())
        row.linkKey = canonicalLinkedInURL(*investor.linkedin);
    return row;
}

// An investor without a link cannot be compared with the researched profiles, so its fields alone
// decide.
bool RealTimeInvestorTableViewModel::isShown(const RowVisibility &row, const QSet<QString> &processedLinks)
{
    return row.hasFields && (!row.linkKey || !processedLinks.contains(*row.linkKey));
}

bool RealTimeInvestorTableViewModel::shouldShowInvestor(const AngelInvestor &investor, const QSet<QString> &processedLinks)
{
    return isShown(rowVisibility(investor), processedLinks);
}

// Stops at the shorter of the two lists, so an investor whose visibility is not worked out yet is
// left out.
QList<AngelInvestor> RealTimeInvestorTableViewModel::visibleInvestors(const QList<AngelInvestor> &investors, const QList<RowVisibility> &rows,
                                                                      const QSet<QString> &processedLinks)
{
    QList<AngelInvestor> shown;
    shown.reserve(investors.size());
    for (qsizetype index = 0; index < investors.size() && index < rows.size(); ++index) {
        if (isShown(rows[index], processedLinks))
            shown.append(investors[index]);
    }
    return shown;
}

QList<AngelInvestor> RealTimeInvestorTableViewModel::filteredInvestors(const QList<AngelInvestor> &investors, const QSet<QString> &processedLinks)
{
    QList<AngelInvestor> shown;
    shown.reserve(investors.size());
    for (const AngelInvestor &investor : investors) {
        if (shouldShowInvestor(investor, processedLinks))
            shown.append(investor);
    }
    return shown;
}

// Any one of the three texts is enough, anywhere in the line, with matching case.
bool RealTimeInvestorTableViewModel::isProfileSavedLine(const QString &line)
{
    return line.contains(QLatin1String("Successfully saved profile to Supabase")) || line.contains(QLatin1String("PROGRESS:COMPLETE"))
        || line.contains(QLatin1String("Processing completed"));
}

// The two flags of this class cover times when the explore view model is not loading: before the
// first load has ended, while the researched profiles are read, and between two pages of one
// paging run.
bool RealTimeInvestorTableViewModel::showsSkeletons() const
{
    if (!m_explore || !m_visible.isEmpty())
        return false;
    return !m_initialLoadDone || m_explore->isLoading() || m_explore->isLoadingMore() || m_pagingRunning;
}

QString RealTimeInvestorTableViewModel::emptyText() const
{
    if (!m_explore || !m_visible.isEmpty() || showsSkeletons())
        return {};
    // A failed load is said by loadFailure(), with its Retry.
    if (m_explore->failure())
        return {};
    // Tells an empty directory result from one whose investors were all hidden: nothing loaded
    // with a total of 0 gets the first sentence, 50 loaded and none visible gets the second.
    if (m_explore->investors().isEmpty() && m_explore->totalCount() == 0)
        return QStringLiteral("No investor in the directory is under the current filters.");
    return QStringLiteral("No investor is left to show here: every one under the current filters is researched already or has "
                          "too little in the directory to show.");
}

std::optional<FailureSentence> RealTimeInvestorTableViewModel::loadFailure() const
{
    if (!m_explore || !m_visible.isEmpty() || showsSkeletons())
        return std::nullopt;
    return m_explore->failure();
}

// Looks up the id as upper-case text, the same form loadMatchesOfNewInvestors asks with; another
// form would find nothing.
std::optional<MatchedInvestorData> RealTimeInvestorTableViewModel::matchFor(const AngelInvestor &investor) const
{
    const auto found = m_matches.constFind(UuidText::upper(investor.id));
    if (found == m_matches.cend())
        return std::nullopt;
    return *found;
}

bool RealTimeInvestorTableViewModel::isRunningMatching() const
{
    return m_explore && m_explore->context().engine && m_explore->context().engine->isRunningMatching();
}

void RealTimeInvestorTableViewModel::observeNotifications()
{
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(QStringLiteral("InvestorProcessed"), this, [this](const QVariantMap &info) {
        // Goes straight to loadMatches, past m_requestedMatchIds, because this investor was
        // probably asked about before and its fit has to be read again. An id that is not a string
        // is ignored.
        const QVariant id = info.value(QStringLiteral("investorId"));
        if (id.typeId() != QMetaType::QString)
            return;
        loadMatches({id.toString()});
    });
    center.observe(QStringLiteral("BrowserLogUpdate"), this, [this](const QVariantMap &info) {
        const QVariant line = info.value(QStringLiteral("log"));
        if (line.typeId() != QMetaType::QString || !isProfileSavedLine(line.toString()))
            return;
        printConsoleLine(QStringLiteral("🔄 [STEP1_FILTER] New profile completed, refreshing filter..."));
        loadProcessedProfiles();
    });
}

void RealTimeInvestorTableViewModel::recomputeVisible()
{
    if (!m_explore)
        return;
    // Pages append to the list; a new load replaces it, and its rows are worked out afresh.
    const QList<AngelInvestor> &investors = m_explore->investors();
    const QUuid firstId = investors.isEmpty() ? QUuid() : investors.constFirst().id;
    if (investors.size() < m_rowVisibility.size() || firstId != m_firstInvestorId)
        m_rowVisibility.clear();
    m_firstInvestorId = firstId;
    // Works out only rows that have no entry yet: with 50 entries and 100 investors, just indexes
    // 50 to 99. Entry and investor share an index, which visibleInvestors relies on.
    for (qsizetype index = m_rowVisibility.size(); index < investors.size(); ++index)
        m_rowVisibility.append(rowVisibility(investors[index]));
    // The researched links are applied here each time and are not part of the stored entries, so a
    // changed set needs no entry worked out again.
    m_visible = visibleInvestors(investors, m_rowVisibility, m_processedLinks);
    Q_EMIT rowsChanged();
    loadPagesWhileNoRowShows();
}

void RealTimeInvestorTableViewModel::loadPagesWhileNoRowShows()
{
    // Before the initial load has ended the researched links may be unknown, so an empty table is
    // no reason to page yet. The paging check keeps a change reported by a running loop from
    // starting another.
    if (!m_initialLoadDone || !m_visible.isEmpty() || !canLoadMore() || m_pagingRunning)
        return;
    printConsoleLine(QStringLiteral("🔄 [DASHBOARD_TABLE] No loaded investor shows - loading the next page"));
    loadPagesUntilRowsShow();
}

// Forgetting the requested ids makes the next call ask for each loaded investor in one query. The
// fits already held stay on show until new ones replace them.
void RealTimeInvestorTableViewModel::reloadMatchesAfterMatching()
{
    // The run may have matched investors whose fit was read before it: all are read again.
    m_requestedMatchIds.clear();
    loadMatchesOfNewInvestors();
}

void RealTimeInvestorTableViewModel::loadMatchesOfNewInvestors()
{
    if (!m_explore)
        return;
    QStringList ids;
    for (const AngelInvestor &investor : m_explore->investors()) {
        const QString key = UuidText::upper(investor.id);
        if (!m_requestedMatchIds.contains(key)) {
            // Marked when asked for, not when answered, so a list change during the query does not
            // ask for the same investor twice.
            m_requestedMatchIds.insert(key);
            ids.append(key);
        }
    }
    if (!ids.isEmpty())
        loadMatches(ids);
}

// Takes the ids by value because the coroutine goes on after its caller has returned, when a
// reference to the caller's list would dangle.
QCoro::Task<> RealTimeInvestorTableViewModel::loadMatches(QStringList investorIds)
{
    const std::optional<QUuid> user = m_context.currentUserId ? m_context.currentUserId() : std::nullopt;
    if (!user || !m_context.client)
        co_return;
    QPointer<RealTimeInvestorTableViewModel> self(this);
    const auto fits = co_await StepMatches::loadMatches(m_context.client, *user, investorIds);
    if (!self)
        co_return;
    if (!fits) {
        printConsoleLine(QStringLiteral("❌ Error loading match data for investors %1: %2").arg(investorIds.join(QStringLiteral(", ")), fits.error().description()));
        co_return;
    }
    if (fits.value().isEmpty())
        co_return;
    // Merges the answer: a fit for a known investor replaces the old one, and fits of investors
    // not in this answer are kept.
    for (auto it = fits.value().cbegin(); it != fits.value().cend(); ++it)
        m_matches.insert(it.key(), it.value());
    Q_EMIT matchesChanged();
}

// Reads the user's profiles that are not archived and rebuilds the set of researched links from
// the complete ones. Without a user or client, or after a failed read, the previous set stays in
// use.
QCoro::Task<> RealTimeInvestorTableViewModel::loadProcessedProfiles()
{
    const std::optional<QUuid> user = m_context.currentUserId ? m_context.currentUserId() : std::nullopt;
    if (!user || !m_context.client) {
        printConsoleLine(QStringLiteral("❌ [STEP1_FILTER] No user ID available for loading processed profiles"));
        co_return;
    }
    printConsoleLine(QStringLiteral("🔍 [STEP1_FILTER] Loading processed LinkedIn profiles..."));
    // A load started later replaces this one.
    const quint64 generation = ++m_processedGeneration;
    QPointer<RealTimeInvestorTableViewModel> self(this);
    BackendQuery query(m_context.client, QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("profile_url, short_reason, name"))
        .eq(QStringLiteral("user_id"), *user)
        .eq(QStringLiteral("archived"), false)
        .order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    // If load 1 is still waiting when load 2 starts, the counter stands at 2 and the answer to
    // load 1 is dropped, whichever arrives first. Without this an older answer could overwrite a
    // newer one.
    if (!self || generation != m_processedGeneration)
        co_return;
    if (!rows) {
        printConsoleLine(QStringLiteral("❌ [STEP1_FILTER] Error loading processed profiles: %1").arg(rows.error().description()));
        co_return;
    }
    const auto profiles = decodeRowArray<WorkflowRows::ProfileCheck>(rows.value(), &WorkflowRows::ProfileCheck::fromJson);
    if (!profiles) {
        printConsoleLine(QStringLiteral("❌ [STEP1_FILTER] Error loading processed profiles: %1").arg(profiles.error().description()));
        co_return;
    }
    printConsoleLine(QStringLiteral("📊 [STEP1_FILTER] Found %1 total profiles in database").arg(profiles.value().size()));
    QSet<QString> links;
    for (const WorkflowRows::ProfileCheck &profile : profiles.value()) {
        // Uses the same canonical form as rowVisibility; isShown can only find a link if both
        // sides are written alike.
        if (profile.isComplete())
            links.insert(canonicalLinkedInURL(profile.profile_url));
    }
    // Replaces the set instead of adding to it, so the investor of a profile archived since the
    // last read can show again.
    m_processedLinks = links;
    printConsoleLine(QStringLiteral("📋 [STEP1_FILTER] Loaded %1 processed URLs for filtering").arg(links.size()));
    recomputeVisible();
}

// Runs on the first showing and again on Retry. The researched links are awaited first so that the
// first page is filtered as it arrives, instead of showing rows that vanish a moment later.
QCoro::Task<> RealTimeInvestorTableViewModel::loadInitialData()
{
    QPointer<RealTimeInvestorTableViewModel> self(this);
    co_await loadProcessedProfiles();
    if (!self || !m_explore)
        co_return;
    QPointer<ExploreInvestorsViewModel> explore = m_explore;
    // Investors already loaded, or a load already under way, are used as they are; a second load
    // is not started. The initial load still has to be ended here, or the placeholders would stay
    // while no row shows.
    if (!explore->investors().isEmpty() || explore->isLoading()) {
        printConsoleLine(QStringLiteral("🔄 [DASHBOARD_TABLE] Skipping onAppear load - investors already loaded (%1 investors)")
                             .arg(explore->investors().size()));
        endInitialLoad();
        co_return;
    }
    printConsoleLine(QStringLiteral("🔄 [DASHBOARD_TABLE] Loading investors from onAppear (no initial filters applied)"));
    explore->resetScoreSortState();
    co_await explore->loadInvestors();
    // Either object may be deleted during the wait, so both are checked before the next call.
    if (!self || !explore)
        co_return;
    co_await explore->updateFilteredCount();
    if (self)
        endInitialLoad();
}

// The flag is set before the signal because listeners call showsSkeletons at once, and before the
// paging call because that returns while the flag is false.
void RealTimeInvestorTableViewModel::endInitialLoad()
{
    m_initialLoadDone = true;
    Q_EMIT rowsChanged();
    loadPagesWhileNoRowShows();
}

bool RealTimeInvestorTableViewModel::canLoadMore() const
{
    // The pages read so far, not the rows kept of them: the step takes researched investors out.
    return m_explore && m_explore->currentOffset() < m_explore->totalCount() && !m_explore->isLoadingMore() && !m_explore->isLoading();
}

void RealTimeInvestorTableViewModel::rowAppeared(int visibleIndex)
{
    // Only the last visible row counts, so a position reported for an older, shorter list is
    // ignored.
    if (visibleIndex != m_visible.size() - 1 || !canLoadMore())
        return;
    const QDateTime now = Clock::now();
    // After a trigger at 0 ms, calls at 800 ms and at exactly 1000 ms are dropped and one at 1001
    // ms passes. A dropped call does not move the time on. Paging started by
    // loadPagesWhileNoRowShows does not pass through this limit.
    if (m_lastInfiniteScrollTrigger.isValid() && m_lastInfiniteScrollTrigger.msecsTo(now) <= scrollDebounceMs) {
        printConsoleLine(QStringLiteral("🚫 Infinite scroll debounced - too soon since last trigger"));
        return;
    }
    m_lastInfiniteScrollTrigger = now;
    printConsoleLine(QStringLiteral("🔄 Loading more investors for infinite scroll..."));
    loadPagesUntilRowsShow();
}

QCoro::Task<> RealTimeInvestorTableViewModel::loadPagesUntilRowsShow()
{
    if (m_pagingRunning)
        co_return;
    // Set before the first wait, so a call made while this one waits returns at once. Each way out
    // of the loop has to reach the reset below, except when the object itself is gone.
    m_pagingRunning = true;
    Q_EMIT rowsChanged();
    QPointer<RealTimeInvestorTableViewModel> self(this);
    // A page whose investors are all hidden shows no new last row; ask for the next one.
    const qsizetype shownBefore = m_visible.size();
    // With 12 rows visible, a page that leaves 12 leads to another, and one that brings 15 ends
    // the loop. It also ends when the offset did not grow, as when a page could not be read;
    // otherwise it could ask for the same page forever.
    while (m_explore) {
        const qint64 readBefore = m_explore->currentOffset();
        QPointer<ExploreInvestorsViewModel> explore = m_explore;
        co_await explore->loadMoreInvestors();
        if (!self)
            co_return;
        if (!m_explore || m_visible.size() > shownBefore || m_explore->currentOffset() <= readBefore || !canLoadMore())
            break;
    }
    // Cleared before the signal, so that a listener asking showsSkeletons or emptyText gets the
    // state after paging.
    m_pagingRunning = false;
    Q_EMIT rowsChanged();
}

// Returns false when the investor has no link, when linkFor makes no address of it, or when
// opening it fails.
bool RealTimeInvestorTableViewModel::openLinkedInProfile(const AngelInvestor &investor)
{
    if (!investor.linkedin)
        return false;
    const std::optional<QUrl> url = WebLinks::linkFor(*investor.linkedin);
    return url && WebLinks::open(*url);
}
