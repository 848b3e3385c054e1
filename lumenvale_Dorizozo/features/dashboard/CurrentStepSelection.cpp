// CurrentStepViewModel: the step-two candidate selection (unresearched high-score matches under
// the current filters, best first) and the batched loading of their directory rows.
#include "features/dashboard/CurrentStepViewModel.h"

#include "features/dashboard/WorkflowLists.h"
#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/LinkedInLinkNormalizers.h"

#include <QHash>

// Narrows the investors in stages: ids under the current filters, the user's matches among them
// with a high enough score, then those with a link and no research yet. The rows of the remaining
// ids are loaded in batches. Nothing starts without a user or a dashboard, or while m_selecting
// shows a selection under way. After each await the guarded pointers are tested before members are
// used, since the view model or dashboard may be gone by then.
QCoro::Task<> CurrentStepViewModel::performSmartInvestorSelection()
{
    QPointer<CurrentStepViewModel> self(this);
    const std::optional<QUuid> user = currentUser();
    if (!user || !m_dashboard || m_selecting)
        co_return;
    m_selecting = true;
    printConsoleLine(QStringLiteral("🎯 [SMART_SELECTION] Starting smart investor selection for Step 2..."));
    // A stop request left from an earlier run would end loadInvestorsProgressively at its first
    // batch, before any row is shown.
    m_dashboard->setShouldStopBackgroundLoading(false);
    m_dashboard->setStep2InvestorsToResearch({});
    m_dashboard->startNewSelection();
    m_dashboard->setStep2LoadingState(Step2LoadingState::Calculating);

    // Both reads run at once; the ids are awaited first. A read that failed fails the list: an
    // empty one would say there is nobody to research.
    std::optional<Failure> failure;
    QCoro::Task<QStringList> idsRead = getAllFilteredInvestorIds(&failure);
    QCoro::Task<QList<WorkflowRows::MatchedInvestor>> matchesRead = getExistingMatches(*user, &failure);
    // Both reads hold a pointer to failure, which lives in this coroutine's frame, so both are
    // awaited before any early return.
    const QStringList filtered = co_await std::move(idsRead);
    const QList<WorkflowRows::MatchedInvestor> matches = co_await std::move(matchesRead);
    if (!self || !m_dashboard)
        co_return;
    if (failure) {
        failSelection(*failure);
        co_return;
    }
    // An empty filter result ends the selection normally rather than as a failure. The flag must
    // be cleared on this exit too, or later calls would return at the guard above.
    if (filtered.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ [SMART_SELECTION] No investors available for selection"));
        m_dashboard->setStep2LoadingState(Step2LoadingState::Completed);
        m_selecting = false;
        co_return;
    }
    const QList<WorkflowRows::MatchedInvestor> relevant = WorkflowLists::relevantMatches(matches, WorkflowLists::idKeys(filtered), highScoreThreshold);
    printConsoleLine(QStringLiteral("🎯 [SMART_SELECTION] Step 3: Found %1 relevant investors with scores ≥50%").arg(relevant.size()));
    QStringList relevantIds;
    for (const auto &match : relevant)
        relevantIds.append(match.investor_id);
    const ResearchState state = co_await getResearchState(*user, relevantIds, &failure);
    if (!self || !m_dashboard)
        co_return;
    if (failure) {
        failSelection(*failure);
        co_return;
    }
    // Only investors with a LinkedIn link can be researched.
    QList<WorkflowRows::MatchedInvestor> candidates = WorkflowLists::researchableMatches(relevant, state.linked, state.processed);
    // The sorted order decides which ids go into the first batch, so the best matches are loaded
    // first.
    WorkflowLists::sortMatchesByScoreThenId(candidates);
    printConsoleLine(QStringLiteral("🎯 [SMART_SELECTION] Step 5: Final result - %1 unprocessed investors with scores ≥50%").arg(candidates.size()));
    if (candidates.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ [SMART_SELECTION] No unprocessed investors found with ≥50% score"));
        m_dashboard->reportNothingToResearch(
            QStringLiteral("No investor is left to research: every match of 50% or more is researched already or has no LinkedIn profile."));
        m_dashboard->setStep2LoadingState(Step2LoadingState::Completed);
        m_selecting = false;
        co_return;
    }
    QStringList candidateIds;
    for (const auto &candidate : std::as_const(candidates))
        candidateIds.append(candidate.investor_id);
    // The total is known before any row is loaded, so it is set ahead of the batches.
    m_dashboard->setStep2FinalCount(candidateIds.size());
    m_dashboard->setStep2LoadingState(Step2LoadingState::LoadingRows);
    printConsoleLine(QStringLiteral("🎯 [SMART_SELECTION] Starting progressive loading of %1 investors...").arg(candidateIds.size()));
    // m_selecting stays set during the loading, so a second selection cannot start while batches
    // are still arriving.
    co_await loadInvestorsProgressively(candidateIds);
    if (!self)
        co_return;
    m_selecting = false;
    printConsoleLine(QStringLiteral("✅ [SMART_SELECTION] Smart selection completed successfully"));
}

// Dereferences client(), so the caller must check it first, as getAllFilteredInvestorIds does. The
// fixed order by id matters when the result is read page by page: without it a row could show up
// on two pages or on none.
BackendQuery CurrentStepViewModel::filteredInvestorQuery(const QString &columns) const
{
    const QList<BackendFilter> clauses = m_explore->buildFilterClauses();
    BackendQuery query = client()->from(QStringLiteral("angel_investors"));
    query.select(columns).order(QStringLiteral("id"), true, TableRequest::Nulls::Last);
    // A single clause is applied directly and several are joined so that all must hold; with no
    // clause the query covers the whole table.
    if (clauses.size() == 1)
        query.filter(clauses.first());
    else if (clauses.size() > 1)
        query.allOf(clauses);
    return query;
}

// Later failures do not replace the first, so two reads sharing one slot report whichever failed
// first. A null slot means the caller does not want the failure.
void CurrentStepViewModel::keepFirstFailure(std::optional<Failure> *kept, Failure failure)
{
    if (kept && !*kept)
        *kept = std::move(failure);
}

// Ends the selection with an error and allows a new one. The caller must have checked m_dashboard.
void CurrentStepViewModel::failSelection(const Failure &failure)
{
    m_dashboard->failStep2(failure);
    m_selecting = false;
}

// Reads the ids of every investor that passes the filters, not just those already loaded in the
// explore list. The loaded ids are the fallback: they are returned when there is no client, and
// also after a failed read, where the recorded failure makes performSmartInvestorSelection stop
// before using them.
QCoro::Task<QStringList> CurrentStepViewModel::getAllFilteredInvestorIds(std::optional<Failure> *failure)
{
    QPointer<CurrentStepViewModel> self(this);
    QStringList loaded;
    for (const AngelInvestor &investor : m_explore->investors())
        loaded.append(UuidText::lower(investor.id));
    if (!client())
        co_return loaded;
    const BackendResult<QJsonArray> rows = co_await filteredInvestorQuery(QStringLiteral("id")).selectAll();
    if (!self)
        co_return loaded;
    if (!rows) {
        printConsoleLine(QStringLiteral("❌ [GET_ALL_FILTERED] Error getting filtered investor IDs: %1").arg(rows.error().description()));
        keepFirstFailure(failure, Failure::fromBackend(rows.error()));
        co_return loaded;
    }
    const auto ids = decodeRowArray<WorkflowRows::InvestorId>(rows.value(), &WorkflowRows::InvestorId::fromJson);
    if (!ids) {
        printConsoleLine(QStringLiteral("❌ [GET_ALL_FILTERED] Error getting filtered investor IDs: %1").arg(ids.error().description()));
        keepFirstFailure(failure, Failure::because(Failure::Cause::AnswerUnreadable, ids.error().description()));
        co_return loaded;
    }
    QStringList all;
    all.reserve(ids.value().size());
    for (const WorkflowRows::InvestorId &row : ids.value())
        all.append(row.id);
    printConsoleLine(QStringLiteral("🔍 [GET_ALL_FILTERED] Retrieved %1 total filtered investor IDs across all pages").arg(all.size()));
    co_return all;
}

// Passes no failure slot, so a failed read looks like an empty set and filterProcessedInvestors
// then removes nobody.
QCoro::Task<QSet<QString>> CurrentStepViewModel::getProcessedInvestorIds(QUuid userId, QStringList ids)
{
    const ResearchState state = co_await getResearchState(userId, std::move(ids));
    co_return state.processed;
}

// Matches investors to researched profiles by link, since the profile rows are read without an
// investor id. It first maps the canonical link of each requested investor to its id key, then
// looks up the user's profile links in that map. Both sides go through canonicalLinkedInURL, so
// different spellings of one link can meet.
QCoro::Task<CurrentStepViewModel::ResearchState> CurrentStepViewModel::getResearchState(QUuid userId, QStringList ids, std::optional<Failure> *failure)
{
    printConsoleLine(QStringLiteral("🔍 [GET_PROCESSED] Checking processed status for %1 investors").arg(ids.size()));
    if (!client())
        co_return {};
    QHash<QString, QString> idKeyByLink;
    // Batches keep the id list of a single request bounded. If the batch size were 100, 250 ids
    // would take three requests of 100, 100 and 50.
    for (qsizetype from = 0; from < ids.size(); from += urlLookupBatch) {
        BackendQuery query = client()->from(QStringLiteral("angel_investors"));
        query.select(QStringLiteral("id, linkedin")).in(QStringLiteral("id"), ids.mid(from, urlLookupBatch));
        const BackendResult<QueryResponse> response = co_await query.execute();
        if (!response) {
            printConsoleLine(QStringLiteral("❌ [SMART_SELECTION] Error getting processed investors: %1").arg(response.error().description()));
            keepFirstFailure(failure, Failure::fromBackend(response.error()));
            co_return {};
        }
        const auto rows = WorkflowRows::InvestorIdLink::listFromBody(response->body);
        if (!rows) {
            printConsoleLine(QStringLiteral("❌ [SMART_SELECTION] Error getting processed investors: %1").arg(rows.error().description()));
            keepFirstFailure(failure, Failure::because(Failure::Cause::AnswerUnreadable, rows.error().description()));
            co_return {};
        }
        for (const WorkflowRows::InvestorIdLink &row : rows.value()) {
            // An investor without a link gets no entry, so it ends up neither linked nor
            // processed.
            if (row.linkedin && !row.linkedin->isEmpty())
                idKeyByLink.insert(canonicalLinkedInURL(*row.linkedin), WorkflowLists::idKey(row.id));
        }
    }
    ResearchState state;
    for (const QString &key : std::as_const(idKeyByLink))
        state.linked.insert(key);
    // Without links no profile could be matched, so the second read is skipped.
    if (idKeyByLink.isEmpty()) {
        printConsoleLine(QStringLiteral("📊 [SMART_SELECTION] No LinkedIn URLs found for investors"));
        co_return state;
    }
    BackendQuery query = client()->from(QStringLiteral("linkedin_profiles"));
    // Archived profiles are left out, so an investor whose profile was archived does not count as
    // processed.
    query.select(QStringLiteral("profile_url")).eq(QStringLiteral("user_id"), userId).eq(QStringLiteral("archived"), false).order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!rows) {
        printConsoleLine(QStringLiteral("❌ [SMART_SELECTION] Error getting processed investors: %1").arg(rows.error().description()));
        keepFirstFailure(failure, Failure::fromBackend(rows.error()));
        co_return state;
    }
    const auto profiles = decodeRowArray<WorkflowRows::ProcessedProfile>(rows.value(), &WorkflowRows::ProcessedProfile::fromJson);
    if (!profiles) {
        printConsoleLine(QStringLiteral("❌ [SMART_SELECTION] Error getting processed investors: %1").arg(profiles.error().description()));
        keepFirstFailure(failure, Failure::because(Failure::Cause::AnswerUnreadable, profiles.error().description()));
        co_return state;
    }
    for (const WorkflowRows::ProcessedProfile &profile : profiles.value()) {
        // The user may have profiles of people outside the requested ids; their links are not in
        // the map and are passed over.
        const auto id = idKeyByLink.constFind(canonicalLinkedInURL(profile.profile_url));
        if (id != idKeyByLink.constEnd())
            state.processed.insert(*id);
    }
    printConsoleLine(QStringLiteral("📊 [SMART_SELECTION] Found %1 already processed investors").arg(state.processed.size()));
    co_return state;
}

QCoro::Task<> CurrentStepViewModel::filterProcessedInvestors(QUuid userId)
{
    QPointer<CurrentStepViewModel> self(this);
    // Remembers which startup this call belongs to. If another replaces it during the read, the
    // result is dropped, because it was worked out for the earlier list.
    const quint64 generation = m_startupGeneration;
    QStringList ids;
    for (const AngelInvestor &investor : m_explore->investors())
        ids.append(UuidText::upper(investor.id));
    if (ids.isEmpty()) {
        printConsoleLine(QStringLiteral("🔍 [FILTER_PROCESSED] No investors to filter"));
        co_return;
    }
    const QSet<QString> processed = co_await getProcessedInvestorIds(userId, ids);
    if (!self || isStartupReplaced(generation))
        co_return;
    QSet<QUuid> excluded;
    // The set holds text keys while excludeInvestors takes QUuid values; a key that does not parse
    // is left out.
    for (const QString &key : processed) {
        if (const std::optional<QUuid> id = UuidText::parse(key))
            excluded.insert(*id);
    }
    // The log shows the drop in list size: 40 investors before and 37 after give 3.
    const qsizetype before = m_explore->investors().size();
    m_explore->excludeInvestors(excluded);
    printConsoleLine(QStringLiteral("🔍 [FILTER_PROCESSED] Filtered out %1 processed investors").arg(before - m_explore->investors().size()));
}

// Takes the ids by value because the coroutine goes on using them after its caller's arguments may
// be gone. A failed batch ends the loading through failStep2, without reaching the Completed state
// or the step change at the end.
QCoro::Task<> CurrentStepViewModel::loadInvestorsProgressively(QStringList candidateIds)
{
    QPointer<CurrentStepViewModel> self(this);
    QPointer<DashboardViewModel> dashboard = m_dashboard;
    if (!dashboard)
        co_return;
    dashboard->setStep2InvestorsToResearch(candidateIds);
    // Cleared before the first batch, since batches are appended and would otherwise follow the
    // rows of an earlier selection.
    dashboard->setStep2ProgressiveInvestors({});
    for (qsizetype from = 0; from < candidateIds.size(); from += displayBatch) {
        const auto rows = co_await dashboard->fetchInvestorsByIds(candidateIds.mid(from, displayBatch));
        if (!self || !dashboard)
            co_return;
        if (!rows) {
            // Batches are numbered from 1: with a batch size of 10, offset 20 is batch 3.
            printConsoleLine(QStringLiteral("❌ Error loading investor batch %1: %2").arg(from / displayBatch + 1).arg(rows.error().description()));
            dashboard->failStep2(Failure::fromBackend(rows.error()));
            co_return;
        }
        // Tested after the fetch, so a stop that arrives during a request discards that batch,
        // while the batches already appended stay.
        if (dashboard->shouldStopBackgroundLoading()) {
            printConsoleLine(QStringLiteral("🛑 STOP: Background loading cancelled - stopping progressive investor loading"));
            break;
        }
        dashboard->appendStep2ProgressiveInvestors(rows.value());
        // Pauses between batches but not after the last. With 25 ids and a batch size of 10 it
        // pauses after offsets 0 and 10; at offset 20 the sum is 30, so the loop ends without
        // waiting.
        if (from + displayBatch < candidateIds.size()) {
            co_await DelayScale::sleep(std::chrono::milliseconds(displayPauseMs));
            if (!self || !dashboard)
                co_return;
        }
    }
    // Reached after the last batch and also after a stop, so a stopped loading counts as completed
    // with the rows it has.
    dashboard->setStep2LoadingState(Step2LoadingState::Completed);
    dashboard->setCurrentStep(1);
}
