// The outreach board's load: 2,000 researched investors marked for contact, each with raw
// provider data, loaded from the embedded backend (paged past its 1,000-row cap) and sorted into
// the board's seven columns. Bound: 300 ms per load. The account session runs on a throw-away
// data folder.
#include "AppAccount.h"
#include "BenchEnvironment.h"
#include "TaskCompletion.h"
#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "services/automation/PythonBridgeService.h"
#include "services/runs/RunCenter.h"
#include "support/ConsoleCapture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times how long the outreach view model takes to load a full board from the backend. The first
// call of the benchmark signs up an account and stores the investors; later calls reuse them. The
// column models are attached to the view model before the first load, and the same view model is
// loaded again in each iteration. After the timed loop the columns' row counts are added up, to be
// held against the number of investors loaded.
constexpr int BoardInvestorCount = 2000;

void fillBoard()
{
    const QString userId = AppAccount::signUp(QStringLiteral("board@example.com"));
    // Investors take the columns in turn: index 0 goes to the first, 6 to the last and 7 to the
    // first again. As 2,000 = 7 × 285 + 5, the first five columns get 286 each and the last two
    // 285.
    const QStringList columns{QStringLiteral("ToBeContacted"), QStringLiteral("Contacted"), QStringLiteral("Next Step Call"),
                              QStringLiteral("Pitched"), QStringLiteral("Diligence"), QStringLiteral("Won"), QStringLiteral("Lost")};
    // Written as a Python literal, with single quotes, True and a comma after the last of the
    // eight jobs, so a strict JSON parser rejects it. The company data below is real JSON, and its
    // key o1 matches the organization_id here.
    const QString people = QStringLiteral("{'name': 'Investor', 'title': 'Partner', 'headline': 'Partner at a seed fund', "
                                          "'photo_url': 'https://img.example/p.jpg', 'employment_history': [%1]}")
                               .arg(QStringLiteral("{'title': 'Partner', 'organization_name': 'Fund', 'organization_id': 'o1', 'current': True}, ").repeated(8));
    const QString company = QStringLiteral("{\"o1\": {\"organization\": {\"name\": \"Fund\", \"estimated_num_employees\": 40}, "
                                           "\"enhanced_brief_description\": \"%1\", \"enhanced_keywords\": [\"fintech\", \"seed\"]}}")
                                .arg(QStringLiteral("A seed fund for European fintech. ").repeated(20));
    QJsonArray rows;
    for (int index = 0; index < BoardInvestorCount; ++index) {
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
    AppAccount::insert(QStringLiteral("linkedin_profiles"), rows);
}

void BM_LoadBoardIntoColumns(benchmark::State &state)
{
    // The library may call this function several times while it looks for an iteration count. The
    // static runs fillBoard on the first call only, and outside the timed loop.
    static const bool filled = (fillBoard(), true);
    benchmark::DoNotOptimize(filled);
    // Declared before the bridge, so the folder is removed only after the bridge that was given
    // its paths is gone.
    QTemporaryDir folders;
    PythonBridgeService::Config config;
    config.scriptsSource = folders.filePath(QStringLiteral("scripts"));
    config.agentFolder = folders.filePath(QStringLiteral("agent"));
    PythonBridgeService bridge(config);
    InvestorOutreachViewModel model(&bridge, &RunCenter::shared());
    QList<BoardColumnModel *> columns;
    // Made before the loop, so that whatever work the columns do while the model fills is part of
    // the measured load.
    for (const BoardColumn &column : BoardColumns::all())
        columns.append(new BoardColumnModel(&model, column, &model));
    for (auto _ : state) {
        ConsoleCapture quiet;
        TaskCompletion::finish(model.loadInvestors());
    }
    // Equals the investors counter when each investor lands in exactly one column; a lower sum
    // means some are in none.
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
    BenchEnvironment environment;
    QCoreApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
