// The directory's pages under the filters: a fresh list, the next page, the count, and the
// industries handed over from onboarding or the founder's profile on the way.
#include "features/search/ExploreInvestorsViewModel.h"

#include "models/IndustryTable.h"
#include "platform/Defaults.h"
#include "services/infra/ConsoleLine.h"

// Lowers the flags only. The generations stay as they are, so a page still in flight is accepted
// when it lands.
void ExploreInvestorsViewModel::resetLoadingState()
{
    setIsLoading(false);
    setIsLoadingMore(false);
    setIsApplyingPendingFilters(false);
}

QCoro::Task<> ExploreInvestorsViewModel::updateFilteredCount()
{
    if (m_isScoreSortActive) {
        setTotalCount(m_totalScoreFilteredCount);
        co_return;
    }
    // Numbers the count requests, so that a slow older answer finds a higher number and is
    // dropped. The first page of a list draws from the same counter.
    const quint64 generation = ++m_countGeneration;
    BackendQuery query(m_context.session.client, QStringLiteral("angel_investors"));
    // One row is enough, since the total comes with the response and is not counted from its rows.
    query.select(QStringLiteral("id")).exactCount().limit(1);
    FilterClauseBuilder::apply(query, buildFilterClauses());
    QPointer<ExploreInvestorsViewModel> self = this;
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self || generation != m_countGeneration)
        co_return;
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("❌ Error updating filtered count: ") + response.error().description());
        co_return;
    }
    if (!response.value().count) {
        printConsoleLine(QStringLiteral("⚠️ Filtered count missing from the response"));
        co_return;
    }
    setTotalCount(*response.value().count);
}

// Loads the list in up to two passes: one under the current filters, and a second only when
// pending industries had to be ticked after the first. Each wait is followed by a generation
// check, so an overtaken load stops at its next step.
QCoro::Task<> ExploreInvestorsViewModel::loadInvestors()
{
    if (m_isScoreSortActive) {
        co_await prepareAndLoadScoreSortedInvestors();
        co_return;
    }
    // A newer load replaces any load still waiting for its page, the next page's included: the
    // newest filters win and the page in flight is dropped when it lands.
    const quint64 generation = ++m_listGeneration;
    QPointer<ExploreInvestorsViewModel> self = this;
    setIsLoading(true);
    // Lowered so that loadFirstOrNextPage does not take the abandoned next page for one still
    // running and return without loading.
    setIsLoadingMore(false);
    setError(std::nullopt);

    const std::optional<QUuid> user = co_await m_context.session.signedInUser();
    // Leaves the flags alone when overtaken: they belong to the newer load now.
    if (!self || generation != m_listGeneration)
        co_return;
    if (!user) {
        setError(signedOutText());
        setIsLoading(false);
        setIsApplyingPendingFilters(false);
        co_return;
    }

    if (!m_pendingIndustryFilters && !m_filters.hasUserModifiedFilters) {
        co_await fetchIndustryData();
        if (!self || generation != m_listGeneration)
            co_return;
    }

    // On the first load after onboarding, rows already present are kept and the load below adds
    // the next page to them. In other cases the list starts again from offset 0.
    if (m_isInitialLoadAfterOnboarding && !m_filters.hasUserModifiedFilters) {
        if (m_investors.isEmpty())
            m_currentOffset = 0;
    } else {
        m_currentOffset = 0;
        setInvestors({});
    }

    // Noted before the load, since the list may hold rows afterwards. A fresh list that failed or
    // came back empty has rebuilt nothing, so the rebuild is then done below.
    const bool freshList = m_investors.isEmpty();
    co_await loadFirstOrNextPage(generation);
    if (!self || generation != m_listGeneration)
        co_return;
    // The first page of a fresh list rebuilt the filter choices from its rows and saved them:
    // done again here they would only hold the window once more.
    const bool filtersRebuilt = freshList && !m_investors.isEmpty();
    if (!filtersRebuilt)
        rebuildFilters();

    if (!m_pendingIndustryFilters || m_pendingIndustryFilters->isEmpty()) {
        if (!filtersRebuilt)
            updateActiveFilters(true);
        setIsApplyingPendingFilters(false);
        setIsLoading(false);
        co_return;
    }

    applyPendingIndustries(*m_pendingIndustryFilters);
    m_pendingIndustryFilters.reset();
    // Applied once: the next model must not select them again.
    if (const QString key = userKey(QStringLiteral("PendingIndustryFilters")); !key.isEmpty())
        Defaults::standard().remove(key);
    updateActiveFilters(true);
    // The rows so far were fetched without the pending industries. Emptying the list makes the
    // next call a first page again, with a new count.
    setInvestors({});
    m_currentOffset = 0;
    co_await loadFirstOrNextPage(generation);
    if (!self || generation != m_listGeneration)
        co_return;
    setIsApplyingPendingFilters(false);
    updateActiveFilters(true);
    setIsLoading(false);
}

// Uses the current generation without raising it: asking for the next page never cancels a load,
// while a new load drops this page.
QCoro::Task<> ExploreInvestorsViewModel::loadMoreInvestors()
{
    return loadFirstOrNextPage(m_listGeneration);
}

QCoro::Task<> ExploreInvestorsViewModel::loadFirstOrNextPage(quint64 generation)
{
    if (m_isScoreSortActive) {
        co_await loadMoreScoreSortedInvestors();
        co_return;
    }
    const bool firstPage = m_investors.isEmpty();
    // The total decides only for a next page; with an empty list it may still belong to earlier
    // filters. At 40 rows of 40 the loading flags are lowered, whereas a call that meets a page
    // still loading leaves them to that page.
    if (m_isLoadingMore || (!firstPage && m_investors.size() >= m_totalCount)) {
        if (m_totalCount > 0 && m_investors.size() >= m_totalCount) {
            setIsLoading(false);
            setIsLoadingMore(false);
        }
        co_return;
    }
    if (firstPage)
        setIsLoading(true);
    else
        setIsLoadingMore(true);
    setError(std::nullopt);

    BackendQuery query(m_context.session.client, QStringLiteral("angel_investors"));
    query.select(AngelInvestor::selectColumns);
    FilterClauseBuilder::apply(query, buildFilterClauses());
    // Name, then id: equal names keep one order, so no row is repeated or skipped at a page edge.
    query.order(QStringLiteral("name"), true, TableRequest::Nulls::Last).order(QStringLiteral("id"));
    // Both ends are included: for a page size of 20 and an offset of 40 this asks for rows 40 to
    // 59.
    query.range(m_currentOffset, m_currentOffset + pageSize - 1);
    // The first page brings the count of the whole list with it.
    std::optional<quint64> countGeneration;
    if (firstPage) {
        query.exactCount();
        countGeneration = ++m_countGeneration;
    }

    QPointer<ExploreInvestorsViewModel> self = this;
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self || generation != m_listGeneration)
        co_return;

    if (!response.ok()) {
        printConsoleLine(QStringLiteral("❌ [EXPLORE INVESTORS] Error loading investors: ") + response.error().description());
        setError(FailureWords::say(investorsNotLoaded(), Failure::fromBackend(response.error())));
        endPageLoad();
        co_return;
    }
    // The rows can be current when their count is not: a count started after this request has
    // raised the number, and its answer is the one to keep.
    if (countGeneration && *countGeneration == m_countGeneration && response.value().count)
        setTotalCount(*response.value().count);
    Decoded<QList<AngelInvestor>> page = AngelInvestor::listFromBody(response.value().body);
    if (!page) {
        printConsoleLine(QStringLiteral("❌ [EXPLORE INVESTORS] Error decoding investors: ") + page.error().description());
        setError(FailureWords::say(investorsNotLoaded(), Failure::because(Failure::Cause::AnswerUnreadable, page.error().description())));
        endPageLoad();
        co_return;
    }
    const QList<AngelInvestor> rows = std::move(page).value();
    // Moves on by the rows received and not by pageSize, so a short page leaves no gap before the
    // next one.
    m_currentOffset += rows.size();
    setInvestors(m_investors + rows);
    endPageLoad();
    printConsoleLine(QStringLiteral("✅ [EXPLORE INVESTORS] Loaded %1 investors (%2 of %3)")
                         .arg(rows.size())
                         .arg(m_investors.size())
                         .arg(m_totalCount));
    if (firstPage && !rows.isEmpty()) {
        rebuildFilters();
        updateActiveFilters(true);
    }
}

// The common end of a page that loaded and of one that failed. Either way the first load after
// onboarding is over, and the next loadInvestors starts the list again.
void ExploreInvestorsViewModel::endPageLoad()
{
    setIsLoading(false);
    setIsLoadingMore(false);
    m_isInitialLoadAfterOnboarding = false;
}

void ExploreInvestorsViewModel::clearIndustryFilters()
{
    HierarchicalFilter::clearSelection(m_filters.industryFilters);
    Q_EMIT filtersChanged();
}

// Takes rows out of the loaded list only. The offset goes on counting fetched rows: with 50 loaded
// and 3 removed, the next page still starts at 50.
void ExploreInvestorsViewModel::excludeInvestors(const QSet<QUuid> &ids)
{
    QList<AngelInvestor> kept;
    for (const AngelInvestor &investor : std::as_const(m_investors)) {
        if (!ids.contains(investor.id))
            kept.append(investor);
    }
    setInvestors(std::move(kept));
}

// Unticks the pending industries under every group first, then ticks each at its first place only,
// so one listed under two groups ends up ticked once. Only industries are matched here, not group
// names, and the other ticks stay.
void ExploreInvestorsViewModel::applyPendingIndustries(const QStringList &pending)
{
    setIsApplyingPendingFilters(true);
    QSet<QString> lowered;
    for (const QString &name : pending)
        lowered.insert(name.toLower());
    for (HierarchicalFilter &group : m_filters.industryFilters)
        if (group.children)
            for (HierarchicalFilter &industry : *group.children)
                if (lowered.contains(industry.name.toLower()))
                    industry.isSelected = false;
    for (const QString &name : pending) {
        const QString wanted = IndustryTable::trimmedName(name).toLower();
        bool found = false;
        for (HierarchicalFilter &group : m_filters.industryFilters) {
            if (!group.children)
                continue;
            for (HierarchicalFilter &industry : *group.children) {
                if (industry.name.toLower() == wanted) {
                    industry.isSelected = true;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    Q_EMIT filtersChanged();
}
