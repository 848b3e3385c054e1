// Runs and navigation through the application's shell: a founder starts a run on its screen,
// looks at another screen, minimises and restores the window and comes back; the run went on,
// its screen shows it again with its Stop, a start elsewhere meanwhile is refused in words, and
// the run ends as it should (finished, or "Stopped") with exactly one automation process. Each
// kind of run is a row of the table below: a new kind adds a row.
#include "support/HeldChildren.h"
#include "ResearchNavigationFixture.h"

#include "SqliteDatabase.h"
#include "app/SidebarViewModel.h"
#include "features/csv/CSVInvestorTableModel.h"
#include "features/csv/CSVInvestorTableView.h"
#include "features/csv/CSVUploadView.h"
#include "features/dashboard/DashboardView.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "features/search/AngelInvestorRowDelegate.h"
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/ExploreInvestorsView.h"
#include "features/search/InvestorTableModel.h"
#include "features/search/InvestorTableSection.h"
#include "features/shortlist/InvestorTableView.h"
#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/DefaultsWriter.h"
#include "platform/DelayScale.h"
#include "platform/ProcessRegistry.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "services/tour/OnboardingTooltipManager.h"
#include "support/RunTask.h"
#include "ui/NoticeStrip.h"
#include "ui/OverlayHost.h"
#include "support/TestProfileTables.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

QCoro::Task<BackendResult<QueryResponse>> executeNavigationTestQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

} // namespace

class RunNavigationTest : public ResearchNavigationFixture
{
protected:
    static inline const QString otherPassword = QStringLiteral("another long passphrase");

    // How many log lines start with this since the log was cleared.
    static qsizetype loggedTimesStartingWith(const QString &prefix)
    {
        const QList<LogEntry> entries = SystemLog::shared().entries();
        return std::count_if(entries.cbegin(), entries.cend(), [&prefix](const LogEntry &entry) { return entry.message.startsWith(prefix); });
    }
    // How many research children the bridge started since the log was cleared.
    static qsizetype launchedChildren() { return loggedTimesStartingWith(QStringLiteral("Automation process started successfully")); }

    // The founder's researched-today count as the backend stores it, whoever is signed in.
    static qint64 researchedTodayOf(const QString &userId)
    {
        SqliteDatabase db;
        QString error;
        if (!db.open(QDir(AppSettings::shared().dataDirectory()).filePath(QStringLiteral("backend.sqlite")), &error))
            return -1;
        return db.scalar(QStringLiteral("SELECT coalesce(investors_researched_today, 0) FROM onboarding_profiles WHERE user_id = ?"), {userId.toLower()}, -1);
    }

    // Step two researches three investors; on step three the founder approves the first card,
    // declines the second and leaves the third; then comes back to the workflow after comeBack.
    // The workflow opens on step three with the third to review and the second declined.
    void reviewTwoOfThreeAndComeBack(const std::function<void()> &comeBack);

    // What a new process reads at start: the user defaults as the settings file holds them once
    // every write asked for is on disk.
    static void readDefaultsAsAtStart()
    {
        DefaultsWriter::shared().waitForPendingWrites();
        ASSERT_FALSE(DefaultsWriter::shared().saveState().failure().has_value());
        const std::unique_ptr<QSettings> file = Defaults::openSettings();
        Defaults &defaults = Defaults::standard();
        for (const QString &key : defaults.keys())
            if (!file->contains(key))
                defaults.noteStored(key, std::nullopt);
        for (const QString &key : file->allKeys())
            defaults.noteStored(key, file->value(key));
    }

    // Another founder, signed up on a client of their own and onboarded; their e-mail.
    static QString signUpAnotherFounder(BackendClient &other, const QTemporaryDir &folder)
    {
        other.setSessionFilePath(folder.filePath(QStringLiteral("other-session.json")));
        const QString email = QStringLiteral("other-%1@example.com").arg(UuidText::random().toString(QUuid::Id128).left(12));
        const auto signedUp = runTask(other.signUp(email, otherPassword));
        EXPECT_TRUE(signedUp && signedUp->ok());
        BackendQuery row = TestProfileTables::from(other, QStringLiteral("onboarding_profiles"));
        row.insert(QJsonObject{{QStringLiteral("first_name"), QStringLiteral("Bea")}, {QStringLiteral("onboarding_completed"), true}});
        const auto inserted = runTask(executeNavigationTestQuery(row));
        EXPECT_TRUE(inserted && inserted->ok());
        return email;
    }

    // The sidebar's sign-out, confirmed in its alert, until the founder is signed out.
    void signOutFromTheSidebar()
    {
        click(shell.get(), QStringLiteral("signOutButton"));
        auto *alert = shell->findChild<QMessageBox *>(QStringLiteral("signOutAlert"));
        ASSERT_NE(alert, nullptr);
        QTest::mouseClick(alert->findChild<QAbstractButton *>(QStringLiteral("signOutConfirmButton")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([] { return !AuthService::shared().isAuthenticated(); }, 30s));
    }

    // A start on every research screen while the stopped run of `stopped` still ends: each is
    // refused in words (or the screen offers none), the long list's start says "Stopping...",
    // step two that was stopped waits with "Stopping...", and the stopped run stays the one run.
    void expectEveryStartRefusedWhileStopping(const RunRow &stopped, const RunRecord *record)
    {
        const QString stoppingWords = QStringLiteral("The last run is still stopping...");
        for (const RunRow &other : runKinds()) {
            SCOPED_TRACE(std::string("a start on ") + other.name);
            ASSERT_NO_FATAL_FAILURE(open(other.screen));
            if (other.record == ::RunKind::WorkflowResearch && stopped.record == ::RunKind::WorkflowResearch) {
                EXPECT_TRUE(waitFor([this] { return shownText(QStringLiteral("stepControl")) == u"Stopping..."; }))
                    << shownText(QStringLiteral("stepControl")).toStdString();
            } else {
                const QStringList refused = sourceLinks(1);
                EXPECT_TRUE(other.refusesStart(*this, refused));
                if (other.record == ::RunKind::LongListResearch) {
                    EXPECT_EQ(buttonText(shown<CSVUploadView>(), QStringLiteral("runResearchAgentButton")), QStringLiteral("Stopping..."));
                } else if (other.record != ::RunKind::ShortlistRerun) {
                    EXPECT_TRUE(CSVUploadViewModel::refusalWhileAnotherRuns().startsWith(stoppingWords))
                        << CSVUploadViewModel::refusalWhileAnotherRuns().toStdString();
                }
                ResearchQueueStore::shared().remove(refused.first());
            }
            EXPECT_EQ(RunCenter::shared().runs().size(), 1) << "one record";
            EXPECT_EQ(RunCenter::shared().researchRecord(), record);
            EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the flag stays while the stopped run ends";
        }
    }
};

TEST_F(RunNavigationTest, ARunGoesOnWhileTheFounderLooksElsewhereAndEndsOnItsScreen)
{
    const QList<RunRow> kinds = runKinds();
    for (const RunRow &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const qint64 countBefore = researchedToday();
        const QStringList links = sourceLinks(8);
        ASSERT_NO_FATAL_FAILURE(startUntilAProfileIsDone(kind, links));
        HeldChildren held(CSVUploadViewModel::runningResearchChildren());

        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(elsewhereRow, kind.screen));
        EXPECT_TRUE(waitFor([&] { return kind.showsRun(*this); }, 60s)) << "the screen shows the run again";
        const RunRecord *record = RunCenter::shared().runIn(flowOf(kind.record));
        ASSERT_NE(record, nullptr) << "the run has its record in the run centre";
        EXPECT_EQ(record->kind(), kind.record);
        EXPECT_EQ(record, RunCenter::shared().runs().first()) << "and it is the session's only run";
        EXPECT_EQ(RunCenter::shared().runs().size(), 1);

        // Another research start meanwhile is refused, in words, on the screen it came from.
        for (const RunRow &other : kinds) {
            if (other.screen == kind.screen)
                continue;
            ASSERT_NO_FATAL_FAILURE(open(other.screen));
            const QStringList refused = sourceLinks(1);
            EXPECT_TRUE(other.refusesStart(*this, refused)) << "refused on " << other.name;
            ResearchQueueStore::shared().remove(refused.first());
            ASSERT_NO_FATAL_FAILURE(open(kind.screen));
        }

        held.release();
        ASSERT_TRUE(waitForRunToSettle(120s));
        EXPECT_TRUE(waitFor([&] { return kind.showsFinished(*this); }, 60s)) << "the run ends on the screen the founder came back to";
        EXPECT_FALSE(RunCenter::shared().hasOutcome(flowOf(kind.record))) << "the screen that showed the end keeps nothing for later";
        EXPECT_TRUE(RunCenter::shared().runs().isEmpty()) << "the ended run left no record";
        EXPECT_EQ(children.size(), 1) << "exactly one automation process ran";
        EXPECT_EQ(mostAtOnce, 1);
        EXPECT_TRUE(waitFor([&] { return researchedToday() == countBefore + 8; })) << "one count per profile: " << researchedToday() - countBefore;
        EXPECT_EQ(researchedProfilesOf(links), 8);
        ResearchQueueStore::shared().clear();
    }
}

// Every screen that shows a run gives its Stop, and each ends the run it shows: the run's own
// screen shown again, and the other screens that show it (the long list's card, the queue
// popup). The run ends as stopped, its child gone before the flag, every profile researched
// until then counted once, and its own screen says it stopped.
TEST_F(RunNavigationTest, EveryScreenThatShowsARunStopsThatRun)
{
    for (const RunRow &kind : runKinds()) {
        QList<OtherStop> stops = kind.otherStops;
        stops.prepend({"its own screen, shown again", kind.screen, kind.clickStop});
        for (const OtherStop &stop : std::as_const(stops)) {
            SCOPED_TRACE(std::string(kind.name) + " stopped from " + stop.name);
            const qint64 countBefore = researchedToday();
            const QStringList links = sourceLinks(6);
            ASSERT_NO_FATAL_FAILURE(startUntilAProfileIsDone(kind, links));
            std::optional<qsizetype> childrenWhenTheFlagWent;
            QObject watcher;
            QObject::connect(&RunCenter::shared(), &RunCenter::researchHeldChanged, &watcher, [&](bool held) {
                if (!held)
                    childrenWhenTheFlagWent = CSVUploadViewModel::runningResearchChildren().size();
            });
            {
                HeldChildren held(CSVUploadViewModel::runningResearchChildren());
                if (stop.screen == kind.screen) {
                    ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(elsewhereRow, kind.screen));
                    ASSERT_TRUE(waitFor([&] { return kind.showsRun(*this); }, 60s));
                } else {
                    ASSERT_NO_FATAL_FAILURE(open(stop.screen));
                }
            }
            ASSERT_NO_FATAL_FAILURE(stop.clickStop(*this));
            ASSERT_TRUE(waitForRunToSettle(60s));
            ASSERT_TRUE(childrenWhenTheFlagWent.has_value());
            EXPECT_EQ(*childrenWhenTheFlagWent, 0) << "the flag went once the child had exited";
            EXPECT_TRUE(RunCenter::shared().runs().isEmpty());

            ASSERT_NO_FATAL_FAILURE(open(kind.screen));
            EXPECT_TRUE(waitFor([&] { return kind.showsStopped(*this); }, 60s)) << "the run ends as stopped, not as an error";
            EXPECT_FALSE(RunCenter::shared().hasOutcome(flowOf(kind.record)));
            EXPECT_EQ(children.size(), 1);
            EXPECT_EQ(mostAtOnce, 1);
            const qsizetype researched = researchedProfilesOf(links);
            EXPECT_GE(researched, 1);
            EXPECT_LT(researched, 6) << "the Stop came before the end";
            EXPECT_TRUE(waitFor([&] { return researchedToday() == countBefore + researched; })) << researchedToday() - countBefore;
            ResearchQueueStore::shared().clear();
        }
    }
}

// Every screen that can start research shows a run that another of them started, while a batch
// runs: for each screen that starts a run and each other one looked at, the run shows there with
// a Stop, that Stop ends the run as stopped, and the screen shows no run once it has ended.
TEST_F(RunNavigationTest, EveryResearchScreenShowsARunAnotherStartedWithAStopThatEndsIt)
{
    for (const char *starter : {"long list", "shortlist queue", "workflow step two"}) {
        const RunRow kind = kindNamed(starter);
        for (const ResearchScreen &looked : researchScreens()) {
            if (looked.screen == kind.screen)
                continue;
            SCOPED_TRACE(std::string(starter) + " looked at on " + looked.name);
            const QStringList links = sourceLinks(6);
            ASSERT_NO_FATAL_FAILURE(startUntilAProfileIsDone(kind, links));
            {
                HeldChildren held(CSVUploadViewModel::runningResearchChildren());
                ASSERT_NO_FATAL_FAILURE(open(looked.screen));
                EXPECT_TRUE(waitFor([&] { return looked.showsRun(*this, kind.screen); }, 60s))
                    << "the run shows with its Stop; the screen says: " << labelText(shell->detailWidget(), QStringLiteral("researchRunWords")).toStdString();
            }
            ASSERT_NO_FATAL_FAILURE(looked.clickStop(*this));
            ASSERT_TRUE(waitForRunToSettle(60s));
            EXPECT_TRUE(RunCenter::shared().runs().isEmpty());
            EXPECT_TRUE(waitFor([&] { return !visible(shell->detailWidget(), QStringLiteral("researchRunLine")); })) << "the ended run is not shown";

            ASSERT_NO_FATAL_FAILURE(open(kind.screen));
            EXPECT_TRUE(waitFor([&] { return kind.showsStopped(*this); }, 60s)) << "the Stop ended the run as stopped";
            EXPECT_LT(researchedProfilesOf(links), 6) << "the Stop came before the end";
            EXPECT_EQ(mostAtOnce, 1);
            ResearchQueueStore::shared().clear();
        }
    }
}

// A run that ends while the founder looks elsewhere says how it ended on its screen when the
// founder comes back, once: the long list shows itself idle, the shortlist that it finished
// while the founder was away, the workflow's step two its results with "Next". A run of several
// batches goes on from batch to batch (its cooldowns included) with nobody looking, one child
// per batch.
TEST_F(RunNavigationTest, ARunThatFinishesWhileAwayShowsItsEndWhenTheFounderComesBack)
{
    struct Size
    {
        const char *name;
        int batchSize;
        int links;
        qsizetype batches;
    };
    const QList<Size> sizes = {{"one batch", 10, 2, 1}, {"three batches of one", 1, 3, 3}};
    for (const Size &size : sizes) {
        // The cooldowns between batches pass quickly.
        DelayScale::setFactor(size.batches > 1 ? 0.1 : 0.5);
        writeFounderRow(founderColumns(size.batchSize, 50));
        for (const RunRow &kind : runKinds()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + size.name);
            forgetChildren();
            const qint64 countBefore = researchedToday();
            const QStringList links = sourceLinks(size.links);
            ASSERT_NO_FATAL_FAILURE(open(kind.screen));
            ASSERT_NO_FATAL_FAILURE(kind.start(*this, links));
            ASSERT_TRUE(waitFor([] { return RunCenter::shared().isResearchHeld(); }, 60s));
            ASSERT_NO_FATAL_FAILURE(open(elsewhereRow));
            ASSERT_TRUE(waitForRunToSettle(180s));
            EXPECT_TRUE(waitFor([&] { return researchedToday() == countBefore + size.links; })) << researchedToday() - countBefore;

            ASSERT_NO_FATAL_FAILURE(open(kind.screen));
            EXPECT_TRUE(waitFor([&] { return kind.showsFinished(*this); }, 60s));
            EXPECT_FALSE(RunCenter::shared().hasOutcome(flowOf(kind.record))) << "shown once, then gone";
            EXPECT_TRUE(RunCenter::shared().runs().isEmpty());
            EXPECT_EQ(children.size(), size.batches) << "one child per batch";
            EXPECT_EQ(mostAtOnce, 1);
            EXPECT_EQ(researchedProfilesOf(links), size.links);
            ResearchQueueStore::shared().clear();
        }
    }
}

// Stop, then a start at once while the stopped child still finishes the profile in hand: the
// stopped run is still the run. Its record and the research flag stay until its child has exited,
// the long list says "Stopping..." with its start off, every other start says the last run is
// still stopping, and nothing starts beside the child. Once it has exited, the next start is a
// run of its own, with its record, its flag and a Stop that stops it.
TEST_F(RunNavigationTest, AStartWhileAStoppedRunStillEndsWaitsForItsEnd)
{
    for (const char *stopped : {"long list", "shortlist queue"}) {
        const RunRow kind = kindNamed(stopped);
        SCOPED_TRACE(kind.name);
        ASSERT_NO_FATAL_FAILURE(startUntilAProfileIsDone(kind, sourceLinks(6)));
        {
            HeldChildren held(CSVUploadViewModel::runningResearchChildren());
            // The child, held still, cannot end before the test lets it go: its grace before the
            // kill is made long enough for everything the founder does meanwhile.
            DelayScale::setFactor(100);
            ASSERT_NO_FATAL_FAILURE(kind.clickStop(*this));
            DelayScale::setFactor(0.5);
            const RunRecord *record = RunCenter::shared().researchRecord();
            ASSERT_NE(record, nullptr) << "the stopped run keeps its record while its child ends";
            EXPECT_EQ(record->kind(), kind.record);
            EXPECT_TRUE(record->isStopRequested());
            if (kind.record == ::RunKind::ShortlistResearch) {
                EXPECT_EQ(shown<InvestorTableView>()->processingQueue()->statusMessage(), ProcessingQueueManager::stoppingWords)
                    << "the shortlist says its run is stopping, not that it stopped";
            }

            ASSERT_NO_FATAL_FAILURE(expectEveryStartRefusedWhileStopping(kind, record));
            EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the flag stays while the child ends";
        }
        ASSERT_TRUE(waitForRunToSettle(60s));
        EXPECT_TRUE(RunCenter::shared().runs().isEmpty());
        ASSERT_NO_FATAL_FAILURE(open(kind.screen));
        if (kind.record == ::RunKind::LongListResearch) {
            EXPECT_TRUE(waitFor([&] { return buttonText(shown<CSVUploadView>(), QStringLiteral("runResearchAgentButton")) == u"Run Research Agent"; }));
        }

        // The next start, once the child has gone, is a run of its own that its Stop ends.
        ASSERT_NO_FATAL_FAILURE(kind.start(*this, sourceLinks(3)));
        ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s));
        ASSERT_TRUE(waitFor([&] { return kind.showsRun(*this); }, 60s));
        ASSERT_NE(RunCenter::shared().researchRecord(), nullptr);
        EXPECT_EQ(RunCenter::shared().researchRecord()->kind(), kind.record);
        EXPECT_FALSE(RunCenter::shared().researchRecord()->isStopRequested());
        ASSERT_NO_FATAL_FAILURE(kind.clickStop(*this));
        ASSERT_TRUE(waitForRunToSettle(60s));
        EXPECT_TRUE(waitFor([&] { return kind.showsStopped(*this); }, 60s));
        EXPECT_EQ(children.size(), 2) << "the stopped child, then the next run's";
        EXPECT_EQ(mostAtOnce, 1) << "never two at once";
        ResearchQueueStore::shared().clear();
    }
}

// A Stop while the run's child is still being launched (its credentials held back): the child
// ends as soon as it exists, the run holds its record and the research until then, a start on
// any screen meanwhile is refused in words and launches nothing, nothing is researched or
// counted, and the run's screen says it stopped. The long list is stopped from the shortlist's
// queue popup, the others from a screen of their own.
TEST_F(RunNavigationTest, AStopWhileTheLaunchIsInFlightEndsTheChildAsItComes)
{
    for (const RunRow &kind : runKinds()) {
        const OtherStop stop = kind.record == ::RunKind::LongListResearch || kind.record == ::RunKind::ShortlistRerun
                                   ? kind.otherStops.first()
                                   : OtherStop{"its own screen", kind.screen, kind.clickStop};
        SCOPED_TRACE(std::string(kind.name) + " stopped from " + stop.name);
        forgetChildren();
        SystemLog::shared().clear();
        const qint64 countBefore = researchedToday();
        automation_test::HeldCredentials hold(&AutomationCredentials::fromAuthService);
        bridge->bridge().setCredentialsProvider(hold.provider());
        const QStringList links = sourceLinks(2);
        ASSERT_NO_FATAL_FAILURE(open(kind.screen));
        ASSERT_NO_FATAL_FAILURE(kind.start(*this, links));
        ASSERT_TRUE(waitFor([&] { return hold.waiting() == 1; }, 60s)) << "the launch waits for its credentials";
        std::optional<qsizetype> processesWhenTheFlagWent;
        QObject watcher;
        QObject::connect(&RunCenter::shared(), &RunCenter::researchHeldChanged, &watcher, [&](bool held) {
            if (!held)
                processesWhenTheFlagWent = ProcessRegistry::shared().runningProcesses().size();
        });

        if (stop.screen != kind.screen) {
            ASSERT_NO_FATAL_FAILURE(open(stop.screen));
        }
        ASSERT_NO_FATAL_FAILURE(stop.clickStop(*this));
        const RunRecord *record = RunCenter::shared().researchRecord();
        ASSERT_NE(record, nullptr) << "the child is on its way: the stopped run keeps its record";
        EXPECT_EQ(record->kind(), kind.record);
        EXPECT_TRUE(record->isStopRequested());
        // Every start meanwhile is refused in words, and none reaches the launcher: the held
        // launch is the only one.
        ASSERT_NO_FATAL_FAILURE(expectEveryStartRefusedWhileStopping(kind, record));
        EXPECT_EQ(hold.waiting(), 1) << "no second launch beside the held one";
        hold.release();
        ASSERT_TRUE(waitFor([] { return launchedChildren() == 1; }, 60s)) << "the held launch went on";
        ASSERT_TRUE(waitFor([] { return ProcessRegistry::shared().runningProcesses().isEmpty() && !RunCenter::shared().isResearchHeld(); }, 60s));
        ASSERT_TRUE(processesWhenTheFlagWent.has_value());
        EXPECT_EQ(*processesWhenTheFlagWent, 0) << "the flag went once the child had exited";
        EXPECT_TRUE(RunCenter::shared().runs().isEmpty());

        ASSERT_NO_FATAL_FAILURE(open(kind.screen));
        EXPECT_TRUE(waitFor([&] { return kind.showsStopped(*this); }, 60s));
        EXPECT_EQ(researchedProfilesOf(links), 0);
        EXPECT_EQ(researchedToday(), countBefore);
        EXPECT_EQ(launchedChildren(), 1) << "no second child started beside it";
        ResearchQueueStore::shared().clear();
    }
}

// "Force Stop" in the queue popup ends the batch as stopped and keeps the queue: the links not
// yet researched wait for the next start ("Clear Queue & Stop" is the one that empties it).
TEST_F(RunNavigationTest, ForceStopInTheQueuePopupStopsTheBatchAndKeepsTheQueue)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(6)));
    ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s));
    auto *screen = shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    const qsizetype queued = ResearchQueueStore::shared().entries().size();
    ASSERT_GT(queued, 0);

    click(screen, QStringLiteral("queueStatusButton"));
    ASSERT_TRUE(waitFor([&] { return screen->processingQueuePopup() && screen->processingQueuePopup()->isPresented(); }));
    click(screen->processingQueuePopup(), QStringLiteral("forceStopButton"));
    ASSERT_TRUE(waitForRunToSettle(30s));
    EXPECT_TRUE(waitFor([&] { return screen->processingQueue()->statusMessage() == u"Stopped"; }))
        << screen->processingQueue()->statusMessage().toStdString();
    EXPECT_TRUE(CSVUploadViewModel::runningResearchChildren().isEmpty());
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
    EXPECT_FALSE(ResearchQueueStore::shared().entries().isEmpty()) << "the queue is kept for the next start";
    ResearchQueueStore::shared().clear();
}

TEST_F(RunNavigationTest, AShortlistBatchThatCannotStartSaysWhyOnTheShortlist)
{
    ASSERT_TRUE(QFile::remove(bridge->bridge().scriptsFolder() + QStringLiteral("/linkedin_automation.py")));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(2)));
    ASSERT_TRUE(waitForRunToSettle());

    const QString why = QStringLiteral("Research failed: a part of Dorizozo is missing on this computer. The investors researched so far are "
                                       "kept. Quit Dorizozo, open it again and start the research again; if this comes back, install Dorizozo again.");
    auto *screen = shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen->processingQueue()->isProcessing(); }));
    auto *notice = screen->findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(waitFor([&] { return notice->isVisible() && notice->message() == why; })) << notice->message().toStdString();
    click(screen, QStringLiteral("queueStatusButton"));
    ASSERT_TRUE(waitFor([&] { return screen->processingQueuePopup() && screen->processingQueuePopup()->isPresented(); }));
    auto *status = screen->processingQueuePopup()->findChild<QLabel *>(QStringLiteral("queueStatusLine"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), why) << "the queue's status line says it too, not \"Research agents running\"";
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
}

// The day's limit halts a shortlist batch on the shortlist with its popup, and "Continue Anyway"
// goes on with the same run: on the shortlist that started it, and on one the founder came back
// to mid-run, which takes the batch over (the end is shown there, nothing is kept for a later
// visit, and the popup's choice acts on the live batch).
TEST_F(RunNavigationTest, TheDayLimitHaltsAShortlistBatchWithItsPopupAndContinueAnywayGoesOnWithTheSameRun)
{
    // The 300 s cooldown after "Continue Anyway" lasts 3 s here.
    DelayScale::setFactor(0.01);
    for (const bool comesBack : {false, true}) {
        SCOPED_TRACE(comesBack ? "on a shortlist come back to mid-run" : "on the shortlist that started it");
        writeFounderRow(founderColumns(10, 1));
        forgetChildren();
        ASSERT_NO_FATAL_FAILURE(open(shortlistRow));
        ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(2)));
        if (comesBack) {
            ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s));
            HeldChildren held(CSVUploadViewModel::runningResearchChildren());
            ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(elsewhereRow, shortlistRow));
            ASSERT_TRUE(waitFor([&] { return kindNamed("shortlist queue").showsRun(*this); }, 60s));
        }

        auto *screen = shown<InvestorTableView>();
        ASSERT_NE(screen, nullptr);
        OverlayHost *popup = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                popup = screen->findChild<OverlayHost *>(QStringLiteral("dailyLimitWarningPopup"));
                return popup && popup->isPresented();
            },
            60s));
        EXPECT_EQ(researchedToday(), 1);
        EXPECT_FALSE(RunCenter::shared().isResearchHeld()) << "the run waits for the founder's choice";
        EXPECT_EQ(screen->findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"))->message(), QStringLiteral("Today's research limit is reached"));
        EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Shortlist)) << "the end was shown here: nothing waits for a later visit";

        click(popup, QStringLiteral("continueAnywayButton"));
        EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the paused run holds the flag through its cooldown";
        EXPECT_TRUE(screen->processingQueue()->isProcessing());
        ASSERT_TRUE(waitFor([&] { return researchedToday() == 2; }, 60s));
        ASSERT_TRUE(waitForRunToSettle());
        EXPECT_EQ(children.size(), 2) << "one child for each batch of the same run";
        ResearchQueueStore::shared().clear();
    }
}

// A run that ends early while the founder looks elsewhere leaves how it ended for its own
// screen: the long list halted by the day's limit opens its daily-limit popup, a shortlist batch
// that could not start says why. So does a founder's click back that comes in right after the
// end, before the application has let go of the run that ended.
TEST_F(RunNavigationTest, AnEarlyEndWhileAwayIsShownWhenTheFounderComesBack)
{
    struct AwayCase
    {
        const char *name;
        const char *kind;
        RunFlow flow;
        std::function<void()> prepare;
        std::function<bool()> showsEnd;
    };
    const QString script = bridge->bridge().scriptsFolder() + QStringLiteral("/linkedin_automation.py");
    const QList<AwayCase> cases = {
        {"long list halted by the day's limit", "long list", RunFlow::LongList,
         [this] { writeFounderRow(founderColumns(10, 1)); },
         [this] {
             CSVUploadView *screen = shown<CSVUploadView>();
             auto *popup = screen ? screen->findChild<OverlayHost *>(QStringLiteral("dailyLimitWarningPopup")) : nullptr;
             return popup && popup->isPresented();
         }},
        {"shortlist batch that cannot start", "shortlist queue", RunFlow::Shortlist,
         [this, &script] {
             writeFounderRow(founderColumns(10, 50));
             ASSERT_TRUE(!QFile::exists(script) || QFile::remove(script));
         },
         [this] {
             InvestorTableView *screen = shown<InvestorTableView>();
             return screen && screen->processingQueue()->statusMessage().startsWith(u"Research failed: a part of Dorizozo is missing on this computer.");
         }},
    };
    for (const AwayCase &away : cases) {
        for (const bool backAsItEnds : {false, true}) {
            SCOPED_TRACE(std::string(away.name) + (backAsItEnds ? ", back as it ends" : ", back once it ended"));
            const RunRow kind = kindNamed(away.kind);
            ASSERT_NO_FATAL_FAILURE(away.prepare());
            ASSERT_NO_FATAL_FAILURE(open(kind.screen));
            ASSERT_NO_FATAL_FAILURE(kind.start(*this, sourceLinks(2)));
            // The run has taken the research: the founder leaves before it ends.
            ASSERT_TRUE(waitFor([] { return RunCenter::shared().isResearchHeld(); }, 60s));
            ASSERT_NO_FATAL_FAILURE(open(elsewhereRow));
            bool clickedBack = false;
            QMetaObject::Connection back;
            if (backAsItEnds) {
                // The click is the next event after the end, ahead of the deletion of what the
                // ended run leaves behind: the screen it opens meets the run just as it went.
                back = QObject::connect(&RunCenter::shared(), &RunCenter::runEnded, shell.get(), [&](RunFlow flow) {
                    if (flow != away.flow)
                        return;
                    QObject::disconnect(back);
                    QMetaObject::invokeMethod(
                        shell.get(),
                        [&] {
                            clickSidebarRow(kind.screen);
                            clickedBack = true;
                        },
                        Qt::QueuedConnection);
                });
            }
            ASSERT_TRUE(waitFor([] { return !RunCenter::shared().isResearchHeld(); }, 120s));
            ASSERT_TRUE(waitForRunToSettle(120s));
            if (backAsItEnds) {
                ASSERT_TRUE(waitFor([&] { return clickedBack; }));
                ASSERT_NO_FATAL_FAILURE(waitUntilShown(kind.screen));
            } else {
                EXPECT_TRUE(RunCenter::shared().hasOutcome(away.flow)) << "the end waits for its screen";
                ASSERT_NO_FATAL_FAILURE(open(kind.screen));
            }
            EXPECT_TRUE(waitFor([&] { return away.showsEnd(); }, 30s))
                << (shown<InvestorTableView>() ? shown<InvestorTableView>()->processingQueue()->statusMessage().toStdString() : std::string());
            EXPECT_FALSE(RunCenter::shared().hasOutcome(away.flow)) << "shown once, then gone";
            ResearchQueueStore::shared().clear();
        }
    }
}

// The tour's bubble over the long list's row tells a new founder how it fills: in the words the
// directory shows beside its "+" (the column's title and the button's tooltip) and as the press
// does it, for the investor the founder presses it for shows on the long list.
TEST_F(RunNavigationTest, TheTourBubbleSaysWhatTheDirectorysPlusDoes)
{
    const QString link = sourceLinks(1).constFirst();
    ASSERT_NO_FATAL_FAILURE(matchInvestors({link}));
    ASSERT_NO_FATAL_FAILURE(open(elsewhereRow));
    OnboardingTooltipManager &tour = OnboardingTooltipManager::shared();
    const auto endTour = qScopeGuard([&tour] { tour.resetTooltipOnboarding(); });
    tour.resetTooltipOnboarding();
    tour.startTooltipOnboarding();
    auto *bubble = shell->findChild<QWidget *>(QStringLiteral("onboardingTooltipBubble"));
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(waitFor([bubble] { return bubble->isVisible(); }));
    const QString bubbleText = bubble->findChild<QLabel *>(QStringLiteral("tooltipText"))->text();

    auto *screen = shown<ExploreInvestorsView>();
    ASSERT_NE(screen, nullptr);
    QTest::keyClicks(screen->findChild<QLineEdit *>(QStringLiteral("searchField")), link.section(QLatin1Char('/'), -1));
    const auto rowOfLink = [screen, &link] {
        const QList<AngelInvestor> &investors = screen->screenModel()->model().investors();
        const auto found = std::find_if(investors.cbegin(), investors.cend(), [&link](const AngelInvestor &investor) { return investor.linkedin == link; });
        return found == investors.cend() ? -1 : int(found - investors.cbegin());
    };
    auto *section = screen->findChild<InvestorTableSection *>();
    ASSERT_TRUE(waitFor([&] { return !screen->screenModel()->model().isLoading() && rowOfLink() >= 0 && section->tableModel()->rowCount() > rowOfLink(); }));
    const QString columnTitle = section->findChild<QWidget *>(QStringLiteral("bulkAddHeader"))->findChild<QLabel *>()->text();
    const QRect rowRect = section->table()->visualRect(section->tableModel()->index(rowOfLink()));
    const QPoint plus = section->delegate()->geometryFor(rowOfLink(), rowRect).shortlistButton.center().toPoint();
    QWidget *rows = section->table()->viewport();
    QHelpEvent hover(QEvent::ToolTip, plus, rows->mapToGlobal(plus));
    QApplication::sendEvent(rows, &hover);
    const QString plusTooltip = QToolTip::text();
    ASSERT_FALSE(plusTooltip.isEmpty());
    EXPECT_TRUE(bubbleText.contains(columnTitle, Qt::CaseInsensitive)) << bubbleText.toStdString() << " / " << columnTitle.toStdString();
    EXPECT_TRUE(bubbleText.contains(plusTooltip, Qt::CaseInsensitive)) << bubbleText.toStdString() << " / " << plusTooltip.toStdString();
    EXPECT_TRUE(bubbleText.contains(QStringLiteral("\"+\""))) << bubbleText.toStdString();
    EXPECT_TRUE(bubbleText.contains(QStringLiteral("your long list"))) << bubbleText.toStdString();

    QTest::mouseClick(rows, Qt::LeftButton, {}, plus);
    ASSERT_NO_FATAL_FAILURE(open(longListRow));
    auto *longList = shown<CSVUploadView>();
    ASSERT_NE(longList, nullptr);
    auto *table = longList->findChild<CSVInvestorTableView *>();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(waitFor([table, &link] {
        const QList<CombinedProfileData> &listed = table->tableModel()->rows();
        return table->isVisible() && std::any_of(listed.cbegin(), listed.cend(), [&link](const CombinedProfileData &row) { return row.linkedinUrl == link; });
    })) << "the investor pressed for is not on the long list";
    ResearchQueueStore::shared().clear();
}

// A screen that holds no run leaves alone the progress of a run going on elsewhere, and the
// run's own screen shows it going from its first picture, before anything has loaded.
TEST_F(RunNavigationTest, AnIdleLongListLookedAtDuringAShortlistBatchLeavesItsProgressAlone)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(6)));
    ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s));
    ASSERT_TRUE(waitForProfileDone());
    HeldChildren held(CSVUploadViewModel::runningResearchChildren());

    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Longlist")));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Investor Database")));
    EXPECT_TRUE(RunCenter::shared().researchProgress().isProcessing()) << "leaving the idle long list reset the batch's progress";

    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    InvestorTableView *screen = shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->processingQueue()->isProcessing());
    EXPECT_NE(screen->processingQueue()->statusMessage(), QStringLiteral("Processing was interrupted - click Start Processing to resume"));
    EXPECT_TRUE(waitFor([&] { return visible(screen, QStringLiteral("stopButton")); }));

    held.release();
    ASSERT_TRUE(waitForRunToSettle(120s));
    ResearchQueueStore::shared().clear();
}

// Between two batches the shortlist says the run pauses and goes on by itself.
TEST_F(RunNavigationTest, AShortlistRunSaysWhenItPausesBetweenBatches)
{
    writeFounderRow(founderColumns(1, 50));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(2)));
    auto *screen = shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitFor([&] { return screen->processingQueue()->statusMessage().startsWith(QStringLiteral("Research paused between batches")); }, 60s))
        << screen->processingQueue()->statusMessage().toStdString();
    EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the pause is part of the run";
    ASSERT_TRUE(waitForRunToSettle(120s));
    ResearchQueueStore::shared().clear();
}

// A sign-out ends every run of the account that went: the research stops, its record and the
// research flag go, and nothing of how it ended is kept for the next account's screens.
TEST_F(RunNavigationTest, ASignOutEndsTheRunItsRecordAndItsOutcome)
{
    const QList<RunRow> kinds = runKinds();
    const RunRow &longList = kinds.first();
    ASSERT_NO_FATAL_FAILURE(open(longList.screen));
    ASSERT_NO_FATAL_FAILURE(longList.start(*this, sourceLinks(6)));
    ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Investor Database")));

    ASSERT_TRUE(runTask(AuthService::shared().signOut()).has_value());

    EXPECT_TRUE(waitFor([] { return RunCenter::shared().runs().isEmpty(); }, 60s)) << "the run's record ended";
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
    ASSERT_TRUE(waitForRunToSettle(60s));
    EXPECT_TRUE(CSVUploadViewModel::runningResearchChildren().isEmpty());
    EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::LongList)) << "nothing is kept for the next account";
}

// The sign-out question says, while research runs, that signing out stops it and what is kept;
// without a run it says nothing of research. Cancel leaves the run going. With unsaved edits, the
// question about them says it as well, and its Discard signs out and ends the run.
TEST_F(RunNavigationTest, TheSignOutQuestionSaysThatTheResearchUnderWayStops)
{
    const auto askToSignOut = [this] {
        click(shell.get(), QStringLiteral("signOutButton"));
        return shell->findChild<QMessageBox *>(QStringLiteral("signOutAlert"));
    };
    const auto cancel = [this](QMessageBox *alert) {
        QTest::mouseClick(alert->findChild<QAbstractButton *>(QStringLiteral("signOutCancelButton")), Qt::LeftButton);
        return waitFor([this] { return !shell->findChild<QMessageBox *>(QStringLiteral("signOutAlert")); });
    };
    QMessageBox *alert = askToSignOut();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->informativeText().contains(QStringLiteral("research"))) << alert->informativeText().toStdString();
    ASSERT_TRUE(cancel(alert));

    const RunRow longList = runKinds().first();
    ASSERT_NO_FATAL_FAILURE(open(longList.screen));
    ASSERT_NO_FATAL_FAILURE(longList.start(*this, sourceLinks(6)));
    ASSERT_TRUE(waitFor([this] { return sampleChildren(); }, 60s));
    ASSERT_NO_FATAL_FAILURE(open(elsewhereRow));
    alert = askToSignOut();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Are you sure you want to sign out?"));
    EXPECT_EQ(alert->informativeText(), SidebarViewModel::researchStopsOnSignOutText());
    ASSERT_TRUE(cancel(alert));
    EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "Cancel leaves the research going";
    EXPECT_TRUE(AuthService::shared().isAuthenticated());

    // With a campaign step's title typed over, the question about the unsaved edits confirms the
    // sign-out instead, and says so too. The campaign shows its steps once the questions are answered.
    const QString answered = ProfileQuestionsViewModel::completedKey(AuthService::shared().currentUser()->id);
    Defaults::standard().setFlag(answered, true);
    const auto forgetAnswered = qScopeGuard([&answered] { Defaults::standard().setFlag(answered, false); });
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Outreach Campaign")));
    QLineEdit *title = nullptr;
    ASSERT_TRUE(waitFor([&] {
        title = shell->detailWidget()->findChild<QLineEdit *>(QStringLiteral("stepTitle"));
        return title && title->isVisible();
    })) << "the campaign shows its steps";
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Warm intro first"));
    click(shell.get(), QStringLiteral("signOutButton"));
    QPointer<QMessageBox> prompt;
    ASSERT_TRUE(waitFor([&] { return (prompt = shell->findChild<QMessageBox *>(QStringLiteral("unsavedEditsPrompt"))) && prompt->isVisible(); }));
    EXPECT_TRUE(prompt->informativeText().endsWith(QStringLiteral("\n\n") + SidebarViewModel::researchStopsOnSignOutText()))
        << prompt->informativeText().toStdString();
    QTest::mouseClick(prompt->findChild<QAbstractButton *>(QStringLiteral("unsavedDiscardButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return !AuthService::shared().isAuthenticated(); }, 30s));
    EXPECT_TRUE(waitFor([] { return RunCenter::shared().runs().isEmpty(); }, 60s)) << "the research stopped";
    ASSERT_TRUE(waitForRunToSettle(60s));
}

// What step three has left to review is the founder's: after a sign-out and a sign-in, or after
// the application quits and starts again, the workflow opens on step three with the investor not
// decided yet, not the one declined (the research stores both as not to contact, so only the
// founder's own list can tell them apart).
TEST_F(RunNavigationTest, StepThreeKeepsWhatIsLeftToReviewAcrossASignOutOrARestart)
{
    struct Return
    {
        const char *name;
        std::function<void()> comeBack;
    };
    const QList<Return> returns = {
        {"a restart of the application",
         [this] {
             // The application quits: its window goes, and every workflow it kept in memory.
             closeShell();
             delete DashboardViewModel::takeKept();
             // It starts again on what it stored: the user defaults and the session.
             ASSERT_NO_FATAL_FAILURE(readDefaultsAsAtStart());
             ASSERT_TRUE(runVoidTask(AuthService::shared().checkSession()));
             ASSERT_TRUE(AuthService::shared().isAuthenticated());
             showShell({.bridge = &bridge->bridge()});
         }},
        {"a sign-out and a sign-in",
         [this] {
             const QString email = AuthService::shared().currentUser().value().email;
             ASSERT_TRUE(runTask(AuthService::shared().signOut()).has_value());
             ASSERT_TRUE(waitFor([] { return !AuthService::shared().isAuthenticated(); }));
             const auto signedIn = runTask(AuthService::shared().signIn(email, QStringLiteral("a long passphrase")));
             ASSERT_TRUE(signedIn && signedIn->ok());
             // The application shows a new shell for the new session, as it does after every sign-in.
             closeShell();
             showShell({.bridge = &bridge->bridge()});
         }},
    };
    // The restart first: the sign-out ends the session the test's research children write with.
    for (const Return &back : returns) {
        SCOPED_TRACE(back.name);
        ASSERT_NO_FATAL_FAILURE(reviewTwoOfThreeAndComeBack(back.comeBack));
    }
}

void RunNavigationTest::reviewTwoOfThreeAndComeBack(const std::function<void()> &comeBack)
{
    const QStringList links = sourceLinks(3);
    const RunRow workflow = kindNamed("workflow step two");
    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    ASSERT_NO_FATAL_FAILURE(workflow.start(*this, links));
    ASSERT_TRUE(waitFor([&] { return workflow.showsFinished(*this); }, 120s));
    ASSERT_TRUE(waitForRunToSettle(60s));
    click(shell->detailWidget(), QStringLiteral("stepControl"));

    // The founder approves the first card, declines the second and leaves the third.
    DashboardView *reviewing = shown<DashboardView>();
    ASSERT_NE(reviewing, nullptr);
    ASSERT_TRUE(waitFor([&] { return reviewing->viewModel()->investorsForReview().size() == 3; }, 60s));
    const QList<Investor> given = reviewing->viewModel()->investorsForReview();
    // The review starts as step three shows, or from the step's control when its list came later.
    ASSERT_TRUE(waitFor(
        [&] {
            // The stack holds cards behind the one in front: any card's Approve will do.
            const QList<QAbstractButton *> approves = reviewing->findChildren<QAbstractButton *>(QStringLiteral("reviewApprove"));
            if (std::any_of(approves.cbegin(), approves.cend(), [](const QAbstractButton *approve) { return approve->isVisible(); }))
                return true;
            auto *control = reviewing->findChild<QAbstractButton *>(QStringLiteral("stepControl"));
            if (control && control->isVisible() && control->isEnabled() && control->text() == u"Contact Investors on LinkedIn")
                QTest::mouseClick(control, Qt::LeftButton);
            return false;
        },
        60s))
        << shownText(QStringLiteral("stepControl")).toStdString() << " reviewing " << reviewing->viewModel()->isInvestorReviewActive();
    // The card of an investor, once it shows with its buttons.
    const auto shownCardOf = [&](const Investor &investor) -> QWidget * {
        for (QLabel *name : reviewing->findChildren<QLabel *>(QStringLiteral("reviewName")))
            if (name->isVisible() && name->text() == investor.name)
                for (QWidget *card = name->parentWidget(); card; card = card->parentWidget())
                    if (card->objectName() == u"investorReviewCard")
                        return card;
        return nullptr;
    };
    // A card takes its click once it has come to rest in front.
    const auto decide = [&](const Investor &investor, const QString &button, const QStringList &decided) {
        return waitFor(
            [&] {
                if (decided.contains(investor.supabaseId()))
                    return true;
                QWidget *card = shownCardOf(investor);
                auto *press = card ? card->findChild<QAbstractButton *>(button) : nullptr;
                if (press && press->isVisible() && press->isEnabled())
                    QTest::mouseClick(press, Qt::LeftButton);
                return false;
            },
            60s);
    };
    ASSERT_TRUE(decide(given.at(0), QStringLiteral("reviewApprove"), reviewing->viewModel()->approvedInvestors())) << given.at(0).name.toStdString();
    ASSERT_TRUE(decide(given.at(1), QStringLiteral("reviewDecline"), reviewing->viewModel()->rejectedInvestors())) << given.at(1).name.toStdString();
    ASSERT_TRUE(waitFor([&] { return reviewing->viewModel()->approvedInvestors() == QStringList{given.at(0).supabaseId()}
                                  && reviewing->viewModel()->rejectedInvestors() == QStringList{given.at(1).supabaseId()}; }));
    const QString declinedName = given.at(1).name;
    const QString undecidedName = given.at(2).name;

    ASSERT_NO_FATAL_FAILURE(comeBack());
    ASSERT_NO_FATAL_FAILURE(open(workflowRow));

    DashboardView *screen = shown<DashboardView>();
    ASSERT_NE(screen, nullptr);
    const auto reviewNames = [&] {
        QStringList names;
        for (const Investor &investor : screen->viewModel()->investorsForReview())
            names.append(investor.name);
        return names;
    };
    EXPECT_TRUE(waitFor([&] { return screen->viewModel()->currentStep() == 2 && reviewNames().contains(undecidedName); }, 60s))
        << reviewNames().join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(reviewNames().contains(declinedName)) << "the declined investor stays declined";
    EXPECT_FALSE(visible(screen, QStringLiteral("crmNoInvestors"))) << "step three does not say there is nothing to review";
}

// The founder's account goes while a stopped run's child still finishes the profile in hand: a
// sign-out from the sidebar and another founder's sign-in, or another founder's recovery link.
// That profile counts for the founder whose run it was, never for the founder signed in now, and
// the sign-out ends the first founder's session on the server once the run has let go of it.
TEST_F(RunNavigationTest, AProfileTheStoppedChildFinishesCountsForTheFounderWhoseRunItWas)
{
    struct AccountChange
    {
        const char *name;
        // The change, with another founder signed up on a client of their own.
        std::function<void(const QString &otherEmail, BackendClient &other)> act;
        bool signsOut;
    };
    const QList<AccountChange> changes = {
        {"a sign-out, then another founder's sign-in",
         [this](const QString &otherEmail, BackendClient &) {
             ASSERT_NO_FATAL_FAILURE(signOutFromTheSidebar());
             DelayScale::setFactor(0.5);
             const auto signedIn = runTask(AuthService::shared().signIn(otherEmail, otherPassword));
             ASSERT_TRUE(signedIn && signedIn->ok());
         },
         true},
        {"another founder's recovery link",
         [](const QString &, BackendClient &other) {
             const Session recovery = *other.storedSession();
             AuthService::shared().handleIncomingURL(QStringLiteral("dorizozo://reset-password#type=recovery&access_token=%1&refresh_token=%2")
                                                         .arg(recovery.accessToken, recovery.refreshToken));
             ASSERT_TRUE(waitFor([&] {
                 const std::optional<BackendUser> user = AuthService::shared().currentUser();
                 return user && user->id == recovery.user.id && AuthService::shared().showNewPasswordView();
             }, 30s));
             DelayScale::setFactor(0.5);
         },
         false},
    };
    const RunRow longList = kindNamed("long list");
    ASSERT_NO_FATAL_FAILURE(useResearchScript(QStringLiteral("finish_profile_on_sigterm.py")));
    for (const AccountChange &change : changes) {
        SCOPED_TRACE(change.name);
        SystemLog::shared().clear();
        // Each change starts with a founder of its own signed in.
        if (&change != &changes.first()) {
            ASSERT_TRUE(runTask(AuthService::shared().signOut()));
            ASSERT_NO_FATAL_FAILURE(signUpFounder(false));
            writeFounderRow(founderColumns(10, 50));
            // The new founder's onboarding sheet is put away, which lands on the investor
            // database; the run starts from there.
            AuthService::shared().setShowOnboarding(false);
            ASSERT_NO_FATAL_FAILURE(waitUntilShown(elsewhereRow));
        }
        const QString founder = AuthService::shared().currentUser()->id;
        const qint64 countBefore = researchedTodayOf(founder);
        QTemporaryDir otherFolder;
        ASSERT_TRUE(otherFolder.isValid());
        BackendClient other(AuthService::shared().supabase()->baseUrl(), AuthService::shared().supabaseAnonKey());
        QString otherEmail;
        ASSERT_NO_FATAL_FAILURE(otherEmail = signUpAnotherFounder(other, otherFolder));

        // The other founder has queued the same people: their queue is theirs to research.
        const QStringList links = sourceLinks(2);
        const std::optional<QUuid> otherUser = UuidText::parse(other.storedSession()->user.id);
        ASSERT_TRUE(otherUser);
        ResearchQueueStore([otherUser] { return otherUser; }).append({InvestorData::pending(links.at(0)), InvestorData::pending(links.at(1))});
        ResearchQueueStore::waitUntilSaved();

        automation_test::NotificationRecorder recorder({PythonBridgeService::BrowserLogUpdate});
        ASSERT_NO_FATAL_FAILURE(open(longList.screen));
        ASSERT_NO_FATAL_FAILURE(longList.start(*this, links));
        ASSERT_TRUE(waitFor([&] { return recorder.browserLogs().contains(QStringLiteral("ready")); }, 60s)) << "the child finishes its profile when stopped";
        HeldChildren held(CSVUploadViewModel::runningResearchChildren());
        ASSERT_TRUE(held.isHeld());
        // The account's end stops the run; its child's grace outlasts the change however slow
        // the machine, and the child finishes its profile once it goes on.
        DelayScale::setFactor(40);
        ASSERT_NO_FATAL_FAILURE(change.act(otherEmail, other));
        EXPECT_NE(AuthService::shared().currentUser()->id, founder) << "the other founder is signed in";
        held.release();

        ASSERT_TRUE(waitForRunToSettle(120s));
        EXPECT_TRUE(waitFor([&] { return researchedTodayOf(founder) == countBefore + 1; })) << researchedTodayOf(founder) - countBefore;
        EXPECT_EQ(researchedTodayOf(other.storedSession()->user.id), 0) << "nothing counted for the founder signed in now";
        ASSERT_EQ(ResearchQueueStore::shared().user(), otherUser);
        EXPECT_EQ(linksOf(ResearchQueueStore::shared().entries()), links);
        for (const InvestorData &entry : ResearchQueueStore::shared().entries())
            EXPECT_EQ(entry.status, ConnectionStatus::Pending) << entry.linkedinLink.toStdString() << ": the first founder's run wrote into this queue";
        if (change.signsOut) {
            EXPECT_TRUE(waitFor([] { return loggedTimesStartingWith(QStringLiteral("The signed-out session has ended on the server")) == 1; }))
                << "the sign-out ended the first founder's session once the run let go";
        }
        EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty());
        ResearchQueueStore::shared().clear();
        AuthService::shared().setShowNewPasswordView(false);
    }
}

// A sign-out stops the founder's run, whose child still ends its profile; the founder who signs
// in next sees nothing of it: the shortlist follows no batch, step two researches nothing.
TEST_F(RunNavigationTest, ARunStillEndingForTheFounderWhoLeftIsNotShownToTheNext)
{
    const char *const kinds[] = {"shortlist queue", "workflow step two"};
    for (const char *name : kinds) {
        const RunRow kind = kindNamed(name);
        SCOPED_TRACE(kind.name);
        // Each kind starts with a founder of its own signed in.
        if (name != kinds[0]) {
            ASSERT_TRUE(runTask(AuthService::shared().signOut()));
            ASSERT_NO_FATAL_FAILURE(signUpFounder(false));
            writeFounderRow(founderColumns(10, 50));
            closeShell();
            showShell({.bridge = &bridge->bridge()});
        }
        QTemporaryDir otherFolder;
        ASSERT_TRUE(otherFolder.isValid());
        BackendClient other(AuthService::shared().supabase()->baseUrl(), AuthService::shared().supabaseAnonKey());
        QString otherEmail;
        ASSERT_NO_FATAL_FAILURE(otherEmail = signUpAnotherFounder(other, otherFolder));
        ASSERT_NO_FATAL_FAILURE(startUntilAProfileIsDone(kind, sourceLinks(6)));
        HeldChildren held(CSVUploadViewModel::runningResearchChildren());
        ASSERT_TRUE(held.isHeld());
        // The stopped child's grace outlasts the other founder's sign-in however slow the machine.
        DelayScale::setFactor(40);
        ASSERT_NO_FATAL_FAILURE(signOutFromTheSidebar());
        DelayScale::setFactor(0.5);
        const auto signedIn = runTask(AuthService::shared().signIn(otherEmail, otherPassword));
        ASSERT_TRUE(signedIn && signedIn->ok());
        // The last founder's screens go once the other founder is in, as after a recovery link.
        closeShell();
        showShell({.bridge = &bridge->bridge()});

        ASSERT_NO_FATAL_FAILURE(open(kind.screen));
        ASSERT_FALSE(CSVUploadViewModel::runningResearchChildren().isEmpty()) << "the first founder's child is still ending";
        if (kind.record == ::RunKind::WorkflowResearch) {
            DashboardView *screen = shown<DashboardView>();
            ASSERT_NE(screen, nullptr);
            EXPECT_FALSE(screen->viewModel()->step2IsResearching()) << screen->viewModel()->step2ResearchStatus().toStdString();
            EXPECT_NE(shownText(QStringLiteral("stepControl")), QStringLiteral("Stop Research"));
        } else {
            InvestorTableView *screen = shown<InvestorTableView>();
            ASSERT_NE(screen, nullptr);
            EXPECT_FALSE(screen->processingQueue()->isProcessing());
            EXPECT_NE(screen->processingQueue()->statusMessage(), ProcessingQueueManager::stoppingWords);
        }
        held.release();
        ASSERT_TRUE(waitForRunToSettle(120s));
        ResearchQueueStore::shared().clear();
    }
}
