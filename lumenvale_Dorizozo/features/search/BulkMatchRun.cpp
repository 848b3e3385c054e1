#include "features/search/BulkMatchRun.h"

#include "features/search/FilterClauseBuilder.h"
#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/MatchingRun.h"
#include "models/AngelInvestor.h"
#include "models/CountText.h"
#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "services/infra/ConsoleLine.h"

#include <memory>
#include <vector>

namespace {

using BulkMatchEnginePointer = QPointer<LLMMatchingService>;

BackendQuery bulkMatchFilteredIdQuery(const SearchContext &context, const QList<BackendFilter> &clauses)
{
    BackendQuery query(context.session.client, QStringLiteral("angel_investors"));
    query.select(QStringLiteral("id"));
    FilterClauseBuilder::apply(query, clauses);
    return query;
}

BackendQuery bulkMatchIdQuery(const SearchContext &context, const QList<BackendFilter> &clauses)
{
    BackendQuery query = bulkMatchFilteredIdQuery(context, clauses);
    query.order(QStringLiteral("name"), true, TableRequest::Nulls::Last).order(QStringLiteral("id"));
    return query;
}

std::optional<QList<QUuid>> bulkMatchIdsOfRows(const QJsonArray &rows)
{
    QList<QUuid> ids;
    ids.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        JsonRowReader reader(row.toObject());
        const QUuid id = reader.requiredUuid(QStringLiteral("id"));
        if (reader.failed())
            return std::nullopt;
        ids.append(id);
    }
    return ids;
}

// One page of ids; nothing when the request failed or its rows do not decode.
QCoro::Task<std::optional<QList<QUuid>>> fetchBulkMatchIdPage(BackendQuery query)
{
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("❌ Error fetching filtered investor ids: ") + response.error().description());
        co_return std::nullopt;
    }
    co_return bulkMatchIdsOfRows(response.value().rows());
}

// One analysis of the run: progress as it starts, the count and notification as it ends.
QCoro::Task<> analyzeOneOfRun(BulkMatchEnginePointer engine, AngelInvestor investor, int index, int total, QUuid userId,
                              std::shared_ptr<int> succeeded)
{
    if (!engine)
        co_return;
    engine->setMatchingProgress(double(index + 1) / double(total));
    engine->setMatchingStatus(QStringLiteral("Processing: %1 (%2/%3)").arg(investor.name).arg(index + 1).arg(total));
    const bool matched = co_await engine->analyzeInvestorMatch(investor, userId);
    if (!engine)
        co_return;
    engine->countAnalysisDone();
    // The time-out monitor watches for a stalled run: each finished analysis is progress.
    if (engine->isRunningMatching())
        engine->startTimeoutTimer();
    if (!matched)
        co_return;
    ++*succeeded;
    NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"),
                                      {{QStringLiteral("investorId"), UuidText::upper(investor.id)}});
}

// The founder stopped the run before or while its analyses ran: it ends saying how far it came,
// and the rows read the matches it kept.
bool endIfStopped(const BulkMatchEnginePointer &engine, MatchingRun &run, int matchesKept)
{
    if (!engine || !engine->isStopRequested())
        return false;
    run.finish({RunEnd::Stopped, engine->stoppedStatus(matchesKept)});
    NotificationCenter::shared().post(QStringLiteral("AllInvestorsProcessed"));
    return true;
}

// Every analysis of the run ended without an answer: the AI service was out of reach or refused.
QString noAnalysisAnsweredStatus(int analysed)
{
    const QString which = analysed == 1 ? QStringLiteral("the one investor could not")
                                        : QStringLiteral("none of the %1 could").arg(CountText::of(analysed, QStringLiteral("investor"), QStringLiteral("investors")));
    return QStringLiteral("Matching failed: %1 be analysed. Check your internet connection and the AI settings, then try again.").arg(which);
}

} // namespace

QCoro::Task<std::optional<QList<QUuid>>> BulkMatchRun::fetchFilteredInvestorIDs(SearchContext context, QList<BackendFilter> clauses)
{
    const BackendResult<QJsonArray> rows = co_await bulkMatchIdQuery(context, clauses).selectAll(idPageSize);
    if (!rows.ok()) {
        printConsoleLine(QStringLiteral("❌ Error fetching filtered investor ids: ") + rows.error().description());
        co_return std::nullopt;
    }
    co_return bulkMatchIdsOfRows(rows.value());
}

QCoro::Task<std::optional<QList<QUuid>>> BulkMatchRun::fetchFilteredInvestorIDsById(SearchContext context, QList<BackendFilter> clauses)
{
    QList<QUuid> ids;
    for (;;) {
        BackendQuery query = bulkMatchFilteredIdQuery(context, clauses);
        if (!ids.isEmpty())
            query.gt(QStringLiteral("id"), ids.last());
        query.order(QStringLiteral("id")).limit(idPageSize);
        const std::optional<QList<QUuid>> page = co_await fetchBulkMatchIdPage(query);
        if (!page)
            co_return std::nullopt;
        ids.append(*page);
        if (page->size() < idPageSize)
            co_return ids;
    }
}

QCoro::Task<BackendResult<QList<AngelInvestor>>> BulkMatchRun::fetchInvestorRows(QPointer<BackendClient> client, QList<QUuid> ids)
{
    QList<FilterValue> values;
    for (const QUuid &id : ids)
        values.append(FilterValue(id));
    BackendQuery query(client, QStringLiteral("angel_investors"));
    query.select(AngelInvestor::selectColumns).inValues(QStringLiteral("id"), values);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response.ok())
        co_return response.error();
    Decoded<QList<AngelInvestor>> rows = AngelInvestor::listFromBody(response.value().body);
    if (!rows)
        co_return BackendError::decoding(rows.error().description());
    co_return std::move(rows).value();
}

QCoro::Task<std::optional<QList<QUuid>>> BulkMatchRun::fetchNewInvestorIDs(SearchContext context, QList<BackendFilter> clauses,
                                                                           QSet<QUuid> matched, int quota)
{
    QList<QUuid> fresh;
    for (qint64 offset = 0;; offset += idPageSize) {
        BackendQuery query = bulkMatchIdQuery(context, clauses);
        query.range(offset, offset + idPageSize - 1);
        const std::optional<QList<QUuid>> page = co_await fetchBulkMatchIdPage(query);
        if (!page)
            co_return std::nullopt;
        for (const QUuid &id : *page) {
            if (matched.contains(id))
                continue;
            fresh.append(id);
            if (fresh.size() >= quota)
                co_return fresh;
        }
        if (page->size() < idPageSize)
            co_return fresh;
    }
}

QCoro::Task<QSet<QUuid>> BulkMatchRun::fetchAlreadyMatchedInvestorIDs(SearchContext context, QUuid userId)
{
    BackendQuery query(context.session.client, QStringLiteral("matched_investors"));
    query.select(QStringLiteral("investor_id")).eq(QStringLiteral("user_id"), userId).order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll(idPageSize);
    QSet<QUuid> matched;
    if (!rows.ok()) {
        printConsoleLine(QStringLiteral("⚠️ Error fetching matched investor ids: ") + rows.error().description());
        co_return matched;
    }
    for (const QJsonValue &row : rows.value())
        if (const std::optional<QUuid> id = UuidText::parse(row.toObject().value(QStringLiteral("investor_id")).toString()))
            matched.insert(*id);
    co_return matched;
}

QCoro::Task<> BulkMatchRun::run(SearchContext context, QList<BackendFilter> clauses, int quota)
{
    const BulkMatchEnginePointer engine = context.engine;
    const std::optional<QUuid> user = co_await context.session.signedInUser();
    if (!engine)
        co_return;
    if (!user) {
        engine->setMatchingStatus(QStringLiteral("Error: Authentication failed."));
        printConsoleLine(QStringLiteral("🔄 [EXPLORE INVESTORS] Error: Authentication failed."));
        co_return;
    }
    const std::unique_ptr<MatchingRun> run =
        MatchingRun::begin(RunKind::BulkMatching, *engine, QStringLiteral("Fetching filtered investors..."));
    if (!run)
        co_return;
    GlobalProcessingAnimation::shared().followRun(*engine);
    engine->setMatchingProgress(0.0);
    engine->startTimeoutTimer();

    const QSet<QUuid> matched = co_await fetchAlreadyMatchedInvestorIDs(context, *user);
    const std::optional<QList<QUuid>> fresh = co_await fetchNewInvestorIDs(context, clauses, matched, std::max(quota, 1));
    if (!engine || endIfStopped(engine, *run, 0))
        co_return;
    if (!fresh) {
        run->finish({RunEnd::Failed, QStringLiteral("Matching failed: the investors could not be read. Please try again.")});
        co_return;
    }
    if (fresh->isEmpty()) {
        run->finish({RunEnd::Finished, QStringLiteral("All investors matching filters already analyzed.")});
        co_return;
    }
    co_await processInvestorsByIds(context, *fresh, *user, run.get());
}

QString BulkMatchRun::completionText(qsizetype analyzed)
{
    // The lists show only what their filters let through, so the note says where the analyzed
    // investors are rather than leave a count the list below seems to contradict.
    return QStringLiteral("Matching complete: analyzed %1. Their fit now shows in the list, among the investors your filters let through.")
        .arg(CountText::of(analyzed, QStringLiteral("new investor"), QStringLiteral("new investors")));
}

QCoro::Task<> BulkMatchRun::processInvestorsByIds(SearchContext context, QList<QUuid> ids, QUuid userId, MatchingRun *run)
{
    const BulkMatchEnginePointer engine = context.engine;
    const qsizetype total = ids.size();
    engine->setMatchingStatus(QStringLiteral("Fetching details for %1...").arg(CountText::of(total, QStringLiteral("investor"), QStringLiteral("investors"))));
    const qsizetype batches = (total + detailBatchSize - 1) / detailBatchSize;
    QList<AngelInvestor> investors;
    for (qsizetype batch = 0; batch < batches; ++batch) {
        const QList<QUuid> batchIds = ids.mid(batch * detailBatchSize, detailBatchSize);
        if (!engine || endIfStopped(engine, *run, 0))
            co_return;
        engine->setMatchingStatus(
            QStringLiteral("Fetching batch %1/%2 (%3 investors)...").arg(batch + 1).arg(batches).arg(batchIds.size()));
        BackendResult<QList<AngelInvestor>> rows = co_await fetchInvestorRows(context.session.client, batchIds);
        if (!rows.ok()) {
            if (engine)
                engine->setMatchingProgress(0.0);
            run->finish({RunEnd::Failed, QStringLiteral("Matching failed: the investors' details could not be read. Please try again.")});
            co_return;
        }
        investors.append(std::move(rows).value());
    }
    if (!engine || endIfStopped(engine, *run, 0))
        co_return;

    const int loaded = int(investors.size());
    engine->setMatchingStatus(QStringLiteral("Processing %1 concurrently...").arg(CountText::of(loaded, QStringLiteral("investor"), QStringLiteral("investors"))));
    engine->beginCountedAnalyses(loaded);
    auto succeeded = std::make_shared<int>(0);
    std::vector<QCoro::Task<>> analyses;
    analyses.reserve(loaded);
    for (int index = 0; index < loaded; ++index)
        analyses.push_back(analyzeOneOfRun(engine, investors.at(index), index, loaded, userId, succeeded));
    for (QCoro::Task<> &analysis : analyses)
        co_await std::move(analysis);
    if (!engine || endIfStopped(engine, *run, *succeeded))
        co_return;
    engine->setMatchingProgress(1.0);
    if (engine->hasGivenUpAfterTimeouts())
        run->finish({RunEnd::Failed, LLMMatchingService::gaveUpStatus()});
    else if (loaded > 0 && *succeeded == 0)
        run->finish({RunEnd::Failed, noAnalysisAnsweredStatus(loaded)});
    else
        run->finish({RunEnd::Finished, completionText(*succeeded)});
    NotificationCenter::shared().post(QStringLiteral("AllInvestorsProcessed"));
}
