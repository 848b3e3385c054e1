// DashboardViewModel: the step-two selection by score and daily limit, and the lookups that tell
// researched investors apart by canonical LinkedIn link.
#include "features/dashboard/DashboardViewModel.h"

#include "features/dashboard/WorkflowLists.h"
#include "models/CountText.h"
#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "services/infra/ConsoleLine.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "models/ResearchLimits.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// Largest number of investor ids put into one matched_investors query.
constexpr qsizetype scoreBatchSize = 500;
// The search looks at up to ten candidates per wanted investor, which leaves room for those
// skipped as already researched.
constexpr qint64 candidateFactor = 10;
// Candidates are checked twenty at a time, so the link lookups end soon after enough investors are
// found instead of covering the whole window.
constexpr qsizetype checkChunkSize = 20;

// Keeps the order and lets the last chunk be shorter: 45 ids with size 20 give 20, 20 and 5. An
// empty list gives no chunks, so callers send no query. The size must be positive, or the loop
// would not advance.
QList<QStringList> chunksOf(const QStringList &ids, qsizetype size)
{
    QList<QStringList> chunks;
    for (qsizetype from = 0; from < ids.size(); from += size)
        chunks.append(ids.mid(from, size));
    return chunks;
}

// Number of top-scored candidates worth checking. A limit of 5 with 200 scored gives 50, and with
// 30 scored it gives 30. A zero or negative limit gives 0, which makes the caller skip the search.
qint64 candidateWindow(qint64 limit, qint64 scored)
{
    if (limit <= 0)
        return 0;
    // Multiplying a limit this large would overflow qint64. The product would exceed the number
    // scored anyway, so the whole list is the right window.
    if (limit > std::numeric_limits<qint64>::max() / candidateFactor)
        return scored;
    return std::min(limit * candidateFactor, scored);
}

// A count of one gets its own wording without a number. Other counts, zero included, go through
// CountText.
QString readyText(qsizetype count)
{
    const QString investors = count == 1 ? QStringLiteral("the top investor") : QStringLiteral("the top %1").arg(CountText::of(count, QStringLiteral("investor"), QStringLiteral("investors")));
    return QStringLiteral("Ready to research %1 (sorted by score, limited by daily quota). Click 'Research Investors' to begin.").arg(investors);
}

} // namespace

// Reads the LinkedIn links chunk by chunk. The first failure ends the call with an error and drops
// the rows gathered so far, so callers get a full answer or none. Ids without a row are simply
// absent from the result.
QCoro::Task<BackendResult<QList<WorkflowRows::InvestorIdLink>>> DashboardViewModel::investorLinks(QStringList ids)
{
    QList<WorkflowRows::InvestorIdLink> rows;
    for (const QStringList &chunk : chunksOf(ids, inFilterChunk)) {
        if (!m_context.client)
            co_return BackendError::network(QStringLiteral("The backend is not available."));
        BackendQuery query = m_context.client->from(QStringLiteral("angel_investors"));
        query.select(QStringLiteral("id, linkedin")).in(QStringLiteral("id"), chunk);
        const BackendResult<QueryResponse> response = co_await query.execute();
        if (!response)
            co_return response.error();
        const auto decoded = WorkflowRows::InvestorIdLink::listFromBody(response->body);
        if (!decoded)
            co_return BackendError::decoding(decoded.error().description());
        rows.append(decoded.value());
    }
    co_return rows;
}

// Returns the user's profiles that are not archived, finished or not; callers pick the finished
// ones with isComplete. Request and decoding failures both come back as a BackendError.
QCoro::Task<BackendResult<QList<WorkflowRows::ProfileCheck>>> DashboardViewModel::researchedProfileChecks(QUuid userId)
{
    if (!m_context.client)
        co_return BackendError::network(QStringLiteral("The backend is not available."));
    BackendQuery query = m_context.client->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("profile_url, short_reason, name"))
        .eq(QStringLiteral("user_id"), userId)
        .eq(QStringLiteral("archived"), false)
        .order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!rows)
        co_return rows.error();
    const auto decoded = decodeRowArray<WorkflowRows::ProfileCheck>(rows.value(), &WorkflowRows::ProfileCheck::fromJson);
    if (!decoded)
        co_return BackendError::decoding(decoded.error().description());
    co_return decoded.value();
}

// Keeps the ids that still need research, in their given order. An id is dropped if it has no
// link, if another id in the same call owns that link, if it is repeated, or if its link was
// already processed. When the links cannot be read, all ids come back unfiltered.
QCoro::Task<QStringList> DashboardViewModel::unprocessedAmong(QStringList ids, QSet<QString> processedLinks)
{
    const auto links = co_await investorLinks(ids);
    if (!links) {
        printConsoleLine(QStringLiteral("❌ [DAILY_LIMIT_SORT] Error filtering processed investors: %1").arg(links.error().description()));
        co_return ids;
    }
    QHash<QString, QString> idKeyByLink;
    QHash<QString, QString> linkByIdKey;
    for (const WorkflowRows::InvestorIdLink &row : links.value()) {
        if (!row.linkedin || row.linkedin->isEmpty())
            continue;
        const QString link = canonicalLinkedInURL(*row.linkedin);
        // A later row replaces an earlier one with the same canonical link. If A and B share a
        // link and B's row comes last, the link belongs to B: the check below skips A and keeps B,
        // so one LinkedIn profile is not picked twice from this call.
        idKeyByLink.insert(link, WorkflowLists::idKey(row.id));
        linkByIdKey.insert(WorkflowLists::idKey(row.id), link);
    }
    QStringList unprocessed;
    QSet<QString> added;
    for (const QString &id : std::as_const(ids)) {
        const QString key = WorkflowLists::idKey(id);
        const QString link = linkByIdKey.value(key);
        // An id without a usable link has no entry in linkByIdKey, and value then returns an empty
        // string, so the first test covers it.
        if (link.isEmpty() || idKeyByLink.value(link) != key || added.contains(key))
            continue;
        if (processedLinks.contains(link)) {
            printConsoleLine(QStringLiteral("❌ [FILTER_DEBUG] Skipping processed: '%1' → %2").arg(link, id));
            continue;
        }
        printConsoleLine(QStringLiteral("✅ [FILTER_DEBUG] Added to unprocessed: '%1' → %2").arg(link, id));
        added.insert(key);
        unprocessed.append(id);
    }
    co_return unprocessed;
}

// Collects the links of finished profiles and passes them to unprocessedAmong. If the researched
// profiles cannot be read, the full list is returned, so a backend error does not leave the caller
// with an empty selection.
QCoro::Task<QStringList> DashboardViewModel::filterOutProcessedInvestors(QStringList ids, QUuid userId)
{
    QPointer<DashboardViewModel> self(this);
    printConsoleLine(QStringLiteral("🔍 [FILTER_START] filterOutProcessedInvestors called with %1 investors").arg(ids.size()));
    const auto researched = co_await researchedProfileChecks(userId);
    if (!self)
        co_return ids;
    if (!researched) {
        printConsoleLine(QStringLiteral("❌ [DAILY_LIMIT_SORT] Error filtering processed investors: %1").arg(researched.error().description()));
        co_return ids;
    }
    QSet<QString> processed;
    for (const WorkflowRows::ProfileCheck &row : researched.value()) {
        // Unfinished profiles are left out, so their investors can be researched again. The link
        // is put into canonical form because unprocessedAmong looks it up in that form.
        if (row.isComplete())
            processed.insert(canonicalLinkedInURL(row.profile_url));
    }
    const QStringList unprocessed = co_await unprocessedAmong(ids, processed);
    printConsoleLine(QStringLiteral("🔍 [FILTER_END] filterOutProcessedInvestors returning %1 unprocessed investors").arg(unprocessed.size()));
    co_return unprocessed;
}

// Returns full investor rows sorted by id, not in the order of the ids passed in. As with
// investorLinks, one failed chunk fails the whole call.
QCoro::Task<BackendResult<QList<AngelInvestor>>> DashboardViewModel::fetchInvestorsByIds(QStringList ids)
{
    QList<AngelInvestor> rows;
    for (const QStringList &chunk : chunksOf(ids, inFilterChunk)) {
        if (!m_context.client)
            co_return BackendError::network(QStringLiteral("The backend is not available."));
        BackendQuery query = m_context.client->from(QStringLiteral("angel_investors"));
        query.select(AngelInvestor::selectColumns).in(QStringLiteral("id"), chunk).order(QStringLiteral("id"), true, TableRequest::Nulls::Last);
        const BackendResult<QueryResponse> response = co_await query.execute();
        if (!response)
            co_return response.error();
        const auto decoded = AngelInvestor::listFromBody(response->body);
        if (!decoded)
            co_return BackendError::decoding(decoded.error().description());
        rows.append(decoded.value());
    }
    // The backend orders rows within one chunk only, so the joined list has to be sorted again.
    // Lowercasing makes the order independent of how the ids are written.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AngelInvestor &a, const AngelInvestor &b) { return UuidText::lower(a.id) < UuidText::lower(b.id); });
    co_return rows;
}

// Does not report errors to its caller: a missing client, a failed request, an undecodable row or
// a value that is not a whole number all give the default limit. A parsed number is passed on
// without a range check; candidateWindow deals with zero and negative ones.
QCoro::Task<qint64> DashboardViewModel::getDailyLimit(QUuid userId)
{
    const QString fallback = QStringLiteral(", using default: %1").arg(ResearchLimits::defaultDailyLimit);
    if (!m_context.client)
        co_return ResearchLimits::defaultDailyLimit;
    BackendQuery query = m_context.client->from(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("daily_limit")).eq(QStringLiteral("user_id"), userId).single();
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response) {
        printConsoleLine(QStringLiteral("❌ [DAILY_LIMIT_SORT] Error getting daily limit: %1").arg(response.error().description()) + fallback);
        co_return ResearchLimits::defaultDailyLimit;
    }
    const auto row = WorkflowRows::DailyLimitProfile::fromJson(response->object());
    if (!row) {
        printConsoleLine(QStringLiteral("❌ [DAILY_LIMIT_SORT] Error getting daily limit: %1").arg(row.error().description()) + fallback);
        co_return ResearchLimits::defaultDailyLimit;
    }
    const std::optional<qint64> limit = ResearchLimits::wholeDecimal(row->daily_limit);
    if (!limit) {
        printConsoleLine(QStringLiteral("⚠️ [DAILY_LIMIT_SORT] No daily_limit found or invalid format, using default: %1").arg(ResearchLimits::defaultDailyLimit));
        co_return ResearchLimits::defaultDailyLimit;
    }
    printConsoleLine(QStringLiteral("📊 [DAILY_LIMIT_SORT] Retrieved daily limit: %1").arg(*limit));
    co_return *limit;
}

// Picks today's investors: reads the limit, loads the match scores, sorts them and walks down the
// list until enough unresearched investors are found. The result replaces the step-two selection,
// and the full rows are loaded afterwards.
QCoro::Task<> DashboardViewModel::applyDailyLimitAndSorting()
{
    QPointer<DashboardViewModel> self(this);
    const std::optional<QUuid> user = currentUser();
    if (!user || !m_context.client || m_selectionRunning)
        co_return;
    // Keeps a second call from interleaving with this one at an await. Any exit taken while the
    // view model is alive must clear it again, or later calls would return at once.
    m_selectionRunning = true;
    printConsoleLine(QStringLiteral("📊 [APPLY_DAILY_LIMIT] Starting with %1 candidates").arg(m_step2InvestorsToResearch.size()));
    // Set before the first await so that background match loading is told to stop before the
    // selection is worked out. This method does not reset it.
    setShouldStopBackgroundLoading(true);
    printConsoleLine(QStringLiteral("🛑 STOP: Set shouldStopBackgroundLoading = true to stop background match loading"));

    const qint64 limit = co_await getDailyLimit(*user);
    if (!self)
        co_return;
    QList<WorkflowRows::MatchedInvestor> scores;
    // The batches are copies made once the limit is known, so later changes to
    // m_step2InvestorsToResearch do not disturb the loop.
    const QList<QStringList> batches = chunksOf(m_step2InvestorsToResearch, scoreBatchSize);
    for (qsizetype index = 0; index < batches.size(); ++index) {
        printConsoleLine(QStringLiteral("📊 [DAILY_LIMIT_SORT] Processing batch %1/%2: %3").arg(index + 1).arg(batches.size()).arg(batches[index].size()));
        BackendQuery query = m_context.client->from(QStringLiteral("matched_investors"));
        query.select(QStringLiteral("investor_id, similarity_score")).eq(QStringLiteral("user_id"), *user).in(QStringLiteral("investor_id"), batches[index]);
        const BackendResult<QueryResponse> response = co_await query.execute();
        if (!self)
            co_return;
        const auto rows = response ? WorkflowRows::MatchedInvestor::listFromBody(response->body)
                                   : Decoded<QList<WorkflowRows::MatchedInvestor>>(DecodeError{DecodeError::Kind::DataCorrupted, {}, response.error().description()});
        // One unreadable batch ends the run, because a ranking with scores missing could pass over
        // better matches. The earlier step-two selection stays as it was.
        if (!rows) {
            printConsoleLine(QStringLiteral("❌ [DAILY_LIMIT_SORT] Error applying daily limit and sorting: %1").arg(rows.error().description()));
            m_selectionRunning = false;
            co_return;
        }
        scores.append(rows.value());
    }
    // Sorting has to wait for the last batch, since the best match may be in any of them.
    WorkflowLists::sortMatchesByScore(scores);
    // With a limit of 5 and 120 scores the window is 50, which gives at most three rounds:
    // candidates 1 to 20, 21 to 40 and 41 to 50.
    const qint64 window = candidateWindow(limit, scores.size());
    printConsoleLine(QStringLiteral("🔄 [DAILY_LIMIT_SORT] Searching for %1 unprocessed investors from top %2 candidates...").arg(limit).arg(window));

    QStringList selected;
    if (window > 0) {
        QSet<QString> processed;
        // Fetched once and reused for all rounds. If it fails, processed stays empty and the
        // selection goes on without skipping finished investors.
        const auto researched = co_await researchedProfileChecks(*user);
        if (!self)
            co_return;
        if (researched) {
            for (const WorkflowRows::ProfileCheck &row : researched.value()) {
                if (row.isComplete())
                    processed.insert(canonicalLinkedInURL(row.profile_url));
            }
        } else {
            printConsoleLine(QStringLiteral("❌ [DAILY_LIMIT_SORT] Error filtering processed investors: %1").arg(researched.error().description()));
        }
        QSet<QString> selectedKeys;
        for (qint64 start = 0; start < window && selected.size() < limit; start += checkChunkSize) {
            const qint64 end = std::min<qint64>(window, start + checkChunkSize);
            printConsoleLine(QStringLiteral("🔄 [DAILY_LIMIT_SORT] Checking batch %1: investors %2 to %3").arg(start / checkChunkSize + 1).arg(start + 1).arg(end));
            QStringList chunk;
            for (qint64 at = start; at < end; ++at)
                chunk.append(scores[at].investor_id);
            const QStringList unprocessed = co_await unprocessedAmong(chunk, processed);
            if (!self)
                co_return;
            for (const QString &id : unprocessed) {
                // A round can return up to 20 ids while fewer are needed. Since the ids keep their
                // score order, stopping here leaves out the lower-ranked ones.
                if (selected.size() >= limit)
                    break;
                // unprocessedAmong removes repeats within one chunk, while this set catches an id
                // that turns up again in a later round.
                if (selectedKeys.contains(WorkflowLists::idKey(id)))
                    continue;
                selectedKeys.insert(WorkflowLists::idKey(id));
                selected.append(id);
                printConsoleLine(QStringLiteral("✅ [DAILY_LIMIT_SORT] Added unprocessed investor %1/%2: %3").arg(selected.size()).arg(limit).arg(id));
            }
        }
    }
    if (selected.size() < limit)
        printConsoleLine(QStringLiteral("⚠️ [DAILY_LIMIT_SORT] Could only find %1 unprocessed investors out of %2 needed").arg(selected.size()).arg(limit));
    printConsoleLine(QStringLiteral("🎯 [DAILY_LIMIT_SORT] Applied daily limit and filtered processed: %1 → %2 investors").arg(scores.size()).arg(selected.size()));

    // Cleared before the new selection is set so that entries from an earlier one do not carry
    // over to it.
    m_researchAttempts.clear();
    m_unresearchedKeys.clear();
    // The ids, count and status are published before the full rows arrive. If loading the rows
    // fails, this selection still stands and step2ProgressiveInvestors keeps its former content.
    setStep2InvestorsToResearch(selected);
    setStep2FinalCount(selected.size());
    setStep2LoadingState(Step2LoadingState::Completed);
    setStep2ResearchStatus(readyText(selected.size()));

    const auto rows = co_await fetchInvestorsByIds(selected);
    if (!self)
        co_return;
    if (rows) {
        printConsoleLine(QStringLiteral("🏁 [STEP2_FINALIZE] Setting step2ProgressiveInvestors to %1 daily-limited investors").arg(selected.size()));
        // These rows are ordered by id, while step2InvestorsToResearch keeps the score order, so
        // positions in the two lists do not match.
        setStep2ProgressiveInvestors(rows.value());
    } else {
        printConsoleLine(QStringLiteral("❌ [DAILY_LIMIT_SORT] Error loading limited investors: %1").arg(rows.error().description()));
    }
    printConsoleLine(QStringLiteral("✅ [DAILY_LIMIT_SORT] Daily limit and sorting applied successfully"));
    // Cleared after the rows are in, so a new run cannot start while this one is still loading
    // them.
    m_selectionRunning = false;
}
