// The lists that read the founder's people back, over 200,000 stored ones: the shortlist screen
// opened until its first page shows (first_page_ms) and until its table shows every row
// (whole_ms), with the time its first and its last page took to come (first_page_gap_ms,
// last_page_gap_ms: read by key, the two are alike); and the outreach board's load of the same
// people, all marked for contact, also read by key. Each flow checks that the founder has exactly
// 200,000 people stored before it starts and stores them again when not. Reported besides: longest_stall_ms,
// the longest time the main thread went without handling events, and longest_stall_cpu_ms, the
// most processor time it spent in one such gap.
#include "AppAccount.h"
#include "BenchEnvironment.h"
#include "MainThreadStalls.h"
#include "TaskCompletion.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/SkipResearchRows.h"
#include "platform/SystemLog.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/runs/RunCenter.h"
#include "support/ConsoleCapture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Times the two screens that read a founder's whole list of people, the shortlist and the outreach
// board. Both benchmarks first call storePeople, which signs the founder up once and makes sure
// the full list is stored, so either can run alone or after the other. The shortlist is driven as
// a real window, with its progress signal giving the arrival time of each page; the board's view
// model is loaded without a window. Stall figures are the worst over the iterations, the other
// figures those of the last one.
constexpr int StoredPeople = 200000;

// Needs a signed-in user, so storePeople signs up before anything calls this. Rows are stored and
// looked up with the same lower-case text, which keeps the filters matching.
QString founderId()
{
    return AuthService::shared().currentUser().value().id.toLower();
}

// The limit keeps the answer to one row, while the exact count covers all that match. A failed
// query gives no value, which is equal to no number, so storePeople then stores the people afresh.
QCoro::Task<std::optional<qint64>> storedPeopleCount()
{
    BackendQuery count = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    count.select(QStringLiteral("id")).eq(QStringLiteral("user_id"), founderId()).limit(1).exactCount();
    const BackendResult<QueryResponse> answer = co_await count.execute();
    co_return answer.ok() ? answer->count : std::nullopt;
}

QCoro::Task<bool> removedStoredPeople()
{
    BackendQuery removal = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    removal.deleteRows().eq(QStringLiteral("user_id"), founderId());
    co_return (co_await removal.execute()).ok();
}

// The founder signed in once, with exactly StoredPeople researched people marked for contact.
void storePeople()
{
    static const bool signedIn = (AppAccount::signUp(QStringLiteral("people-lists@example.com")), true);
    benchmark::DoNotOptimize(signedIn);
    if (TaskCompletion::resultOf(storedPeopleCount()) == StoredPeople)
        return;
    // Whatever is left goes first, even if only one person is missing: adding a full set to
    // 199,999 stored people would give 399,999, with links repeated.
    if (!TaskCompletion::resultOf(removedStoredPeople()))
        qFatal("the stored people could not be removed");
    const QString userId = founderId();
    QJsonArray rows;
    for (int index = 0; index < StoredPeople; ++index) {
        QJsonObject row = SkipResearchRows::profileInsert(userId, QStringLiteral("https://www.linkedin.com/in/listed-%1").arg(index),
                                                          QStringLiteral("Person %1").arg(index), QStringLiteral("Hi %1").arg(index),
                                                          QStringLiteral("Coffee?"));
        // QJsonObject::insert replaces an existing key, so this holds whatever profileInsert put
        // there.
        row.insert(QStringLiteral("contact"), true);
        rows.append(row);
    }
    AppAccount::insert(QStringLiteral("linkedin_profiles"), rows);
    // Counted again from the backend, so that no benchmark starts on a short list.
    if (TaskCompletion::resultOf(storedPeopleCount()) != StoredPeople)
        qFatal("the founder does not have %d people stored", StoredPeople);
}

void BM_ShortlistOpened(benchmark::State &state)
{
    storePeople();
    double longest = 0;
    double longestCpu = 0;
    double firstPageMs = 0;
    double wholeMs = 0;
    double firstGapMs = 0;
    double lastGapMs = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        ConsoleCapture quiet;
        MainThreadStalls stalls;
        QElapsedTimer opened;
        // Declared before the screen, as is the timer, so both outlive the connection whose
        // handler uses them.
        QList<qint64> pagesAt;
        stalls.mark("first page");
        InvestorTableView screen;
        QObject::connect(screen.viewModel(), &InvestorTableViewModel::loadProgressChanged, &screen, [&] {
            // A change that leaves no progress value is not a page and gets no entry.
            if (screen.viewModel()->loadProgress())
                pagesAt.append(opened.elapsed());
        });
        screen.resize(1440, 900);
        // Started after the screen is built, so first_page_ms and whole_ms leave out its
        // construction, though the benchmark's own iteration time includes it.
        opened.start();
        screen.show();
        // Waits for both signs: a page reported by the view model and rows present in the table. A
        // wait longer than the set patience abandons the run.
        if (!waitFor([&] { return !pagesAt.isEmpty() && !screen.filteredInvestors().isEmpty(); }, TaskCompletion::patience))
            TaskCompletion::abandon();
        firstPageMs = static_cast<double>(opened.elapsed());
        stalls.mark("rest");
        // The size must match exactly and loading must have ended, so neither a full table still
        // loading nor a load that stopped short counts as whole.
        if (!waitFor([&] { return !screen.viewModel()->isLoading() && screen.filteredInvestors().size() == StoredPeople; }, TaskCompletion::patience))
            TaskCompletion::abandon();
        wholeMs = static_cast<double>(opened.elapsed());
        stalls.mark("end");
        longest = std::max(longest, stalls.longestMs());
        longestCpu = std::max(longestCpu, stalls.longestCpuMs());
        shown = screen.filteredInvestors().size();
        // Pages at 40, 90, 140 and 200 ms give a first gap of 50 and a last gap of 60. With two
        // pages both gaps are the same one, and with fewer there is none, shown as 0.
        firstGapMs = pagesAt.size() > 1 ? static_cast<double>(pagesAt[1] - pagesAt[0]) : 0;
        lastGapMs = pagesAt.size() > 1 ? static_cast<double>(pagesAt.last() - pagesAt[pagesAt.size() - 2]) : 0;
    }
    state.counters["first_page_ms"] = firstPageMs;
    state.counters["whole_ms"] = wholeMs;
    state.counters["first_page_gap_ms"] = firstGapMs;
    state.counters["last_page_gap_ms"] = lastGapMs;
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_stall_cpu_ms"] = longestCpu;
    state.counters["shown"] = static_cast<double>(shown);
}

void BM_BoardLoaded(benchmark::State &state)
{
    storePeople();
    QTemporaryDir folders;
    PythonBridgeService::Config config;
    config.scriptsSource = folders.filePath(QStringLiteral("scripts"));
    config.agentFolder = folders.filePath(QStringLiteral("agent"));
    PythonBridgeService bridge(config);
    double longest = 0;
    double longestCpu = 0;
    qsizetype loaded = 0;
    for (auto _ : state) {
        ConsoleCapture quiet;
        // A new model for each iteration, so the load never starts from a filled one; it is made
        // before the stall watch, which leaves its construction out.
        InvestorOutreachViewModel model(&bridge, &RunCenter::shared());
        MainThreadStalls stalls;
        stalls.mark("load");
        TaskCompletion::finish(model.loadInvestors());
        stalls.mark("end");
        longest = std::max(longest, stalls.longestMs());
        longestCpu = std::max(longestCpu, stalls.longestCpuMs());
        loaded = model.investors().size();
    }
    // A partial load would look fast, so it ends the program before the counters are set.
    if (loaded != StoredPeople)
        qFatal("the board loaded %lld of %d people", static_cast<long long>(loaded), StoredPeople);
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_stall_cpu_ms"] = longestCpu;
    state.counters["loaded"] = static_cast<double>(loaded);
}

// Fixed counts keep the library from repeating these long runs to reach its minimum time.
BENCHMARK(BM_ShortlistOpened)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BoardLoaded)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    // The shortlist is a widget, and widgets need a QApplication; a QCoreApplication would not do
    // here.
    QApplication app(argc, argv);
    // Qt builds settings and data paths from these two names, so they are set before a benchmark
    // can ask for one.
    QCoreApplication::setOrganizationName(QStringLiteral("lumenvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Dorizozo"));
    SystemLog::shared().setSyslogEnabled(false);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
