// The bulk add's count: how many of 100,000 filtered investors reach the slider's threshold,
// 5,000 of them with a fit score of the founder, on the embedded backend. Each run is one count
// as the slider comes to rest: the filtered ids, the founder's scores and their intersection.
#include "DemoInvestorGenerator.h"
#include "EmbeddedBackend.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "features/search/AddBulkRun.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int InvestorCount = 100000;
constexpr int MatchedCount = 5000;

QCoro::Task<std::optional<QUuid>> benchUser(QUuid user)
{
    co_return user;
}

template<typename T>
T waitForTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    [](QCoro::Task<T> running, std::optional<T> *out, QEventLoop *done) -> QCoro::Task<> {
        out->emplace(co_await std::move(running));
        done->quit();
    }(std::move(task), &result, &loop);
    if (!result)
        loop.exec();
    return std::move(*result);
}

// The directory, the server and a signed-in client, made once for all runs.
struct BulkAddDirectory
{
    QTemporaryDir folder;
    EmbeddedBackend backend;
    std::unique_ptr<BackendClient> client;
    QUuid userId;

    BulkAddDirectory()
    {
        QString error;
        EmbeddedBackend migrate;
        migrate.setDemoInvestorCount(0);
        if (!migrate.start(folder.path(), 0, &error))
            qFatal("migrate: %s", qPrintable(error));
        migrate.stop();
        SqliteDatabase db;
        if (!db.open(QDir(folder.path()).filePath("backend.sqlite"), &error)
            || !DemoInvestorGenerator::load(db, *TableCatalogue::builtIn().table("angel_investors"), InvestorCount, &error))
            qFatal("fill: %s", qPrintable(error));
        db.exec("ANALYZE");

        backend.setDemoInvestorCount(0);
        if (!backend.start(folder.path(), 0, &error))
            qFatal("backend: %s", qPrintable(error));
        client = std::make_unique<BackendClient>(backend.url(), backend.anonKey());
        client->setSessionFilePath(QDir(folder.path()).filePath("session.json"));
        const auto signUp = waitForTask(client->signUp(QStringLiteral("bulk@example.com"), QStringLiteral("bench-password")));
        if (!signUp.ok())
            qFatal("sign-up failed");
        userId = *UuidText::parse(signUp.value().user.id);
        storeMatches();
    }

    // The founder's fit scores for the first MatchedCount investors by id, 0 to 1 in steps.
    void storeMatches()
    {
        BackendQuery ids = client->from(QStringLiteral("angel_investors"));
        ids.select(QStringLiteral("id")).order(QStringLiteral("id"));
        const BackendResult<QJsonArray> listed = waitForTask(ids.selectAll());
        if (!listed.ok())
            qFatal("could not list the investors");
        const QJsonArray rows = listed.value();
        QJsonArray matches;
        for (int index = 0; index < MatchedCount && index < rows.size(); ++index)
            matches.append(QJsonObject{{QStringLiteral("user_id"), UuidText::lower(userId)},
                                       {QStringLiteral("investor_id"), rows.at(index).toObject().value(QStringLiteral("id"))},
                                       {QStringLiteral("similarity_score"), double(index % 101) / 100.0}});
        BackendQuery insert = client->from(QStringLiteral("matched_investors"));
        insert.insert(matches).returningNothing();
        if (!waitForTask(insert.execute()).ok())
            qFatal("could not store the matches");
    }

    SearchContext context() const
    {
        SearchContext made;
        made.session.client = client.get();
        const QUuid user = userId;
        made.session.signedInUser = [user] { return benchUser(user); };
        made.currentUserId = [user] { return std::optional<QUuid>(user); };
        return made;
    }

    static BulkAddDirectory &shared()
    {
        static BulkAddDirectory directory;
        return directory;
    }
};

void countAtRest(benchmark::State &state)
{
    BulkAddDirectory &directory = BulkAddDirectory::shared();
    DelayScale::setFactor(0.001);
    ExploreInvestorsViewModel model(directory.context());
    std::optional<qint64> count;
    for (auto _ : state)
        count = waitForTask(AddBulkRun::countAtThreshold(&model, 0.8));
    state.counters["matching"] = double(count.value_or(-1));
}

} // namespace

BENCHMARK(countAtRest)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // The model keeps its filters in the user-defaults store: a throw-away one here.
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
