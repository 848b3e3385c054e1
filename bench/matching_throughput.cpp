// Matching 200 investors at once against the fake AI service (answers after 5 ms) and the
// embedded backend, with every engine delay scaled down 100 times. The request spacer sets
// the bound: requests × scaled spacing; the wall time should stay within 10% of it, with no
// request lost and no duplicate row.
#include "BenchEnvironment.h"
#include "InvestorWriter.h"
#include "SignedInDirectory.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "TaskCompletion.h"
#include "fakes/FakeAiService.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "services/matching/LLMMatchingService.h"
#include "services/matching/MatchingConsole.h"
#include "services/matching/MatchingRateLimiter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QSet>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Times the engine's matching run from the first analysis started to the last one finished. One
// shared Setup holds the backend, the fake service and the engine; an iteration clears the old
// matches and queues the answers, both untimed, then starts an analysis for each investor without
// waiting. Those coroutines go on from the event loop, which the bench runs until countResult has
// counted them all. The stored rows and the fake's request list are then compared with what was
// expected, and the counters show the last iteration.
constexpr int InvestorCount = 200;
constexpr int RequestsPerInvestor = 9; // eight aspects and the final recommendation
// Used twice: to scale the engine's delays and to work out the bound. Both must use the same
// value, or wall_ms and bound_ms no longer compare.
constexpr double DelayFactor = 0.01;
constexpr std::chrono::milliseconds ServiceDelay{5};

// Rated as an aspect and read as a recommendation alike, so the order of answers is free.
const QString UniversalAnswer = QStringLiteral("RATING: 7\nREASONING: Built a battery company.\nRECOMMENDATION: YES");

// The two counters belong to the caller's stack frame, which must stay alive until finished has
// reached the number of analyses started.
QCoro::Task<> countResult(QCoro::Task<bool> analysis, int *matched, int *finished)
{
    const bool stored = co_await std::move(analysis);
    if (stored)
        ++*matched;
    // Counted for a false result too, since the waiting loop ends on finished and not on matched.
    ++*finished;
}

// The backend with its investors and a founder, the fake service and the engine, made once.
struct Setup
{
    // Members are destroyed in reverse order, so the engine goes before the fake it calls and
    // before the directory whose client it points to.
    SignedInDirectory directory{0, QStringLiteral("bench@example.com")};
    std::unique_ptr<FakeAiService> fake;
    std::unique_ptr<LLMMatchingService> engine;
    QList<AngelInvestor> investors;

    Setup()
    {
        MatchingConsole::setSink([](const QString &) {});
        DelayScale::setFactor(DelayFactor);
        addInvestors();
        directory.insert(QStringLiteral("onboarding_profiles"),
                         QJsonArray{QJsonObject{{QStringLiteral("user_id"), UuidText::lower(directory.userId())},
                                                {QStringLiteral("company_description"), QStringLiteral("Solar batteries for farms")},
                                                {QStringLiteral("industry"), QStringLiteral("Energy")}}});

        fake = std::make_unique<FakeAiService>();
        MatchingContext context;
        context.client = &directory.client();
        engine = std::make_unique<LLMMatchingService>(context);
        MatchingAiConfiguration configuration;
        configuration.baseUrl = fake->baseUrl();
        configuration.apiKey = QString::fromLatin1(FakeAiService::testApiKey);
        engine->setAiConfiguration(configuration);
    }

    // Writes the rows straight into the database file and keeps the same rows parsed in investors,
    // so the ids the engine gets are those stored. A failed write ends the program: with fewer
    // than 200 investors the loop waiting for 200 results would not end.
    void addInvestors()
    {
        SqliteDatabase db;
        QString error;
        if (!db.open(directory.databasePath(), &error))
            qFatal("database: %s", qPrintable(error));
        InvestorWriter writer(db, *TableCatalogue::builtIn().table(QStringLiteral("angel_investors")));
        for (int index = 0; index < InvestorCount; ++index) {
            const QJsonObject row{{QStringLiteral("id"), UuidText::lower(UuidText::random())},
                                  {QStringLiteral("name"), QStringLiteral("Investor %1").arg(index)},
                                  {QStringLiteral("link"), QStringLiteral("https://directory.example/%1").arg(index)},
                                  {QStringLiteral("simplified_relevant_experiences"),
                                   QStringLiteral(R"([{"company":"Voltway","investor_relationship":"founder"}])")}};
            if (!writer.prepare(row.keys(), &error) || !writer.write(row, &error))
                qFatal("investor: %s", qPrintable(error));
            investors.append(AngelInvestor::fromJson(row).value());
        }
    }

    // The query is not paged; 200 rows stay below the 1,000-row cap that the outreach board's
    // bench gives for the embedded backend.
    QJsonArray storedRows()
    {
        BackendQuery query = directory.client().from(QStringLiteral("matched_investors"));
        query.select(QStringLiteral("investor_id")).eq(QStringLiteral("user_id"), UuidText::lower(directory.userId()));
        return TaskCompletion::resultOf(query.execute()).value().rows();
    }

    // Matches left from the iteration before would otherwise be counted in rows and
    // duplicate_rows.
    void clearRows()
    {
        BackendQuery removal = directory.client().from(QStringLiteral("matched_investors"));
        removal.deleteRows().eq(QStringLiteral("user_id"), UuidText::lower(directory.userId()));
        if (!TaskCompletion::resultOf(removal.execute()))
            qFatal("rows not cleared");
    }

    static Setup &shared()
    {
        // Built on the first call, when main has already made the environment and the application
        // object; a global would be built before both.
        static Setup setup;
        return setup;
    }
};

void matchInvestorsConcurrently(benchmark::State &state)
{
    Setup &setup = Setup::shared();
    // The interval's count is taken as milliseconds. An interval of 100 ms, for example, becomes 1
    // ms, and 200 × 9 = 1,800 requests then give a bound of 1,800 ms.
    const double scaledSpacingMs = static_cast<double>(MatchingRateLimiter::minInterval.count()) * DelayFactor;
    const int expectedRequests = InvestorCount * RequestsPerInvestor;
    double lastWallMs = 0;
    qsizetype lastRequests = 0;
    int lastMatched = 0;
    qsizetype lastRows = 0;
    qsizetype lastDuplicates = 0;

    for (auto _ : state) {
        state.PauseTiming();
        setup.clearRows();
        for (int answer = 0; answer < expectedRequests; ++answer)
            setup.fake->enqueue(FakeAiService::slow(FakeAiService::chatText(UniversalAnswer), ServiceDelay));
        // The fake's request list lives as long as the shared setup, so an iteration counts only
        // what was added after this point.
        const qsizetype requestsBefore = setup.fake->requests().size();
        int matched = 0;
        int finished = 0;
        state.ResumeTiming();

        QElapsedTimer wall;
        wall.start();
        // The returned tasks are dropped on purpose: a QCoro coroutine starts at once and runs on
        // without its task object. That puts all the analyses in flight together.
        for (const AngelInvestor &investor : setup.investors)
            countResult(setup.engine->analyzeInvestorMatch(investor, setup.directory.userId()), &matched, &finished);
        // Sleeps until an event arrives instead of spinning, and checks the count after each batch
        // of events.
        while (finished < InvestorCount)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        lastWallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        const QJsonArray rows = setup.storedRows();
        QSet<QString> distinct;
        for (const QJsonValue &row : rows)
            distinct.insert(row.toObject().value(QStringLiteral("investor_id")).toString());
        lastRequests = setup.fake->requests().size() - requestsBefore;
        lastMatched = matched;
        lastRows = rows.size();
        // 201 rows with 200 different investor ids give 1.
        lastDuplicates = rows.size() - distinct.size();
        state.ResumeTiming();
    }

    const double boundMs = static_cast<double>(expectedRequests) * scaledSpacingMs;
    state.counters["wall_ms"] = lastWallMs;
    state.counters["bound_ms"] = boundMs;
    // A wall time of 1,890 ms against a bound of 1,800 ms gives 5; a run faster than the bound
    // gives a negative number.
    state.counters["over_bound_pct"] = (lastWallMs / boundMs - 1.0) * 100.0;
    state.counters["requests"] = static_cast<double>(lastRequests);
    // Goes below zero when the engine sends more than nine requests for an investor on average, as
    // repeated requests would make it do.
    state.counters["lost_requests"] = static_cast<double>(expectedRequests - lastRequests);
    state.counters["matched"] = lastMatched;
    state.counters["rows"] = static_cast<double>(lastRows);
    state.counters["duplicate_rows"] = static_cast<double>(lastDuplicates);
}

} // namespace

// Real time is needed because the main thread mostly sleeps in the event loop, and its processor
// time would hide the spacing.
BENCHMARK(matchInvestorsConcurrently)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    QCoreApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
