// The search screen's table with 5,000 investors loaded and the matching animation running:
// painting the visible rows while scrolling (one frame per run, offscreen), and appending a
// page of 100 rows (from the page's request until it is drawn, with and without the table, so
// the difference is the table's share). Bounds: 8 ms a frame, 5 ms an append.
#include "DemoInvestorGenerator.h"
#include "EmbeddedBackend.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/InvestorTableSection.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int TableDirectorySize = 8000;
constexpr int TableLoadedRows = 5000;

QCoro::Task<std::optional<QUuid>> tableBenchUser(QUuid user)
{
    co_return user;
}

template<typename T>
T waitForTableTask(QCoro::Task<T> task)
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

void waitForTableLoad(QCoro::Task<> task)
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
struct TableDirectory
{
    QTemporaryDir folder;
    EmbeddedBackend backend;
    std::unique_ptr<BackendClient> client;
    QUuid userId;

    TableDirectory()
    {
        QString error;
        EmbeddedBackend migrate;
        migrate.setDemoInvestorCount(0);
        if (!migrate.start(folder.path(), 0, &error))
            qFatal("migrate: %s", qPrintable(error));
        migrate.stop();
        SqliteDatabase db;
        if (!db.open(QDir(folder.path()).filePath("backend.sqlite"), &error)
            || !DemoInvestorGenerator::load(db, *TableCatalogue::builtIn().table("angel_investors"), TableDirectorySize, &error))
            qFatal("fill: %s", qPrintable(error));
        backend.setDemoInvestorCount(0);
        if (!backend.start(folder.path(), 0, &error))
            qFatal("backend: %s", qPrintable(error));
        client = std::make_unique<BackendClient>(backend.url(), backend.anonKey());
        client->setSessionFilePath(QDir(folder.path()).filePath("session.json"));
        const auto signUp = waitForTableTask(client->signUp(QStringLiteral("table@example.com"), QStringLiteral("bench-password")));
        if (!signUp.ok())
            qFatal("sign-up failed");
        userId = *UuidText::parse(signUp.value().user.id);
    }

    SearchContext context() const
    {
        SearchContext made;
        made.session.client = client.get();
        const QUuid user = userId;
        made.session.signedInUser = [user] { return tableBenchUser(user); };
        made.currentUserId = [user] { return std::optional<QUuid>(user); };
        return made;
    }

    static TableDirectory &shared()
    {
        static TableDirectory directory;
        return directory;
    }
};

void loadRows(ExploreInvestorsViewModel &model, int rows)
{
    waitForTableLoad(model.loadInvestors());
    while (model.investors().size() < rows)
        waitForTableLoad(model.loadMoreInvestors());
}

// A screen with its table on 5,000 rows, the animation running.
struct LoadedTable
{
    ExploreInvestorsScreenViewModel screen{TableDirectory::shared().context()};
    InvestorTableSection section{&screen};

    LoadedTable()
    {
        section.resize(1440, 900);
        section.show();
        loadRows(screen.model(), TableLoadedRows);
        QCoreApplication::processEvents();
        GlobalProcessingAnimation::shared().startAnimation();
    }
    ~LoadedTable() { GlobalProcessingAnimation::shared().stopAnimation(); }
};

void paintWhileScrolling(benchmark::State &state)
{
    DelayScale::setFactor(0.001);
    LoadedTable table;
    QTableView *view = table.section.table();
    QScrollBar *bar = view->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((step++ * 37) % bar->maximum());
        view->viewport()->repaint();
    }
    state.counters["rows"] = double(table.screen.rowCount());
}

// Each run drops the last page (not timed) and loads it again.
void appendPage(benchmark::State &state)
{
    DelayScale::setFactor(0.001);
    const bool withTable = state.range(0) == 1;
    std::unique_ptr<LoadedTable> table = withTable ? std::make_unique<LoadedTable>() : nullptr;
    std::unique_ptr<ExploreInvestorsViewModel> bare;
    if (!withTable) {
        bare = std::make_unique<ExploreInvestorsViewModel>(TableDirectory::shared().context());
        loadRows(*bare, TableLoadedRows);
    }
    ExploreInvestorsViewModel &model = withTable ? table->screen.model() : *bare;
    for (auto _ : state) {
        state.PauseTiming();
        QSet<QUuid> last;
        for (qsizetype index = model.investors().size() - ExploreInvestorsViewModel::pageSize; index < model.investors().size(); ++index)
            last.insert(model.investors().at(index).id);
        model.excludeInvestors(last);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        waitForTableLoad(model.loadMoreInvestors());
        if (table)
            table->section.table()->viewport()->repaint();
    }
    state.counters["rows"] = double(model.investors().size());
}

} // namespace

BENCHMARK(paintWhileScrolling)->Unit(benchmark::kMillisecond);
// Argument: 0 the model alone, 1 with the table drawing it.
BENCHMARK(appendPage)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
