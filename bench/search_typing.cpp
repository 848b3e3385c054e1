// Typing into the investor search: for each of five keystrokes the model reloads its first page
// of 100, count included, from a directory of 100,000 generated investors on the embedded
// backend. Each run times one reload, from its start until the page is published. The server
// keeps a search's count until the file changes, so a write before each run makes it count afresh
// as it would for a new keystroke.
#include "DemoInvestorGenerator.h"
#include "EmbeddedBackend.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "features/search/ExploreInvestorsViewModel.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int InvestorCount = 100000;
const QStringList Keystrokes = {QStringLiteral("q"), QStringLiteral("qu"), QStringLiteral("qui"), QStringLiteral("quin"),
                                QStringLiteral("quint")};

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

void waitForVoidTask(QCoro::Task<> task)
{
    bool finished = false;
    QEventLoop loop;
    [](QCoro::Task<> running, bool *out, QEventLoop *done) -> QCoro::Task<> {
        co_await std::move(running);
        *out = true;
        done->quit();
    }(std::move(task), &finished, &loop);
    if (!finished)
        loop.exec();
}

// The directory, the server and a signed-in client, made once for all runs.
struct TypingDirectory
{
    QTemporaryDir folder;
    EmbeddedBackend backend;
    std::unique_ptr<BackendClient> client;
    QUuid userId;

    TypingDirectory()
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
        const auto signUp = waitForTask(client->signUp(QStringLiteral("typing@example.com"), QStringLiteral("bench-password")));
        if (!signUp.ok())
            qFatal("sign-up failed");
        userId = *UuidText::parse(signUp.value().user.id);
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

    static TypingDirectory &shared()
    {
        static TypingDirectory directory;
        return directory;
    }
};

void touchTypingDirectory(SqliteDatabase &db)
{
    db.exec("INSERT INTO schema_migrations (version, applied_at) VALUES (-1, 'bench');"
            "DELETE FROM schema_migrations WHERE version = -1;");
}

void firstPageOfKeystroke(benchmark::State &state)
{
    TypingDirectory &directory = TypingDirectory::shared();
    DelayScale::setFactor(0.001);
    ExploreInvestorsViewModel model(directory.context());
    SavedFilterState filters = model.filters();
    filters.hasUserModifiedFilters = true;
    filters.searchQuery = Keystrokes.at(int(state.range(0)));
    model.setFilters(filters);
    SqliteDatabase writer;
    QString error;
    writer.open(QDir(directory.folder.path()).filePath("backend.sqlite"), &error);
    for (auto _ : state) {
        state.PauseTiming();
        touchTypingDirectory(writer);
        state.ResumeTiming();
        waitForVoidTask(model.loadInvestors());
    }
    state.counters["rows"] = double(model.investors().size());
    state.counters["matches"] = double(model.totalCount());
}

} // namespace

// Argument: the keystroke, 0 to 4 ("q" to "quint").
BENCHMARK(firstPageOfKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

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
