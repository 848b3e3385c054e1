// The bulk add's count: how many of 100,000 filtered investors reach the slider's threshold,
// 5,000 of them with a fit score of the founder, on the embedded backend. Each run is one count
// as the slider comes to rest: the filtered ids, the founder's scores and their intersection.
#include "BenchEnvironment.h"
#include "SignedInDirectory.h"
#include "TaskCompletion.h"
#include "features/search/AddBulkRun.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

constexpr int InvestorCount = 100000;
constexpr int MatchedCount = 5000;

// The directory with the founder's fit scores for the first MatchedCount investors by id, 0 to 1
// in steps, made once for all runs.
struct BulkAddDirectory
{
    SignedInDirectory directory{InvestorCount, QStringLiteral("bulk@example.com")};

    BulkAddDirectory()
    {
        const QJsonArray rows = directory.firstInvestors(MatchedCount, QStringLiteral("id"));
        QJsonArray matches;
        for (qsizetype index = 0; index < rows.size(); ++index)
            matches.append(QJsonObject{{QStringLiteral("user_id"), UuidText::lower(directory.userId())},
                                       {QStringLiteral("investor_id"), rows.at(index).toObject().value(QStringLiteral("id"))},
                                       {QStringLiteral("similarity_score"), double(index % 101) / 100.0}});
        directory.insert(QStringLiteral("matched_investors"), matches);
    }

    static BulkAddDirectory &shared()
    {
        static BulkAddDirectory made;
        return made;
    }
};

void countAtRest(benchmark::State &state)
{
    SignedInDirectory &directory = BulkAddDirectory::shared().directory;
    DelayScale::setFactor(0.001);
    ExploreInvestorsViewModel model(directory.searchContext());
    std::optional<qint64> count;
    for (auto _ : state)
        count = TaskCompletion::resultOf(AddBulkRun::countAtThreshold(&model, 0.8));
    state.counters["matching"] = double(count.value_or(-1));
}

} // namespace

BENCHMARK(countAtRest)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // The model keeps its filters in the user-defaults store: the environment's throw-away one.
    BenchEnvironment environment;
    QCoreApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
