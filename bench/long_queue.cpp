// A research queue of 200,000 people, in the flows a founder meets it in, each measured apart over
// an account of its own, signed up afresh with its own queue, so that the flows run in any order:
// the long list opened in the application's shell (until its table holds every row), a research
// start there (until the start has launched its first batch, here refused by a bridge without
// Python), a Stop given right after a start and a start again after that Stop, a batch of 50
// whose profiles fail at once (the application's research script with no LinkedIn source folder
// prints an error line for each and exits) and a batch whose profiles finish and fail one by one
// (half of them in the source folder), both through the real script's output lines, the
// shortlist's queue check and its research start, "Delete all investors from this view" with its
// question answered, the queue read back as at a restart (alone, and with the long list shown
// while it is read), and the application's shell as it is built at a sign-in or restart (its
// first screen, the Investor Database, until it is shown and the queue read) and a visit of that
// screen from another one.
// Reported for each: longest_stall_ms, the longest time the main thread went without handling
// events (the window froze that long; the aim is under 100 ms), and longest_stall_cpu_ms, the
// most processor time the main thread spent in one such gap. Every wait for a flow's state is
// bounded and ends the program at once, naming that state, when the bound passes.
#include "AppAccount.h"
#include "BenchEnvironment.h"
#include "DecliningPrompts.h"
#include "MainThreadStalls.h"
#include "ResearchScripts.h"
#include "TaskCompletion.h"
#include "app/ContentView.h"
#include "app/SidebarRow.h"
#include "features/csv/CSVInvestorTableView.h"
#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVUploadView.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "models/OnboardingProfile.h"
#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/research/CSVUploadViewModel.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "support/ConsoleCapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr int QueuedPeople = 200000;
// The research batch of a founder who kept the default batch size.
constexpr int BatchPeople = 50;

QString queuedLink(int index)
{
    return QStringLiteral("https://www.linkedin.com/in/queued-investor-%1").arg(index);
}

// The session's bridge finds no Python, so no script runs while the flows are measured.
struct BridgeWithoutPython
{
    QTemporaryDir folder;
    std::unique_ptr<PythonBridgeService> bridge;
    std::unique_ptr<SessionServicesScope> scope;

    BridgeWithoutPython()
    {
        PythonBridgeService::Config config = PythonBridgeService::defaultConfig();
        config.agentFolder = folder.filePath(QStringLiteral("agent"));
        config.pythonCandidates = {folder.filePath(QStringLiteral("no-python3"))};
        bridge = std::make_unique<PythonBridgeService>(config);
        bridge->setPrompts(std::make_shared<DecliningPrompts>());
        scope = std::make_unique<SessionServicesScope>(SessionServices{.bridge = bridge.get()});
    }
};

// The settings the founder signed in now left, every key of their account, removed once saved.
void forgetTheFounder()
{
    ResearchQueueStore::waitUntilSaved();
    const QString user = AuthService::shared().currentUser()->id;
    Defaults &defaults = Defaults::standard();
    for (const QString &key : defaults.keys()) {
        if (key.endsWith(user, Qt::CaseInsensitive))
            defaults.remove(key);
    }
    ResearchQueueStore::waitUntilSaved();
}

// A founder signed up afresh, with nobody researched, queued or counted today. The founder of
// the flow before leaves nothing in the settings file first, so that it holds one long queue,
// as a founder's does.
void signInFreshFounder()
{
    static int founders = 0;
    ResearchQueueStore &store = ResearchQueueStore::shared();
    if (founders++ > 0)
        forgetTheFounder();
    OnboardingProfile profile = OnboardingProfile::emptyProfile();
    // The answers a research start asks for.
    profile.businessDetails = QStringLiteral("Lab notebooks");
    profile.productDescription = QStringLiteral("A notebook that files itself");
    profile.achievements = QStringLiteral("120 paying labs");
    profile.billboard = QStringLiteral("Seed round");
    AppAccount::signUpOnboarded(QStringLiteral("long-queue-%1@example.com").arg(founders), profile);
    TaskCompletion::waitUntil("the new founder's queue to be read", [&store] { return !store.isLoading(); });
}

// The queue holds QueuedPeople pending people, saved, and nothing else of the long list.
void fillTheQueue()
{
    QList<InvestorData> entries;
    entries.reserve(QueuedPeople);
    for (int index = 0; index < QueuedPeople; ++index)
        entries.append(InvestorData::pending(queuedLink(index)));
    ResearchQueueStore::shared().replaceAll(entries);
    ResearchQueueStore::waitUntilSaved();
}

void waitForResearchToRest()
{
    TaskCompletion::waitUntil("the research run to end", [] { return !SessionServices::currentRuns().isResearchHeld(); });
}

QCoro::Task<bool> pythonFound()
{
    co_return true;
}

// Events handled for a moment more, so that the work a screen leaves queued is measured too.
void settle()
{
    waitFor([] { return false; }, std::chrono::milliseconds(200));
}

// The shell built and shown as the application builds it for a signed-in founder, until its
// first screen, the Investor Database, is shown and the queue is read.
struct ShownShell
{
    std::unique_ptr<ContentView> shell;

    explicit ShownShell(MainThreadStalls &stalls)
    {
        stalls.mark("shell built and shown");
        shell = std::make_unique<ContentView>();
        shell->resize(1440, 900);
        shell->show();
        waitUntilShown(QStringLiteral("Investor Database"));
        stalls.mark("queue read");
        TaskCompletion::waitUntil("the queue to be read", [] { return !ResearchQueueStore::shared().isLoading(); });
        settle();
    }

    // The founder's click on a sidebar row, until its screen is shown.
    void open(MainThreadStalls &stalls, const QString &row)
    {
        stalls.mark("sidebar row clicked");
        auto *sidebarRow = shell->findChild<SidebarRow *>(QStringLiteral("sidebarRow_") + row);
        if (!sidebarRow)
            qFatal("no sidebar row %s to click", qPrintable(row));
        sidebarRow->click();
        waitUntilShown(row);
        settle();
    }

    template<typename Screen>
    Screen *shown() const
    {
        auto *screen = qobject_cast<Screen *>(shell->detailWidget());
        if (!screen)
            qFatal("the shell shows %s, not the screen asked for", qPrintable(shell->shownScreenName()));
        return screen;
    }

private:
    void waitUntilShown(const QString &row)
    {
        const QByteArray what = "the screen " + row.toUtf8() + " to be shown";
        TaskCompletion::waitUntil(what.constData(), [&] { return shell->shownScreenName() == row && shell->detailWidget()->isVisible(); });
    }
};

// The long list opened from the shell's sidebar, until its table holds every queued person.
struct ShownLongList
{
    CSVUploadView *screen;
    CSVInvestorTableView *table;

    ShownLongList(ShownShell &shell, MainThreadStalls &stalls)
    {
        shell.open(stalls, QStringLiteral("My Investor Longlist"));
        screen = shell.shown<CSVUploadView>();
        table = screen->findChild<CSVInvestorTableView *>(QStringLiteral("csvInvestorTable"));
        screen->controller()->setPythonCheck(pythonFound);
        TaskCompletion::waitUntil("the long list's table to hold every queued person", [this] {
            return !screen->controller()->viewModel()->isCheckingSupabase() && table->model()->rowCount() == QueuedPeople;
        });
    }

    // Run Research Agent pressed, until the run holds the research.
    void startResearch(MainThreadStalls &stalls)
    {
        stalls.mark("start");
        click(QStringLiteral("runResearchAgentButton"));
        TaskCompletion::waitUntil("the research run to start", [] { return SessionServices::currentRuns().isResearchHeld(); });
    }

    // Stop pressed, until the run has ended.
    void stopResearch(MainThreadStalls &stalls)
    {
        stalls.mark("stop");
        SessionServices::currentRuns().researchRecord()->requestStop();
        waitForResearchToRest();
    }

    void click(const QString &name)
    {
        auto *button = screen->findChild<QAbstractButton *>(name);
        if (!button || !button->isVisible() || !button->isEnabled())
            qFatal("no button %s to click", qPrintable(name));
        button->click();
    }
};

// One flow per iteration over the freshly filled queue of a founder of its own, with the
// session's bridge a Bridge; the longest stall of all is reported.
// prepare: done to the filled queue before each flow, not measured.
template<typename Bridge = BridgeWithoutPython>
void measure(benchmark::State &state, const std::function<void(MainThreadStalls &)> &flow, const std::function<void()> &prepare = {})
{
    Bridge bridge;
    double longest = 0;
    double longestCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        signInFreshFounder();
        fillTheQueue();
        if (prepare)
            prepare();
        state.ResumeTiming();
        ConsoleCapture quiet;
        MainThreadStalls stalls;
        flow(stalls);
        stalls.mark("end");
        longest = std::max(longest, stalls.longestMs());
        longestCpu = std::max(longestCpu, stalls.longestCpuMs());
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_stall_cpu_ms"] = longestCpu;
}

// The same from the founder's shell, built and shown before each flow and not measured: the flow
// starts on its first screen, as a founder's visit does, and ends with the shell closed.
// prepare: done to the filled queue before the shell is built.
template<typename Bridge = BridgeWithoutPython>
void measureInShell(benchmark::State &state, const std::function<void(ShownShell &, MainThreadStalls &)> &flow, const std::function<void()> &prepare = {})
{
    std::unique_ptr<ShownShell> shell;
    measure<Bridge>(
        state,
        [&](MainThreadStalls &stalls) {
            flow(*shell, stalls);
            stalls.mark("shell closed");
            shell.reset();
        },
        [&] {
            if (prepare)
                prepare();
            ConsoleCapture quiet;
            MainThreadStalls unmeasured;
            shell = std::make_unique<ShownShell>(unmeasured);
        });
}

void BM_LongListShown(benchmark::State &state)
{
    measureInShell(state, [](ShownShell &shell, MainThreadStalls &stalls) { ShownLongList longList(shell, stalls); });
}

void BM_LongListStart(benchmark::State &state)
{
    measureInShell(state, [](ShownShell &shell, MainThreadStalls &stalls) {
        ShownLongList longList(shell, stalls);
        longList.startResearch(stalls);
        waitForResearchToRest();
    });
}

void BM_LongListStartThenStop(benchmark::State &state)
{
    measureInShell(state, [](ShownShell &shell, MainThreadStalls &stalls) {
        ShownLongList longList(shell, stalls);
        longList.startResearch(stalls);
        longList.stopResearch(stalls);
    });
}

// Run Research Agent pressed again after a Stop, on the same screen.
void BM_LongListStartAgainAfterStop(benchmark::State &state)
{
    measureInShell(state, [](ShownShell &shell, MainThreadStalls &stalls) {
        ShownLongList longList(shell, stalls);
        longList.startResearch(stalls);
        longList.stopResearch(stalls);
        longList.startResearch(stalls);
        longList.stopResearch(stalls);
    });
}

void BM_LongListDeleteAll(benchmark::State &state)
{
    measureInShell(state, [](ShownShell &shell, MainThreadStalls &stalls) {
        ShownLongList longList(shell, stalls);
        stalls.mark("delete all asked");
        longList.click(QStringLiteral("deleteAllInvestorsButton"));
        QMessageBox *question = nullptr;
        TaskCompletion::waitUntil("the delete-all question", [&] {
            return (question = longList.screen->findChild<QMessageBox *>(QStringLiteral("deleteAllInvestorsQuestion"))) && question->isVisible();
        });
        stalls.mark("delete all answered");
        question->findChild<QAbstractButton *>(QStringLiteral("deleteAllConfirmButton"))->click();
        TaskCompletion::waitUntil("the queue and the long list's table to be empty",
                                  [&] { return ResearchQueueStore::shared().entries().isEmpty() && longList.table->model()->rowCount() == 0; });
    });
}

// Run Research Agent pressed, until the first batch's child has come and exited and the run has
// come to rest (stopped in its cooldown when it pauses there).
void researchFirstBatch(ShownShell &shell, MainThreadStalls &stalls)
{
    ShownLongList longList(shell, stalls);
    longList.startResearch(stalls);
    stalls.mark("batch researched");
    bool childSeen = false;
    const auto childCameAndWent = [&childSeen] {
        const bool running = !CSVUploadViewModel::runningResearchChildren().isEmpty();
        childSeen = childSeen || running;
        return childSeen && !running;
    };
    TaskCompletion::waitUntil("the first batch's research child to come and exit", childCameAndWent);
    if (SessionServices::currentRuns().isResearchHeld())
        longList.stopResearch(stalls);
}

// The application's research script, its pauses between profiles shortened.
struct ScriptsWithoutSource
{
    ResearchScripts scripts;
    ScriptsWithoutSource() { DelayScale::setFactor(0.01); }
    ~ScriptsWithoutSource() { DelayScale::setFactor(1.0); }
};

// The same with every other person of the first batch in the LinkedIn source folder.
struct ScriptsWithHalfTheBatch : ScriptsWithoutSource
{
    ScriptsWithHalfTheBatch()
    {
        QStringList found;
        for (int index = 0; index < BatchPeople; index += 2)
            found.append(queuedLink(index));
        scripts.useSourceFor(found);
    }
};

void BM_LongListBatchFails(benchmark::State &state)
{
    measureInShell<ScriptsWithoutSource>(state, researchFirstBatch);
}

void BM_LongListBatchFinishesAndFails(benchmark::State &state)
{
    measureInShell<ScriptsWithHalfTheBatch>(state, researchFirstBatch);
}

// The shortlist opened from the shell, its queue counted against the researched profiles, then
// its start.
void BM_ShortlistQueueCheckAndStart(benchmark::State &state)
{
    measureInShell(state, [](ShownShell &shell, MainThreadStalls &stalls) {
        shell.open(stalls, QStringLiteral("My Investor Shortlist"));
        auto *screen = shell.shown<InvestorTableView>();
        TaskCompletion::waitUntil("the shortlist to load", [screen] { return !screen->viewModel()->isLoading(); });
        stalls.mark("queue check");
        TaskCompletion::finish(screen->processingQueue()->refreshProcessedCount());
        stalls.mark("start");
        TaskCompletion::finish(screen->processingQueue()->startManualProcessing());
        waitForResearchToRest();
    });
}

// The stored queue read again, as the next start of the application reads it at sign-in, until
// the lists read are installed.
void readTheQueueAgain(MainThreadStalls &stalls)
{
    stalls.mark("read");
    ResearchQueueStore &store = ResearchQueueStore::shared();
    store.reloadForCurrentUser();
    TaskCompletion::waitUntil("the queue to be read", [&store] { return !store.isLoading(); });
    stalls.mark("read installed");
    if (store.entries().size() != QueuedPeople)
        qFatal("the queue read back holds %lld people", static_cast<long long>(store.entries().size()));
}

// The settings file as the next start reads it before its first window: every value of a copy
// (a settings object of the file itself answers from what this process holds of it).
double settingsFileReadMs()
{
    ResearchQueueStore::waitUntilSaved();
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copy.conf"));
    if (!QFile::copy(Defaults::openSettings()->fileName(), copy))
        qFatal("could not copy the settings file");
    QElapsedTimer clock;
    clock.start();
    const QSettings settings(copy, QSettings::IniFormat);
    qsizetype bytes = 0;
    for (const QString &key : settings.allKeys())
        bytes += settings.value(key).toByteArray().size();
    benchmark::DoNotOptimize(bytes);
    return clock.nsecsElapsed() / 1e6;
}

// The read at a restart with its size and times: the settings file read whole at the start, and
// the queue read from it until it is installed.
void measureReadAtRestart(benchmark::State &state, const std::function<void()> &prepare = {})
{
    double readMs = 0;
    measure(
        state,
        [&readMs](MainThreadStalls &stalls) {
            QElapsedTimer clock;
            clock.start();
            readTheQueueAgain(stalls);
            readMs = clock.nsecsElapsed() / 1e6;
        },
        prepare);
    state.counters["queue_read_ms"] = readMs;
    state.counters["settings_file_read_ms"] = settingsFileReadMs();
    state.counters["settings_file_mb"] = QFileInfo(Defaults::openSettings()->fileName()).size() / 1e6;
}

void BM_QueueReadAtRestart(benchmark::State &state)
{
    measureReadAtRestart(state);
}

// The same over the queue as an older release stored it, plain JSON: it is still read.
void BM_OlderQueueReadAtRestart(benchmark::State &state)
{
    measureReadAtRestart(state, [] {
        ResearchQueueStore &store = ResearchQueueStore::shared();
        Defaults::standard().setData(store.userKey(ResearchQueueStore::investorsKey), InvestorData::listToJson(store.entries()));
        ResearchQueueStore::waitUntilSaved();
    });
}

// The long list shown while the queue is read at sign-in, until its table holds every person.
void BM_QueueReadWithLongListShown(benchmark::State &state)
{
    measureInShell(state, [](ShownShell &shell, MainThreadStalls &stalls) {
        stalls.mark("read");
        ResearchQueueStore::shared().reloadForCurrentUser();
        ShownLongList longList(shell, stalls);
    });
}

// A founder who added 500 of the queued people from the Investor Database.
void storeAddedPeople()
{
    QJsonArray added;
    for (int index = 0; index < 500; ++index)
        added.append(queuedLink(index * 397));
    Defaults::standard().setData(ResearchQueueStore::shared().userKey(QStringLiteral("AddedInvestors")), QJsonDocument(added).toJson());
}

// A sign-in or a restart: the stored queue is read while the shell is built over it.
void BM_ShellAtSignIn(benchmark::State &state)
{
    measure(state, [](MainThreadStalls &stalls) {
        storeAddedPeople();
        stalls.mark("read");
        ResearchQueueStore::shared().reloadForCurrentUser();
        ShownShell shell(stalls);
    });
}

// The shell over the queue in hand, and the Investor Database visited again from the CRM.
void BM_ShellInvestorDatabaseVisit(benchmark::State &state)
{
    measureInShell(
        state,
        [](ShownShell &shell, MainThreadStalls &stalls) {
            shell.open(stalls, QStringLiteral("My Investor CRM"));
            shell.open(stalls, QStringLiteral("Investor Database"));
        },
        storeAddedPeople);
}

BENCHMARK(BM_LongListShown)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListStart)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListStartThenStop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListStartAgainAfterStop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListBatchFails)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListBatchFinishesAndFails)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongListDeleteAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShortlistQueueCheckAndStart)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QueueReadAtRestart)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OlderQueueReadAtRestart)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QueueReadWithLongListShown)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShellAtSignIn)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShellInvestorDatabaseVisit)->Unit(benchmark::kMillisecond)->Iterations(1);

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
