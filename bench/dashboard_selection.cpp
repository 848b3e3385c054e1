// The fund-raising workflow's two selections on a directory of 100,000 generated investors with
// 5,000 matches and 2,000 researched profiles of the founder, on the embedded backend:
// the step-two candidate selection after "Qualify Investors" (its first display batch is reported
// as a counter) and the daily-limit selection of 100 among 1,000 candidates.
#include "BenchEnvironment.h"
#include "SignedInDirectory.h"
#include "TaskCompletion.h"
#include "features/dashboard/CurrentStepViewModel.h"
#include "features/dashboard/DashboardViewModel.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// The directory is far larger than the match list: 5,000 matches are one investor in twenty. The
// match and research counts below also set the seeding step in the constructor, so changing one
// shifts which rows get a profile.
constexpr int selectionInvestors = 100000;
constexpr int selectionMatches = 5000;
constexpr int selectionResearched = 2000;

// The directory with the founder's daily limit, matches and researched profiles, made once.
struct SelectionDirectory
{
    // Declared before matchedIds and built before the constructor body runs, which already needs
    // its user id, insert and firstInvestors.
    SignedInDirectory directory{selectionInvestors, QStringLiteral("selection@example.com")};
    QStringList matchedIds;

    SelectionDirectory()
    {
        const QString user = UuidText::lower(directory.userId());
        directory.insert(QStringLiteral("onboarding_profiles"),
                         QJsonArray{QJsonObject{{QStringLiteral("user_id"), user}, {QStringLiteral("daily_limit"), QStringLiteral("100")}}});
        const QJsonArray rows = directory.firstInvestors(selectionMatches, QStringLiteral("id, linkedin"));
        QJsonArray matches;
        QJsonArray profiles;
        // One pass builds both row sets and matchedIds, so the ids keep the order in which the
        // investors were returned.
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const QJsonObject row = rows[index].toObject();
            matchedIds.append(row[QStringLiteral("id")].toString());
            // Scores run from 0.50 to 0.99 in steps of 0.01 and repeat every 50 rows, so index 0
            // and index 50 both get 0.50 and the selection has to cope with many ties.
            matches.append(QJsonObject{{QStringLiteral("user_id"), user},
                                       {QStringLiteral("investor_id"), row[QStringLiteral("id")]},
                                       {QStringLiteral("similarity_score"), 0.5 + double(index % 50) / 100.0}});
            // The division is between integers: 5000 / 2000 gives 2, so every second row is
            // researched. The size check then stops at 2,000 profiles, the last at index 3998, and
            // rows from 4000 on have none. Profiles are tied to investors by LinkedIn address, not
            // by id.
            if (index % (selectionMatches / selectionResearched) == 0 && profiles.size() < selectionResearched)
                profiles.append(QJsonObject{{QStringLiteral("user_id"), user},
                                            {QStringLiteral("profile_url"), row[QStringLiteral("linkedin")].toString()},
                                            {QStringLiteral("short_reason"), QStringLiteral("Researched")}});
        }
        directory.insert(QStringLiteral("matched_investors"), matches);
        directory.insert(QStringLiteral("linkedin_profiles"), profiles);
    }

    static SelectionDirectory &shared()
    {
        // Built on the first call and reused by both benchmarks, so whichever runs first pays for
        // the seeding. Both call it ahead of their timing loop, which keeps that cost out of the
        // results.
        static SelectionDirectory made;
        return made;
    }
};

void smartInvestorSelection(benchmark::State &state)
{
    SelectionDirectory &selection = SelectionDirectory::shared();
    DelayScale::setFactor(0.001);
    // Zero means that no batch has been seen yet. It lives outside the loop, so once a batch has
    // set it, later iterations leave it alone.
    double firstBatchMs = 0;
    for (auto _ : state) {
        // New view models for each iteration, so no selection carries over from the one before.
        // The step keeps to the dashboard it is given and, being declared after it, is destroyed
        // first.
        DashboardViewModel dashboard(selection.directory.workflowContext());
        CurrentStepViewModel step(&dashboard, selection.directory.searchContext(), CurrentStepViewModel::Services{});
        QElapsedTimer elapsed;
        elapsed.start();
        // Connected before the selection starts, or the first list change could be missed. Changes
        // that leave the list empty are not counted as a batch.
        QObject::connect(&dashboard, &DashboardViewModel::step2ListChanged, &dashboard, [&] {
            if (firstBatchMs == 0 && !dashboard.step2ProgressiveInvestors().isEmpty())
                firstBatchMs = double(elapsed.elapsed());
        });
        TaskCompletion::finish(step.performSmartInvestorSelection());
        state.counters["candidates"] = double(dashboard.step2FinalCount());
    }
    state.counters["first_batch_ms"] = firstBatchMs;
}

void dailyLimitSelection(benchmark::State &state)
{
    SelectionDirectory &selection = SelectionDirectory::shared();
    DelayScale::setFactor(0.001);
    for (auto _ : state) {
        DashboardViewModel dashboard(selection.directory.workflowContext());
        // The first 1,000 of the 5,000 matched ids are the candidates; the limit that cuts them
        // down is the "100" stored in the founder's onboarding profile.
        dashboard.setStep2InvestorsToResearch(selection.matchedIds.mid(0, 1000));
        TaskCompletion::finish(dashboard.applyDailyLimitAndSorting());
        state.counters["selected"] = double(dashboard.step2FinalCount());
    }
}

} // namespace

// A fixed count keeps the library from repeating these long runs until its minimum time is
// reached.
BENCHMARK(smartInvestorSelection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(dailyLimitSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    // Must exist before the benchmarks run, since the shared directory is built and the tasks are
    // finished inside them.
    QCoreApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
