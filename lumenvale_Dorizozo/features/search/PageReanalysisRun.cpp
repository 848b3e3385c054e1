#include "features/search/PageReanalysisRun.h"

#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/MatchingRun.h"
#include "models/CountText.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "platform/backend/BackendQuery.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/tour/OnboardingTooltipManager.h"

#include <QPointer>
#include <QSet>

#include <cmath>

#include <memory>
#include <vector>

namespace PageReanalysis {

using EnginePointer = QPointer<LLMMatchingService>;

struct Counts
{
    int newlyProcessed = 0;
    int skipped = 0;
};

void postProcessed(const QUuid &investorId)
{
    NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"), {{QStringLiteral("investorId"), UuidText::upper(investorId)}});
}

// The founder's matched investor ids, compared as UUIDs whatever their letter case.
QCoro::Task<QSet<QUuid>> alreadyMatchedIds(SearchContext context, QUuid userId)
{
    BackendQuery query(context.session.client, QStringLiteral("matched_investors"));
    query.select(QStringLiteral("investor_id")).eq(QStringLiteral("user_id"), userId).order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    QSet<QUuid> matched;
    if (!rows.ok()) {
        printConsoleLine(QStringLiteral("Error fetching processed investors: ") + rows.error().description());
        co_return matched;
    }
    for (const QJsonValue &row : rows.value())
        if (const std::optional<QUuid> id = UuidText::parse(row.toObject().value(QStringLiteral("investor_id")).toString()))
            matched.insert(*id);
    printConsoleLine(QStringLiteral("Found %1 already processed investors").arg(matched.size()));
    co_return matched;
}

// One analysis: progress as it starts; an investor not matched at the start that the engine
// answers for counts as newly processed.
QCoro::Task<> analyzeOne(EnginePointer engine, AngelInvestor investor, int position, qsizetype listed, QUuid userId,
                         std::shared_ptr<Counts> counts)
{
    if (!engine)
        co_return;
    engine->setMatchingProgress(double(position) / double(listed));
    engine->setMatchingStatus(QStringLiteral("Processing investor: ") + investor.name);
    const bool answered = co_await engine->analyzeInvestorMatch(investor, userId);
    if (!engine)
        co_return;
    engine->countAnalysisDone();
    // Each finished analysis is progress: the time-out monitor restarts only a stalled run.
    if (engine->isRunningMatching())
        engine->startTimeoutTimer();
    if (!answered) {
        printConsoleLine(QStringLiteral("Failed to process investor: ") + investor.name);
        co_return;
    }
    ++counts->newlyProcessed;
    postProcessed(investor.id);
}

// The founder's Stop first, then a run the time-out monitor gave up, then the counts.
RunOutcome outcomeOf(const LLMMatchingService &engine, const Counts &counts, qsizetype listed)
{
    if (engine.isStopRequested())
        return {RunEnd::Stopped, engine.stoppedStatus(counts.newlyProcessed)};
    if (engine.hasGivenUpAfterTimeouts())
        return {RunEnd::Failed, LLMMatchingService::gaveUpStatus()};
    return {RunEnd::Finished, PageReanalysisRun::completedStatus(listed, counts.newlyProcessed, counts.skipped)};
}

} // namespace PageReanalysis

QString PageReanalysisRun::completedStatus(qsizetype listed, int newlyProcessed, int skipped)
{
    return QStringLiteral("Completed processing %1: %2 newly processed, %3 already processed")
        .arg(CountText::of(listed, QStringLiteral("investor"), QStringLiteral("investors")), CountText::grouped(newlyProcessed), CountText::grouped(skipped));
}

QCoro::Task<> PageReanalysisRun::run(SearchContext context, QList<AngelInvestor> page)
{
    using namespace PageReanalysis;
    const EnginePointer engine = context.engine;
    if (!engine)
        co_return;
    const std::unique_ptr<MatchingRun> run =
        MatchingRun::begin(RunKind::PageReanalysis, *engine, QStringLiteral("Processing investors on current page..."));
    if (!run)
        co_return;
    GlobalProcessingAnimation::shared().followRun(*engine);
    engine->startTimeoutTimer();
    const qsizetype listed = page.size();
    if (listed == 0) {
        run->finish({RunEnd::Finished, QStringLiteral("No investors to process")});
        co_return;
    }
    const std::optional<QUuid> user = co_await context.session.signedInUser();
    if (!engine)
        co_return;
    if (!user) {
        printConsoleLine(QStringLiteral("ERROR: User not authenticated"));
        run->finish({RunEnd::Failed, QStringLiteral("Matching failed: you are signed out. Sign in and try again.")});
        co_return;
    }

    const QSet<QUuid> matched = co_await alreadyMatchedIds(context, *user);
    if (!engine)
        co_return;
    auto counts = std::make_shared<Counts>();
    QList<AngelInvestor> toAnalyze;
    for (const AngelInvestor &investor : std::as_const(page)) {
        if (!matched.contains(investor.id)) {
            toAnalyze.append(investor);
            continue;
        }
        ++counts->skipped;
        printConsoleLine(QStringLiteral("Investor %1 has already been processed. Skipping.").arg(investor.name));
        postProcessed(investor.id);
    }

    engine->setMatchingStatus(QStringLiteral("Processing %1 concurrently...").arg(CountText::of(toAnalyze.size(), QStringLiteral("investor"), QStringLiteral("investors"))));
    engine->beginCountedAnalyses(int(toAnalyze.size()));
    std::vector<QCoro::Task<>> analyses;
    analyses.reserve(toAnalyze.size());
    for (int index = 0; index < toAnalyze.size(); ++index)
        analyses.push_back(analyzeOne(engine, toAnalyze.at(index), index + counts->skipped, listed, *user, counts));
    for (QCoro::Task<> &analysis : analyses)
        co_await std::move(analysis);
    if (!engine)
        co_return;

    const BackendResult<bool> reloaded = co_await engine->loadMatchedInvestors();
    if (!reloaded.ok())
        printConsoleLine(QStringLiteral("Error reloading matched investors: ") + reloaded.error().description());
    if (!engine)
        co_return;
    engine->setMatchingProgress(1.0);
    run->finish(outcomeOf(*engine, *counts, listed));
    NotificationCenter::shared().post(QStringLiteral("AllInvestorsProcessed"));
    addToProcessedCounter(context, *user, counts->newlyProcessed);
    OnboardingTooltipManager::shared().markProcessingComplete();
    OnboardingTooltipManager::shared().moveToNextStep();
}

QCoro::Task<> PageReanalysisRun::addToProcessedCounter(SearchContext context, QUuid userId, int newlyProcessed)
{
    BackendQuery read(context.session.client, QStringLiteral("onboarding_profiles"));
    read.select(QStringLiteral("match_investors_processed")).eq(QStringLiteral("user_id"), userId).single();
    const BackendResult<QueryResponse> stored = co_await read.execute();
    if (!stored.ok()) {
        printConsoleLine(QStringLiteral("Error reading processed investors count: ") + stored.error().description());
        co_return;
    }
    const QJsonValue current = stored.value().object().value(QStringLiteral("match_investors_processed"));
    const double number = current.toDouble();
    if (!current.isDouble() || number != std::floor(number))
        co_return;
    const QJsonObject processed{{QStringLiteral("match_investors_processed"), qint64(number) + newlyProcessed}};
    const BackendResult<bool> written = co_await ProfileRowWriter(context.session.client).update(userId, processed);
    if (!written.ok())
        printConsoleLine(QStringLiteral("Error updating processed investors count: ") + written.error().description());
    else
        printConsoleLine(QStringLiteral("Updated processed investors count by %1").arg(newlyProcessed));
}
