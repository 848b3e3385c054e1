// Matching 200 investors at once against the fake AI service (answers after 5 ms) and the
// embedded backend, with every engine delay scaled down 100 times. The request spacer sets
// the bound: requests × scaled spacing; the wall time should stay within 10% of it, with no
// request lost and no duplicate row.
#include "EmbeddedBackend.h"
#include "InvestorWriter.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "fakes/FakeAiService.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"
#include "services/matching/LLMMatchingService.h"
#include "services/matching/MatchingConsole.h"
#include "services/matching/MatchingRateLimiter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int InvestorCount = 200;
constexpr int RequestsPerInvestor = 9; // eight aspects and the final recommendation
constexpr double DelayFactor = 0.01;
constexpr std::chrono::milliseconds ServiceDelay{5};

// Rated as an aspect and read as a recommendation alike, so the order of answers is free.
const QString UniversalAnswer = QStringLiteral("RATING: 7\nREASONING: Built a battery company.\nRECOMMENDATION: YES");

template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto drive = [](QCoro::Task<T> inner, std::optional<T> *into, QEventLoop *quit) -> QCoro::Task<> {
        *into = co_await std::move(inner);
        quit->quit();
    };
    QCoro::Task<> driver = drive(std::move(task), &result, &loop);
    if (!result)
        loop.exec();
    return std::move(*result);
}

QCoro::Task<BackendResult<QueryResponse>> execute(BackendQuery query)
{
    co_return co_await query.execute();
}

QCoro::Task<> countResult(QCoro::Task<bool> analysis, int *matched, int *finished)
{
    const bool stored = co_await std::move(analysis);
    if (stored)
        ++*matched;
    ++*finished;
}

// The backend with its investors and a founder, the fake service and the engine, made once.
struct Setup
{
    QTemporaryDir folder;
    EmbeddedBackend backend;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<FakeAiService> fake;
    std::unique_ptr<LLMMatchingService> engine;
    QList<AngelInvestor> investors;
    QUuid userId;

    Setup()
    {
        MatchingConsole::setSink([](const QString &) {});
        DelayScale::setFactor(DelayFactor);
        backend.setDemoInvestorCount(0);
        QString error;
        if (!backend.start(folder.path(), 0, &error))
            qFatal("backend: %s", qPrintable(error));
        addInvestors();
        client = std::make_unique<BackendClient>(backend.url(), backend.anonKey());
        client->setSessionFilePath(folder.filePath(QStringLiteral("session.json")));
        const BackendResult<SignUpResult> signUp = await(client->signUp(QStringLiteral("bench@example.com"), QStringLiteral("bench-password")));
        if (!signUp)
            qFatal("sign-up: %s", qPrintable(signUp.error().description()));
        userId = *UuidText::parse(signUp.value().user.id);
        BackendQuery profile = client->from(QStringLiteral("onboarding_profiles"));
        profile.insert(QJsonObject{{QStringLiteral("user_id"), UuidText::lower(userId)},
                                   {QStringLiteral("company_description"), QStringLiteral("Solar batteries for farms")},
                                   {QStringLiteral("industry"), QStringLiteral("Energy")}});
        if (!await(execute(profile)))
            qFatal("profile row not written");

        fake = std::make_unique<FakeAiService>();
        MatchingContext context;
        context.client = client.get();
        engine = std::make_unique<LLMMatchingService>(context);
        MatchingAiConfiguration configuration;
        configuration.baseUrl = fake->baseUrl();
        configuration.apiKey = QString::fromLatin1(FakeAiService::testApiKey);
        engine->setAiConfiguration(configuration);
    }

    void addInvestors()
    {
        SqliteDatabase db;
        QString error;
        if (!db.open(QDir(folder.path()).filePath(QStringLiteral("backend.sqlite")), &error))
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

    QJsonArray storedRows()
    {
        BackendQuery query = client->from(QStringLiteral("matched_investors"));
        query.select(QStringLiteral("investor_id")).eq(QStringLiteral("user_id"), UuidText::lower(userId));
        return await(execute(query)).value().rows();
    }

    void clearRows()
    {
        BackendQuery removal = client->from(QStringLiteral("matched_investors"));
        removal.deleteRows().eq(QStringLiteral("user_id"), UuidText::lower(userId));
        if (!await(execute(removal)))
            qFatal("rows not cleared");
    }

    static Setup &shared()
    {
        static Setup setup;
        return setup;
    }
};

void matchInvestorsConcurrently(benchmark::State &state)
{
    Setup &setup = Setup::shared();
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
        const qsizetype requestsBefore = setup.fake->requests().size();
        int matched = 0;
        int finished = 0;
        state.ResumeTiming();

        QElapsedTimer wall;
        wall.start();
        for (const AngelInvestor &investor : setup.investors)
            countResult(setup.engine->analyzeInvestorMatch(investor, setup.userId), &matched, &finished);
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
        lastDuplicates = rows.size() - distinct.size();
        state.ResumeTiming();
    }

    const double boundMs = static_cast<double>(expectedRequests) * scaledSpacingMs;
    state.counters["wall_ms"] = lastWallMs;
    state.counters["bound_ms"] = boundMs;
    state.counters["over_bound_pct"] = (lastWallMs / boundMs - 1.0) * 100.0;
    state.counters["requests"] = static_cast<double>(lastRequests);
    state.counters["lost_requests"] = static_cast<double>(expectedRequests - lastRequests);
    state.counters["matched"] = lastMatched;
    state.counters["rows"] = static_cast<double>(lastRows);
    state.counters["duplicate_rows"] = static_cast<double>(lastDuplicates);
}

} // namespace

BENCHMARK(matchInvestorsConcurrently)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
