// A 162,000-row LinkedIn Connections export (about 18 MB) imported as the founder imports it on
// each screen, the screens shown: the header for the column chooser, then the chosen column; on
// the long list also the reconciliation with researched profiles that follows, until its table
// holds every row and has painted; on the shortlist also the import without research of files of
// the founder's own messages of 20,000 and 200,000 people, which stores every row and reloads the
// list until the table shows them, and the shortlist opened over 162,000 stored rows. Reported:
// longest_stall_ms, the longest time the main thread went without handling events (the window
// froze that long; the aim is under 100 ms), and longest_stall_cpu_ms, the most processor time
// the main thread spent in one such gap (on a loaded machine a gap also holds the time the thread
// waited for a processor, so this is the part the code itself is to blame for), beside the
// import's whole time.
#include "AppAccount.h"
#include "BenchEnvironment.h"
#include "MainThreadStalls.h"
#include "TaskCompletion.h"
#include "features/csv/CSVInvestorTableView.h"
#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVUploadView.h"
#include "features/shortlist/InvestorTableImports.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/SkipResearchRows.h"
#include "models/OnboardingProfile.h"
#include "models/SidebarSelection.h"
#include "platform/SystemLog.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "support/ConsoleCapture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int ExportRows = 162000;
// The URL column of the export.
constexpr int LinkColumn = 2;

const QUrl &connectionsExport()
{
    static QTemporaryDir folder;
    static const QUrl file = [] {
        QByteArray csv = "Notes:\r\n\"When exporting your connection data, you may notice that some of the email addresses are missing.\"\r\n\r\n"
                         "First Name,Last Name,URL,Email Address,Company,Position,Connected On\r\n";
        for (int index = 0; index < ExportRows; ++index)
            csv += QStringLiteral("First%1,Last%1,https://www.linkedin.com/in/investor-%1,i%1@example.com,\"Fund %1, LLC\",Partner,%2 Mar 2024\r\n")
                       .arg(index)
                       .arg(index % 28 + 1)
                       .toUtf8();
        QFile written(folder.filePath(QStringLiteral("Connections.csv")));
        if (!written.open(QIODevice::WriteOnly) || written.write(csv) != csv.size())
            qFatal("could not write the export");
        return QUrl::fromLocalFile(written.fileName());
    }();
    return file;
}

void signInFounder()
{
    static const bool signedIn = [] {
        AppAccount::signUpOnboarded(QStringLiteral("csv-import@example.com"), OnboardingProfile::emptyProfile());
        return true;
    }();
    benchmark::DoNotOptimize(signedIn);
}

void emptyTheQueue()
{
    ResearchQueueStore::shared().clear();
    ResearchQueueStore::shared().replaceCombinedProfiles({});
}

// One import per iteration into an empty queue; the longest stall of all iterations is reported.
template<typename Import>
void measureImports(benchmark::State &state, Import importFile)
{
    signInFounder();
    const QUrl &file = connectionsExport();
    double longest = 0;
    double longestCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyTheQueue();
        state.ResumeTiming();
        ConsoleCapture quiet;
        MainThreadStalls stalls;
        importFile(file, stalls);
        longest = std::max(longest, stalls.longestMs());
        longestCpu = std::max(longestCpu, stalls.longestCpuMs());
        if (ResearchQueueStore::shared().entries().size() != ExportRows)
            qFatal("the import queued %lld of %d people", static_cast<long long>(ResearchQueueStore::shared().entries().size()), ExportRows);
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_stall_cpu_ms"] = longestCpu;
    state.counters["queued"] = static_cast<double>(ResearchQueueStore::shared().entries().size());
}

QCoro::Task<bool> pythonFound()
{
    co_return true;
}

void BM_LongListImport(benchmark::State &state)
{
    measureImports(state, [](const QUrl &file, MainThreadStalls &stalls) {
        SidebarSelection selection;
        CSVUploadView screen(&selection);
        screen.controller()->setPythonCheck(pythonFound);
        screen.resize(1440, 900);
        screen.show();
        CSVUploadViewModel &viewModel = *screen.controller()->viewModel();
        auto *table = screen.findChild<CSVInvestorTableView *>(QStringLiteral("csvInvestorTable"));
        stalls.mark("header");
        TaskCompletion::finish(viewModel.loadCSVHeaders(file));
        bool reconciled = false;
        QObject::connect(&viewModel, &CSVUploadViewModel::combinedProfilesChanged, [&reconciled] { reconciled = true; });
        stalls.mark("column");
        // As the chooser's Confirm does; the import says its line once the reconciliation with
        // the researched profiles is done.
        TaskCompletion::finish(viewModel.processCSVWithSelectedColumn(LinkColumn));
        if (viewModel.showError())
            qFatal("the import failed: %s", qPrintable(viewModel.errorMessage()));
        stalls.mark("reconciliation");
        if (!waitFor([&] { return reconciled && !viewModel.isCheckingSupabase() && table->model()->rowCount() == ExportRows; },
                     TaskCompletion::patience))
            TaskCompletion::abandon();
        stalls.mark("table shown");
        table->viewport()->repaint();
        stalls.mark("end");
    });
}

// The shortlist screen, shown, with its own imports and queue.
struct ShownShortlist
{
    InvestorTableView screen;
    InvestorTableImports &imports;

    ShownShortlist()
        : imports(*screen.findChild<InvestorTableImports *>())
    {
        screen.resize(1440, 900);
        screen.show();
        if (!waitFor([this] { return !screen.viewModel()->isLoading(); }, TaskCompletion::patience))
            TaskCompletion::abandon();
    }
};

void BM_ShortlistImport(benchmark::State &state)
{
    measureImports(state, [](const QUrl &file, MainThreadStalls &stalls) {
        ShownShortlist shortlist;
        stalls.mark("header");
        TaskCompletion::finish(shortlist.imports.loadCSVHeaders(file));
        stalls.mark("column");
        TaskCompletion::finish(shortlist.imports.processCSVWithSelectedColumn(LinkColumn));
        // The queue's next sync tick counts the queue against the researched profiles.
        stalls.mark("sync tick");
        TaskCompletion::finish(shortlist.screen.processingQueue()->refreshProcessedCount());
        stalls.mark("end");
    });
}

// The reload's rows, stored once.
bool exportStored = false;

void storeTheExport()
{
    if (exportStored)
        return;
    const QString userId = AuthService::shared().currentUser().value().id.toLower();
    QJsonArray rows;
    for (int index = 0; index < ExportRows; ++index)
        rows.append(SkipResearchRows::profileInsert(userId, QStringLiteral("https://www.linkedin.com/in/investor-%1").arg(index),
                                                    QStringLiteral("First%1").arg(index), QStringLiteral("Fund %1, LLC").arg(index),
                                                    QStringLiteral("Partner")));
    AppAccount::insert(QStringLiteral("linkedin_profiles"), rows);
    exportStored = true;
}

// A file of the founder's own messages of this many people: the link, the name and the two
// messages of each, kept short so that 200,000 rows stay under the 20 MB a file may have.
QUrl messagesFile(int people)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("messages-%1.csv").arg(people));
    if (QFile::exists(path))
        return QUrl::fromLocalFile(path);
    QByteArray csv = "LinkedIn,Name,Connect,Cold\r\n";
    for (int index = 0; index < people; ++index)
        csv += QStringLiteral("https://www.linkedin.com/in/pick-%1,Person %1,Hi %1,Coffee?\r\n").arg(index).toUtf8();
    QFile written(path);
    if (!written.open(QIODevice::WriteOnly) || written.write(csv) != csv.size())
        qFatal("could not write the file of messages");
    return QUrl::fromLocalFile(path);
}

QCoro::Task<bool> removedStoredPeople()
{
    BackendQuery removal = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    removal.deleteRows().eq(QStringLiteral("user_id"), AuthService::shared().currentUser().value().id.toLower());
    co_return (co_await removal.execute()).ok();
}

void forgetStoredPeople()
{
    if (!TaskCompletion::resultOf(removedStoredPeople()))
        qFatal("the stored people could not be removed");
    exportStored = false;
}

// The shortlist's import without research of a file of the founder's own messages into an empty
// shortlist: every row is stored as a researched profile (store_ms, from the chooser's last
// Confirm until the import's line, and people_per_s), then the shortlist reloads until its table
// shows them all (stall_before_reload_ms: the longest stall until the import's line).
void BM_ShortlistSkipResearchImport(benchmark::State &state)
{
    signInFounder();
    const int people = static_cast<int>(state.range(0));
    const QUrl file = messagesFile(people);
    double longest = 0;
    double longestCpu = 0;
    double beforeReload = 0;
    double storeMs = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        forgetStoredPeople();
        state.ResumeTiming();
        ConsoleCapture quiet;
        ShownShortlist shortlist;
        MainThreadStalls stalls;
        stalls.mark("header");
        TaskCompletion::finish(shortlist.imports.loadCSVHeaders(file));
        QElapsedTimer storing;
        QObject::connect(&shortlist.imports, &InvestorTableImports::importReported, [&](const QString &line) {
            if (line.startsWith(QStringLiteral("Reading")) || line.startsWith(QStringLiteral("Storing")))
                return;
            storeMs = static_cast<double>(storing.elapsed());
            beforeReload = std::max(beforeReload, stalls.longestMs());
            stalls.mark("reload");
        });
        stalls.mark("rows and inserts");
        storing.start();
        TaskCompletion::finish(shortlist.imports.processCSVWithSkipResearch({0, 1, 2, 3}));
        if (!waitFor([&] { return shortlist.screen.filteredInvestors().size() == people; }, TaskCompletion::patience))
            TaskCompletion::abandon();
        stalls.mark("end");
        longest = std::max(longest, stalls.longestMs());
        longestCpu = std::max(longestCpu, stalls.longestCpuMs());
        shown = shortlist.screen.filteredInvestors().size();
    }
    if (shown != people)
        qFatal("the shortlist shows %lld of %d people", static_cast<long long>(shown), people);
    forgetStoredPeople();
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_stall_cpu_ms"] = longestCpu;
    state.counters["stall_before_reload_ms"] = beforeReload;
    state.counters["store_ms"] = storeMs;
    state.counters["people_per_s"] = storeMs > 0 ? people * 1000.0 / storeMs : 0;
    state.counters["shown"] = static_cast<double>(shown);
}

// The shortlist opened over the 162,000 rows the import without research stored: from the
// screen's first load until its table shows them all.
void BM_ShortlistReload(benchmark::State &state)
{
    signInFounder();
    storeTheExport();
    double longest = 0;
    double longestCpu = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        ConsoleCapture quiet;
        MainThreadStalls stalls;
        stalls.mark("load");
        InvestorTableView screen;
        screen.resize(1440, 900);
        screen.show();
        if (!waitFor([&] { return !screen.viewModel()->isLoading() && screen.filteredInvestors().size() == ExportRows; }, TaskCompletion::patience))
            TaskCompletion::abandon();
        stalls.mark("end");
        longest = std::max(longest, stalls.longestMs());
        longestCpu = std::max(longestCpu, stalls.longestCpuMs());
        shown = screen.filteredInvestors().size();
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_stall_cpu_ms"] = longestCpu;
    state.counters["shown"] = static_cast<double>(shown);
}

BENCHMARK(BM_LongListImport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ShortlistImport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ShortlistSkipResearchImport)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShortlistReload)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("lumenvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Dorizozo"));
    SystemLog::shared().setSyslogEnabled(false);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
