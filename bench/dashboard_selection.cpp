// The fund-raising workflow's two selections on a directory of 100,000 generated investors with
// 5,000 matches and 2,000 researched profiles of the founder, on the embedded backend:
// the step-two candidate selection after "Qualify Investors" (its first display batch is reported
// as a counter) and the daily-limit selection of 100 among 1,000 candidates.
#include "DemoInvestorGenerator.h"
#include "EmbeddedBackend.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "features/dashboard/CurrentStepViewModel.h"
#include "features/dashboard/DashboardViewModel.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int selectionInvestors = 100000;
constexpr int selectionMatches = 5000;
constexpr int selectionResearched = 2000;

QCoro::Task<std::optional<QUuid>> selectionBenchUser(QUuid user)
{
    co_return user;
}

template<typename T>
T waitForSelectionTask(QCoro::Task<T> task)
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

void waitForSelectionVoidTask(QCoro::Task<> task)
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

struct SelectionDirectory
{
    QTemporaryDir folder;
    EmbeddedBackend backend;
    std::unique_ptr<BackendClient> client;
    QUuid userId;
    QStringList matchedIds;

    SelectionDirectory()
    {
        QString error;
        EmbeddedBackend migrate;
        migrate.setDemoInvestorCount(0);
        if (!migrate.start(folder.path(), 0, &error))
            qFatal("migrate: %s", qPrintable(error));
        migrate.stop();
        SqliteDatabase db;
        if (!db.open(QDir(folder.path()).filePath("backend.sqlite"), &error)
            || !DemoInvestorGenerator::load(db, *TableCatalogue::builtIn().table("angel_investors"), selectionInvestors, &error))
            qFatal("fill: %s", qPrintable(error));
        db.exec("ANALYZE");

        backend.setDemoInvestorCount(0);
        if (!backend.start(folder.path(), 0, &error))
            qFatal("backend: %s", qPrintable(error));
        client = std::make_unique<BackendClient>(backend.url(), backend.anonKey());
        client->setSessionFilePath(QDir(folder.path()).filePath("session.json"));
        const auto signUp = waitForSelectionTask(client->signUp(QStringLiteral("selection@example.com"), QStringLiteral("bench-password")));
        if (!signUp.ok())
            qFatal("sign-up failed");
        userId = *UuidText::parse(signUp.value().user.id);
        insert(QStringLiteral("onboarding_profiles"), QJsonArray{QJsonObject{{QStringLiteral("user_id"), UuidText::lower(userId)},
                                                                              {QStringLiteral("daily_limit"), QStringLiteral("100")}}});
        addMatchesAndProfiles();
    }

    void insert(const QString &table, const QJsonArray &rows)
    {
        BackendQuery insertion = client->from(table);
        insertion.insert(rows).returningNothing();
        if (!waitForSelectionTask(insertion.execute()).ok())
            qFatal("insert into %s failed", qPrintable(table));
    }

    void addMatchesAndProfiles()
    {
        BackendQuery query = client->from(QStringLiteral("angel_investors"));
        query.select(QStringLiteral("id, linkedin")).order(QStringLiteral("id")).limit(selectionMatches);
        const auto rows = waitForSelectionTask(query.selectAll());
        if (!rows.ok())
            qFatal("directory read failed");
        QJsonArray matches;
        QJsonArray profiles;
        for (qsizetype index = 0; index < rows.value().size() && index < selectionMatches; ++index) {
            const QJsonObject row = rows.value()[index].toObject();
            matchedIds.append(row[QStringLiteral("id")].toString());
            matches.append(QJsonObject{{QStringLiteral("user_id"), UuidText::lower(userId)},
                                       {QStringLiteral("investor_id"), row[QStringLiteral("id")]},
                                       {QStringLiteral("similarity_score"), 0.5 + double(index % 50) / 100.0}});
            if (index % (selectionMatches / selectionResearched) == 0 && profiles.size() < selectionResearched)
                profiles.append(QJsonObject{{QStringLiteral("user_id"), UuidText::lower(userId)},
                                            {QStringLiteral("profile_url"), row[QStringLiteral("linkedin")].toString()},
                                            {QStringLiteral("short_reason"), QStringLiteral("Researched")}});
            if (matches.size() == 500) {
                insert(QStringLiteral("matched_investors"), matches);
                matches = {};
            }
        }
        if (!matches.isEmpty())
            insert(QStringLiteral("matched_investors"), matches);
        for (qsizetype from = 0; from < profiles.size(); from += 500) {
            QJsonArray part;
            for (qsizetype at = from; at < std::min<qsizetype>(profiles.size(), from + 500); ++at)
                part.append(profiles[at]);
            insert(QStringLiteral("linkedin_profiles"), part);
        }
    }

    WorkflowContext workflowContext() const
    {
        WorkflowContext made;
        made.client = client.get();
        const QUuid user = userId;
        made.currentUserId = [user] { return std::optional<QUuid>(user); };
        return made;
    }

    SearchContext searchContext() const
    {
        SearchContext made;
        made.session.client = client.get();
        const QUuid user = userId;
        made.session.signedInUser = [user] { return selectionBenchUser(user); };
        made.currentUserId = [user] { return std::optional<QUuid>(user); };
        return made;
    }

    static SelectionDirectory &shared()
    {
        static SelectionDirectory directory;
        return directory;
    }
};

void smartInvestorSelection(benchmark::State &state)
{
    SelectionDirectory &directory = SelectionDirectory::shared();
    DelayScale::setFactor(0.001);
    double firstBatchMs = 0;
    for (auto _ : state) {
        DashboardViewModel dashboard(directory.workflowContext());
        CurrentStepViewModel step(&dashboard, directory.searchContext(), CurrentStepViewModel::Services{});
        QElapsedTimer elapsed;
        elapsed.start();
        QObject::connect(&dashboard, &DashboardViewModel::step2ListChanged, &dashboard, [&] {
            if (firstBatchMs == 0 && !dashboard.step2ProgressiveInvestors().isEmpty())
                firstBatchMs = double(elapsed.elapsed());
        });
        waitForSelectionVoidTask(step.performSmartInvestorSelection());
        state.counters["candidates"] = double(dashboard.step2FinalCount());
    }
    state.counters["first_batch_ms"] = firstBatchMs;
}

void dailyLimitSelection(benchmark::State &state)
{
    SelectionDirectory &directory = SelectionDirectory::shared();
    DelayScale::setFactor(0.001);
    for (auto _ : state) {
        DashboardViewModel dashboard(directory.workflowContext());
        dashboard.setStep2InvestorsToResearch(directory.matchedIds.mid(0, 1000));
        waitForSelectionVoidTask(dashboard.applyDailyLimitAndSorting());
        state.counters["selected"] = double(dashboard.step2FinalCount());
    }
}

} // namespace

BENCHMARK(smartInvestorSelection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(dailyLimitSelection)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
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
