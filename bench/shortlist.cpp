// The investor shortlist with 5,000 researched investors carrying realistic enrichment data:
// loading from the embedded backend (paged past its 1,000-row cap), re-filtering on a keystroke,
// laying out every row's height, painting one screenful, and opening the processing-queue popup
// on 10,000 queued links. Bounds: load 2 s, keystroke 20 ms, screenful 16 ms, popup 100 ms.
#include "AppAccount.h"
#include "BenchEnvironment.h"
#include "TaskCompletion.h"
#include "features/shortlist/InvestorRowView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ProcessingQueuePopupView.h"
#include "features/shortlist/ShortlistFiltering.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "support/ConsoleCapture.h"

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int ShortlistInvestorCount = 5000;
constexpr int ShortlistQueueLength = 10000;

// The outcome of a load is read from the model's error, not from loadInvestors itself, so this
// wrapper turns it into a bool once the load has ended. The coroutine keeps just the pointer, so
// the model must outlive the task.
QCoro::Task<bool> loadShortlistOnce(InvestorTableViewModel *model)
{
    co_await model->loadInvestors();
    co_return !model->error().has_value();
}

void fillShortlist()
{
    const QString userId = AppAccount::signUp(QStringLiteral("shortlist@example.com")).toLower();
    // Written as a Python literal, with single quotes and True, unlike the company column's JSON.
    // The employment entry is repeated eight times, each with its comma, so the list ends in a
    // trailing comma, which Python accepts and JSON does not.
    const QString people = QStringLiteral("{'name': 'Investor', 'title': 'Partner', 'headline': 'Partner at a seed fund', 'city': 'Berlin', "
                                          "'country': 'Germany', 'photo_url': 'https://img.example/p.jpg', 'employment_history': [%1]}")
                               .arg(QStringLiteral("{'title': 'Partner', 'organization_name': 'Fund', 'organization_id': 'o1', 'current': True}, ").repeated(8));
    // Keyed by "o1", the organization_id of the employment entries above, so the two columns refer
    // to the same company. The description is 34 characters repeated 20 times, 680 in all.
    const QString company = QStringLiteral("{\"o1\": {\"organization\": {\"name\": \"Fund\"}, \"enhanced_brief_description\": \"%1\", "
                                           "\"enhanced_keywords\": [\"fintech\", \"seed\", \"saas\", \"climate\", \"ai\", \"health\"]}}")
                                .arg(QStringLiteral("A seed fund for European fintech. ").repeated(20));
    QJsonArray rows;
    for (int index = 0; index < ShortlistInvestorCount; ++index) {
        // The index keeps links and names distinct. Scores cycle from 0.00 to 0.99: row 250 gets
        // 0.50, and each score falls on 50 of the 5,000 rows.
        rows.append(QJsonObject{{QStringLiteral("user_id"), userId},
                                {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/shortlist-%1").arg(index)},
                                {QStringLiteral("name"), QStringLiteral("Investor %1").arg(index)},
                                {QStringLiteral("headline"), QStringLiteral("Partner at a seed fund")},
                                {QStringLiteral("location"), QStringLiteral("Berlin, Germany")},
                                {QStringLiteral("reason"), QStringLiteral("Backs fintech at seed • Led rounds • Writes first cheques").repeated(3)},
                                {QStringLiteral("final_similarity_score"), (index % 100) / 100.0},
                                {QStringLiteral("archived"), false},
                                {QStringLiteral("raw_apollo_people_data"), people},
                                {QStringLiteral("raw_apollo_company_data"), company}});
    }
    AppAccount::insert(QStringLiteral("linkedin_profiles"), rows);
}

// The first benchmark to call this pays for sign-up, rows and first load before its timing loop
// starts; later calls get the same model back. It is never deleted, so no destructor runs for it
// after main's QApplication has gone.
InvestorTableViewModel &loadedShortlist()
{
    static InvestorTableViewModel *model = [] {
        fillShortlist();
        auto *made = new InvestorTableViewModel;
        ConsoleCapture quiet;
        if (!TaskCompletion::resultOf(loadShortlistOnce(made)))
            qFatal("load failed");
        return made;
    }();
    return *model;
}

void BM_LoadShortlist(benchmark::State &state)
{
    // The model arrives already loaded, so each timed run is a reload over existing rows, not a
    // first load.
    InvestorTableViewModel &model = loadedShortlist();
    for (auto _ : state) {
        ConsoleCapture quiet;
        benchmark::DoNotOptimize(TaskCompletion::resultOf(loadShortlistOnce(&model)));
    }
    state.counters["investors"] = double(model.investors().size());
}

// One run covers all four queries, so its time has to be divided by the "keystrokes" counter
// before it is held against the bound: 40 ms here means 10 ms a keystroke.
void BM_FilterOnKeystroke(benchmark::State &state)
{
    const InvestorTableViewModel &model = loadedShortlist();
    const QStringList typed = {QStringLiteral("i"), QStringLiteral("in"), QStringLiteral("inv"), QStringLiteral("investor 4")};
    // Each query overwrites this, so the counter ends up with the matches of the last one,
    // "investor 4".
    qsizetype shown = 0;
    for (auto _ : state) {
        ConsoleCapture quiet;
        for (const QString &query : typed)
            shown = ShortlistFiltering::filteredInvestors(model.investors(), {}, query, ShortlistFiltering::ScoreSettings::of(model)).size();
    }
    state.counters["keystrokes"] = double(typed.size());
    state.counters["shown"] = double(shown);
}

void BM_RowHeightsOfTheWholeList(benchmark::State &state)
{
    const InvestorTableViewModel &model = loadedShortlist();
    for (auto _ : state) {
        qint64 total = 0;
        for (const Investor &investor : model.investors())
            total += InvestorRowView::height(investor, false);
        // Using the sum keeps the compiler from dropping the height calls as work without a
        // result.
        benchmark::DoNotOptimize(total);
    }
}

void BM_PaintOneScreenful(benchmark::State &state)
{
    const InvestorTableViewModel &model = loadedShortlist();
    QImage canvas(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Made anew in each run and ended at the close of its scope, since an image can have one
        // active painter at a time.
        QPainter painter(&canvas);
        int top = 0;
        // Stops at the first row that would start below the canvas; a row that straddles the edge
        // is still painted. With rows of 180 pixels the tops run 0, 180 and so on to 900, which
        // makes six rows.
        for (qsizetype row = 0; row < model.investors().size() && top < canvas.height(); ++row) {
            const Investor &investor = model.investors().at(row);
            // Measured inside the loop, so a screenful's time includes laying out its rows as well
            // as painting them.
            const int height = InvestorRowView::height(investor, false);
            InvestorRowView::paint(&painter, QRect(0, top, 1548, height), investor, {});
            top += height;
        }
    }
}

void BM_OpenQueuePopupOnTenThousandLinks(benchmark::State &state)
{
    // Called for its effect alone: an account is signed in before the queue store is filled, even
    // when the command line selects just this benchmark.
    loadedShortlist();
    QList<InvestorData> entries;
    for (int index = 0; index < ShortlistQueueLength; ++index)
        entries.append(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/queued-%1").arg(index)));
    ResearchQueueStore::shared().replaceAll(entries);
    ProcessingQueueManager queue(ResearchQueueStore::shared(), nullptr);
    QWidget host;
    host.resize(1400, 900);
    for (auto _ : state) {
        // Built and destroyed within the run, so the time includes tearing the popup down. It also
        // goes before its parent, which would otherwise try to delete an object on the stack.
        ProcessingQueuePopupView popup(&host, queue);
        popup.setPresented(true);
        benchmark::DoNotOptimize(popup.list()->model()->rowCount());
    }
}

} // namespace

BENCHMARK(BM_LoadShortlist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOnKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowHeightsOfTheWholeList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOneScreenful)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenQueuePopupOnTenThousandLinks)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Declared before the application, so it is also destroyed after it and the throw-away folder
    // outlasts everything the application still does while closing.
    BenchEnvironment environment;
    QApplication app(argc, argv);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
