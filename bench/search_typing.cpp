// Typing into the investor search: for each of five keystrokes the model reloads its first page
// of 100, count included, from a directory of 100,000 generated investors on the embedded
// backend. Each run times one reload, from its start until the page is published. The server
// keeps a search's count until the file changes, so a write before each run makes it count afresh
// as it would for a new keystroke.
#include "BenchEnvironment.h"
#include "SignedInDirectory.h"
#include "SqliteDatabase.h"
#include "TaskCompletion.h"
#include "features/search/ExploreInvestorsViewModel.h"
#include "platform/DelayScale.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int InvestorCount = 100000;
const QStringList Keystrokes = {QStringLiteral("q"), QStringLiteral("qu"), QStringLiteral("qui"), QStringLiteral("quin"),
                                QStringLiteral("quint")};

// The directory, the server and a signed-in client, made once for all runs.
SignedInDirectory &typingDirectory()
{
    static SignedInDirectory directory(InvestorCount, QStringLiteral("typing@example.com"));
    return directory;
}

void touchTypingDirectory(SqliteDatabase &db)
{
    db.exec("INSERT INTO schema_migrations (version, applied_at) VALUES (-1, 'bench');"
            "DELETE FROM schema_migrations WHERE version = -1;");
}

void firstPageOfKeystroke(benchmark::State &state)
{
    SignedInDirectory &directory = typingDirectory();
    DelayScale::setFactor(0.001);
    ExploreInvestorsViewModel model(directory.searchContext());
    SavedFilterState filters = model.filters();
    filters.hasUserModifiedFilters = true;
    filters.searchQuery = Keystrokes.at(int(state.range(0)));
    model.setFilters(filters);
    SqliteDatabase writer;
    QString error;
    if (!writer.open(directory.databasePath(), &error))
        qFatal("database: %s", qPrintable(error));
    for (auto _ : state) {
        state.PauseTiming();
        touchTypingDirectory(writer);
        state.ResumeTiming();
        TaskCompletion::finish(model.loadInvestors());
    }
    state.counters["rows"] = double(model.investors().size());
    state.counters["matches"] = double(model.totalCount());
}

} // namespace

// Argument: the keystroke, 0 to 4 ("q" to "quint").
BENCHMARK(firstPageOfKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The model keeps its filters in the user-defaults store: the environment's throw-away one.
    BenchEnvironment environment;
    QCoreApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
