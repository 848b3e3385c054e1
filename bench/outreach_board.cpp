// The outreach board's load: 2,000 researched investors marked for contact, each with raw
// provider data, loaded from the embedded backend (paged past its 1,000-row cap) and sorted into
// the board's seven columns. Bound: 300 ms per load. The account session runs on a throw-away
// data folder.
#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/research/ProcessingStateManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

namespace {

constexpr int BoardInvestorCount = 2000;

template<typename T>
T waitForBoardTask(QCoro::Task<T> task)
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

void waitForBoardLoad(QCoro::Task<> task)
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

QCoro::Task<bool> insertBoardRows(QJsonArray rows)
{
    const auto inserted = co_await AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles")).insert(rows).execute();
    co_return inserted.ok();
}

void fillBoard()
{
    const auto signedUp = waitForBoardTask(AuthService::shared().signUp(QStringLiteral("board@example.com"), QStringLiteral("bench-password")));
    if (!signedUp.ok())
        qFatal("sign-up failed");
    const QString userId = AuthService::shared().currentUser()->id;
    const QStringList columns{QStringLiteral("ToBeContacted"), QStringLiteral("Contacted"), QStringLiteral("Next Step Call"),
                              QStringLiteral("Pitched"), QStringLiteral("Diligence"), QStringLiteral("Won"), QStringLiteral("Lost")};
    const QString people = QStringLiteral("{'name': 'Investor', 'title': 'Partner', 'headline': 'Partner at a seed fund', "
                                          "'photo_url': 'https://img.example/p.jpg', 'employment_history': [%1]}")
                               .arg(QStringLiteral("{'title': 'Partner', 'organization_name': 'Fund', 'organization_id': 'o1', 'current': True}, ").repeated(8));
    const QString company = QStringLiteral("{\"o1\": {\"organization\": {\"name\": \"Fund\", \"estimated_num_employees\": 40}, "
                                           "\"enhanced_brief_description\": \"%1\", \"enhanced_keywords\": [\"fintech\", \"seed\"]}}")
                                .arg(QStringLiteral("A seed fund for European fintech. ").repeated(20));
    for (int batch = 0; batch < BoardInvestorCount / 500; ++batch) {
        QJsonArray rows;
        for (int index = batch * 500; index < (batch + 1) * 500; ++index) {
            rows.append(QJsonObject{{QStringLiteral("user_id"), userId},
                                    {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/board-%1").arg(index)},
                                    {QStringLiteral("name"), QStringLiteral("Investor %1").arg(index)},
                                    {QStringLiteral("contacted"), columns.at(index % columns.size())},
                                    {QStringLiteral("outreach_status"), QStringLiteral("not contacted")},
                                    {QStringLiteral("contact"), true},
                                    {QStringLiteral("archived"), false},
                                    {QStringLiteral("raw_apollo_people_data"), people},
                                    {QStringLiteral("raw_apollo_company_data"), company}});
        }
        if (!waitForBoardTask(insertBoardRows(rows)))
            qFatal("insert failed");
    }
}

// The view model's console lines go to a string while it is measured.
class QuietBoardConsole
{
public:
    QuietBoardConsole() : m_previous(std::cout.rdbuf(m_sink.rdbuf())) {}
    ~QuietBoardConsole() { std::cout.rdbuf(m_previous); }
    QuietBoardConsole(const QuietBoardConsole &) = delete;
    QuietBoardConsole &operator=(const QuietBoardConsole &) = delete;

private:
    std::stringstream m_sink;
    std::streambuf *m_previous;
};

void BM_LoadBoardIntoColumns(benchmark::State &state)
{
    static const bool filled = (fillBoard(), true);
    benchmark::DoNotOptimize(filled);
    QTemporaryDir folders;
    PythonBridgeService::Config config;
    config.scriptsSource = folders.filePath(QStringLiteral("scripts"));
    config.agentFolder = folders.filePath(QStringLiteral("agent"));
    PythonBridgeService bridge(config);
    InvestorOutreachViewModel model(&bridge, &ProcessingStateManager::shared());
    QList<BoardColumnModel *> columns;
    for (const BoardColumn &column : BoardColumns::all())
        columns.append(new BoardColumnModel(&model, column, &model));
    for (auto _ : state) {
        QuietBoardConsole quiet;
        waitForBoardLoad(model.loadInvestors());
    }
    int shown = 0;
    for (const BoardColumnModel *column : columns)
        shown += column->rowCount();
    state.counters["investors"] = double(model.investors().size());
    state.counters["in_columns"] = double(shown);
}

} // namespace

BENCHMARK(BM_LoadBoardIntoColumns)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("DORIZOZO_DATA_DIR", home.filePath(QStringLiteral("data")).toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
