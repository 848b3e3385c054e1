/*
 * Checks the long list screen's controller against a founder's stored profile row, the stored
 * research queue, the shared run state and the sidebar selection, then the arithmetic of the
 * progress displays. A controller test usually fills the queue, builds a controller through the
 * fixture, calls one of its actions and reads the effect back from the controller, its view model
 * or the shared state. No research script runs here: the Python check is replaced by a stub, and
 * tests set the processing flag themselves. Because the run state and the queue are shared
 * objects, tests that loop over cases put back what the previous round changed.
 */
#include "ResearchFixture.h"

#include "features/csv/CSVUploadController.h"
#include "features/csv/ProcessingSectionView.h"
#include "features/csv/ProfileProgressBar.h"
#include "models/Palette.h"
#include "models/SidebarSelection.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"

#include <QLabel>
#include <QTest>

namespace {

// Replaces the real Python check so that a start gets past it whatever is installed on the
// computer running the tests.
QCoro::Task<bool> csvTestPythonFound()
{
    co_return true;
}

QCoro::Task<bool> csvTestPythonMissing()
{
    co_return false;
}

// Changes only the status of a pending entry, so everything else is as pending() sets it for that
// link.
InvestorData csvTestEntry(const QString &link, ConnectionStatus status)
{
    InvestorData entry = InvestorData::pending(link);
    entry.status = status;
    return entry;
}

// A signed-in founder with the four profile answers, and a controller on the window's selection.
class CSVUploadControllerTest : public ResearchFixture
{
protected:
    // The base fixture comes first, then the sign-up, then the profile row of that founder. The
    // selection starts on the long list so that a test can tell a switch to the shortlist from no
    // switch at all.
    void SetUp() override
    {
        ResearchFixture::SetUp();
        signUpFounder(false);
        writeFounderRow(answers());
        selection.setItem(SidebarItem(QStringLiteral("My Investor Longlist"), QStringLiteral("magnifyingglass"), ScreenType::InvestorDetailView));
    }
    void TearDown() override
    {
        // The controller goes while the base fixture's surroundings still exist, since its
        // destruction may end a run or touch the shared state.
        controller.reset();
        ResearchFixture::TearDown();
    }

    // Only the billboard answer can be varied, which is enough to blank one of the four. The row
    // has no batch_size or daily_limit, so a test of the limits inserts them itself.
    static QJsonObject answers(const QString &billboard = QStringLiteral("Seed round of 1.5 M"))
    {
        return {{QStringLiteral("business_details"), QStringLiteral("Quill Labs sells lab notebooks")},
                {QStringLiteral("product_description"), QStringLiteral("A notebook that files itself")},
                {QStringLiteral("achievements"), QStringLiteral("120 paying labs")},
                {QStringLiteral("billboard"), billboard}};
    }

    // The assignment builds the new controller before it destroys the old one. As a live
    // registered view model is reused, a test that wants a fresh controller must call
    // controller.reset() first, or the new one may take over the view model of the one about to
    // go.
    CSVUploadController &makeController(CSVUploadController::PythonCheck check = csvTestPythonFound)
    {
        controller = std::make_unique<CSVUploadController>(&selection);
        controller->setPythonCheck(std::move(check));
        controller->handleAppear();
        return *controller;
    }

    // Fills both stored lists with one combined row per entry, in the same order, duplicates
    // included. A failed assertion in here leaves only this helper; the calling test goes on.
    void queue(const QList<InvestorData> &entries)
    {
        ASSERT_TRUE(ResearchQueueStore::shared().replaceAll(entries));
        QList<CombinedProfileData> rows;
        for (const InvestorData &entry : entries)
            rows << CombinedProfileData::forEntry(entry);
        ASSERT_TRUE(ResearchQueueStore::shared().replaceCombinedProfiles(rows));
    }

    QString selectedName() const { return selection.item() ? selection.item()->name() : QString(); }

    // Declared before the controller, which holds its address, so that it is destroyed after it.
    SidebarSelection selection;
    std::unique_ptr<CSVUploadController> controller;
};

TEST_F(CSVUploadControllerTest, ReusesALiveRegisteredViewModelAndOwnsOnlyOneItCreated)
{
    // Created before the controller, so it is already registered when the controller looks for one
    // to reuse.
    auto other = std::make_unique<CSVUploadViewModel>();
    CSVUploadController &reusing = makeController();
    EXPECT_EQ(reusing.viewModel(), other.get());
    EXPECT_FALSE(reusing.ownsViewModel());
    EXPECT_EQ(other->selection(), &selection);
    // Deletes the borrowed view model under the living controller, which must then report null.
    other.reset();
    EXPECT_EQ(reusing.viewModel(), nullptr) << "a guarded pointer, never a dangling one";

    // With the borrowed view model and the first controller both gone, the second controller has
    // to create its own. Being its child in Qt's object tree, that view model is deleted along
    // with it.
    controller.reset();
    CSVUploadController &creating = makeController();
    EXPECT_TRUE(creating.ownsViewModel());
    ASSERT_NE(creating.viewModel(), nullptr);
    EXPECT_EQ(creating.viewModel()->parent(), &creating);
}

// Covers three states: idle with an empty queue shows the upload area, a run shows neither that
// area nor the top buttons, and an idle screen with a queue shows the buttons.
TEST_F(CSVUploadControllerTest, LayoutFollowsTheQueueAndTheRun)
{
    CSVUploadController &screen = makeController();
    EXPECT_TRUE(screen.showsUploadArea());
    EXPECT_FALSE(screen.showsTopButtons());

    RunCenter::shared().researchProgress().setIsProcessing(true);
    EXPECT_FALSE(screen.showsUploadArea()) << "a run shows the working area, also with nothing imported";
    EXPECT_FALSE(screen.showsTopButtons());
    RunCenter::shared().researchProgress().setIsProcessing(false);

    // The queue is filled after the controller appeared, so the layout has to follow the change
    // without a second handleAppear().
    queue({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada"))});
    EXPECT_FALSE(screen.showsUploadArea());
    EXPECT_TRUE(screen.showsTopButtons());
}

TEST_F(CSVUploadControllerTest, RemovingALinkTakesEveryCopyFromBothListsAndTheStore)
{
    const QString twice = QStringLiteral("https://www.linkedin.com/in/twice");
    const QString other = QStringLiteral("https://www.linkedin.com/in/other");
    queue({InvestorData::pending(twice), InvestorData::pending(other), InvestorData::pending(twice)});
    CSVUploadController &screen = makeController();
    // Differs from the stored link only in case, so it matches neither copy and all three entries
    // stay.
    screen.deleteInvestor(QStringLiteral("https://www.linkedin.com/in/TWICE"));
    EXPECT_EQ(queuedLinks().size(), 3) << "links are compared exactly";

    screen.deleteInvestor(twice);
    EXPECT_EQ(linksOf(screen.viewModel()->investors()), QStringList{other});
    ASSERT_EQ(screen.viewModel()->combinedProfiles().size(), 1);
    EXPECT_EQ(screen.viewModel()->combinedProfiles().first().linkedinUrl, other);
    // Loads the queue again, so that the checks below see what was stored and not just what was
    // changed in memory.
    ResearchQueueStore::shared().reloadForCurrentUser();
    EXPECT_EQ(queuedLinks(), QStringList{other});
    EXPECT_EQ(ResearchQueueStore::shared().combinedProfiles().size(), 1);
}

// A missing, empty or unreadable limit falls back to 50 for the batch and 100 for the day. "1e3"
// counts as unreadable and gives 100, not 1000, while the leading plus of "+80" is accepted and
// gives 80.
TEST_F(CSVUploadControllerTest, FooterReadsTheLimitsLikeTheRun)
{
    const struct
    {
        QJsonValue batch;
        QJsonValue daily;
        qint64 shownBatch;
        qint64 shownDaily;
    } cases[] = {
        {QJsonValue::Null, QJsonValue::Null, 50, 100},
        {QString(), QString(), 50, 100},
        {QStringLiteral("ten"), QStringLiteral("1e3"), 50, 100},
        {QStringLiteral("25"), QStringLiteral("+80"), 25, 80},
    };
    for (const auto &c : cases) {
        QJsonObject row = answers();
        row.insert(QStringLiteral("batch_size"), c.batch);
        row.insert(QStringLiteral("daily_limit"), c.daily);
        writeFounderRow(row);
        EXPECT_EQ(CSVUploadController::footerLimits(AuthService::shared().currentProfile()), std::make_pair(c.shownBatch, c.shownDaily))
            << c.batch.toString().toStdString();
    }
    EXPECT_EQ(CSVUploadController::footerLimits(std::nullopt), std::make_pair(qint64(50), qint64(100)));

    // The row written by the last case above is still in force, so the footer shows its limits,
    // 3/25 and 12/80. Reordering the cases would change the expected text.
    CSVUploadController &screen = makeController();
    queue({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada"))});
    screen.viewModel()->setCurrentBatchCount(3);
    screen.viewModel()->setDailyProcessedCount(12);
    EXPECT_EQ(screen.footerProgressText(), QStringLiteral("Current Batch: 3/25  |  Daily Progress: 12/80"));
    EXPECT_EQ(screen.footerCountText(), QStringLiteral("1 LinkedIn profile found"));
}

TEST_F(CSVUploadControllerTest, StartChecksStopWithTheFlagClearedAndTheRightRepair)
{
    // A blank answer brings up the questions, but a single space counts as an answer and lets the
    // start go on. Nothing is queued in this test, so even that start ends with the processing
    // flag cleared.
    const struct
    {
        const char *what;
        CSVUploadController::PythonCheck python;
        std::function<void()> prepare;
        bool pythonWarning;
        bool questions;
    } cases[] = {
        {"python missing", csvTestPythonMissing, [] {}, true, false},
        {"one blank answer", csvTestPythonFound, [this] { writeFounderRow(answers(QString())); }, false, true},
        {"an answer of one space", csvTestPythonFound, [this] { writeFounderRow(answers(QStringLiteral(" "))); }, false, false},
        {"no row behind the loaded profile",
         csvTestPythonFound,
         [] {
             // Deletes the stored row while the profile loaded in AuthService stays, so this case
             // passes only if the start notices that the row itself is gone.
             BackendQuery removal = TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"));
             removal.deleteRows().eq(QStringLiteral("id"), AuthService::shared().currentProfile()->id);
             ASSERT_TRUE(runTask(removal.execute()).value().ok());
         },
         false, true},
    };
    for (const auto &c : cases) {
        // Restores the full row first, because an earlier case may have blanked an answer;
        // prepare() then makes the one change its case is about.
        writeFounderRow(answers());
        c.prepare();
        CSVUploadController &screen = makeController(c.python);
        ASSERT_TRUE(runVoidTask(screen.startResearchFlow())) << c.what;
        EXPECT_EQ(screen.showPythonWarning(), c.pythonWarning) << c.what;
        EXPECT_EQ(screen.showProfileQuestions(), c.questions) << c.what;
        EXPECT_FALSE(RunCenter::shared().researchProgress().isProcessing()) << c.what << ": a stopped start, or one with nothing queued, lets the flag go";
        // Clears the controller and the flag even if an expectation failed, so that one bad case
        // does not spoil the next.
        controller.reset();
        RunCenter::shared().researchProgress().setIsProcessing(false);
    }
}

TEST_F(CSVUploadControllerTest, WithoutAProfileTheStartEndsSilently)
{
    // Signing out before the controller is built leaves it no profile to check, which must raise
    // neither the questions nor the processing flag.
    runTask(AuthService::shared().signOut());
    CSVUploadController &screen = makeController();
    ASSERT_TRUE(runVoidTask(screen.startResearchFlow()));
    EXPECT_FALSE(RunCenter::shared().researchProgress().isProcessing());
    EXPECT_FALSE(screen.showProfileQuestions());
}

TEST_F(CSVUploadControllerTest, TheLoadingPopupStaysUntilProcessingStarted)
{
    CSVUploadController &screen = makeController();
    screen.setShowLoadingPopup(true);
    // No event loop runs between this post and the check after it, so the notification has to
    // reach the controller during the call.
    NotificationCenter::shared().post(QStringLiteral("ProcessingStarted"));
    EXPECT_FALSE(screen.showLoadingPopup());

    // A start the pipeline refuses (nothing imported) posts nothing: the popup must not stay.
    RunCenter::shared().researchProgress().setIsProcessing(true);
    screen.runPreparedResearchStart();
    EXPECT_FALSE(screen.showLoadingPopup());
    EXPECT_FALSE(RunCenter::shared().researchProgress().isProcessing());
}

TEST_F(CSVUploadControllerTest, CompletedSwitchesToTheShortlistOnlyWhenTheRunReallyFinished)
{
    const QString a = QStringLiteral("https://www.linkedin.com/in/a");
    const QString b = QStringLiteral("https://www.linkedin.com/in/b");
    // A switch needs both conditions: no entry still pending and at least one connected. One
    // connected beside one failed is enough; two failures are not.
    const struct
    {
        const char *what;
        QList<InvestorData> entries;
        bool switches;
    } cases[] = {
        {"one still pending", {csvTestEntry(a, ConnectionStatus::Connected), csvTestEntry(b, ConnectionStatus::Pending)}, false},
        {"only failures", {csvTestEntry(a, ConnectionStatus::Error), csvTestEntry(b, ConnectionStatus::CannotConnect)}, false},
        {"one researched", {csvTestEntry(a, ConnectionStatus::Connected), csvTestEntry(b, ConnectionStatus::Error)}, true},
    };
    for (const auto &c : cases) {
        // A round that switched leaves the shortlist selected, so the long list is selected again
        // before each case.
        selection.setItem(SidebarItem(QStringLiteral("My Investor Longlist"), QStringLiteral("magnifyingglass"), ScreenType::InvestorDetailView));
        queue(c.entries);
        CSVUploadController &screen = makeController();
        screen.handlePhaseChange(QStringLiteral("Completed"));
        // The switch is deferred, so the selection is still unchanged right after the call. A case
        // that should switch then waits for it, and the others wait 50 ms to give an unwanted
        // switch time to show.
        EXPECT_EQ(selectedName(), QStringLiteral("My Investor Longlist")) << c.what << ": never at once";
        if (c.switches)
            EXPECT_TRUE(waitFor([this] { return selectedName() == CSVUploadController::shortlistName; })) << c.what;
        else
            QTest::qWait(50);
        EXPECT_EQ(selectedName() == CSVUploadController::shortlistName, c.switches) << c.what;
        controller.reset();
    }

    // The queue still holds the last case, whose run did finish, so a switch would be due here.
    // Destroying the controller before the event loop runs again must cancel it.
    selection.setItem(SidebarItem(QStringLiteral("My Investor Longlist"), QStringLiteral("magnifyingglass"), ScreenType::InvestorDetailView));
    makeController().handlePhaseChange(QStringLiteral("Completed"));
    controller.reset();
    QTest::qWait(50);
    EXPECT_EQ(selectedName(), QStringLiteral("My Investor Longlist")) << "a destroyed screen switches nothing";
}

TEST_F(CSVUploadControllerTest, ContinueAnywayStartsTheLongCooldownAndTheRunHoldsItsFlagThroughIt)
{
    CSVUploadController &screen = makeController();
    RunCenter::shared().researchProgress().setIsProcessing(true);
    // Setting the processing flag by hand does not take the research flag, so the hold seen
    // further down comes from continueAfterDailyLimit().
    ASSERT_FALSE(RunCenter::shared().isResearchHeld());
    screen.continueAfterDailyLimit();
    EXPECT_TRUE(screen.viewModel()->showBatchLimitPopup());
    // Counted in seconds: 300 is the five-minute pause.
    EXPECT_EQ(screen.viewModel()->batchCooldownRemaining(), 300);
    EXPECT_TRUE(screen.viewModel()->continueProcessing());
    // During the pause the processing flag is off although the run is still in progress. Code that
    // asks whether research is free must therefore look at isResearchHeld(), not at
    // isProcessing().
    EXPECT_FALSE(RunCenter::shared().researchProgress().isProcessing()) << "the processing card hides";
    EXPECT_TRUE(screen.viewModel()->isRunInProgress());
    EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the paused run still holds the research flag";

    // A start elsewhere during the pause is refused with a message that names it.
    queue({csvTestEntry(QStringLiteral("https://www.linkedin.com/in/elsewhere"), ConnectionStatus::Pending)});
    // A second view model with a pending entry in the queue, so the refusal cannot come from
    // having nothing to research.
    CSVUploadViewModel elsewhere;
    elsewhere.startProcessing();
    EXPECT_FALSE(elsewhere.isRunInProgress());
    EXPECT_TRUE(elsewhere.showError());
    EXPECT_TRUE(elsewhere.errorMessage().contains(QStringLiteral("paused for its cooldown"))) << elsewhere.errorMessage().toStdString();

    screen.viewModel()->stopProcessing();
    EXPECT_FALSE(RunCenter::shared().isResearchHeld()) << "a stop lets the flag go";
}

TEST_F(CSVUploadControllerTest, StopForTodayEndsTheRunAndShowsTheShortlist)
{
    CSVUploadController &screen = makeController();
    screen.stopForToday();
    EXPECT_EQ(selectedName(), CSVUploadController::shortlistName);
    EXPECT_FALSE(screen.viewModel()->continueProcessing());
    EXPECT_EQ(RunCenter::shared().researchProgress().currentPhase(), QStringLiteral("Stopped"));

    // The item's id is compared because its name would stay the same if the shortlist were
    // selected anew. The second stop must leave the very same item in place.
    const QUuid shown = selection.item()->id();
    screen.stopAfterBatchLimit();
    EXPECT_EQ(selection.item()->id(), shown) << "already on the shortlist";
}

// Calls handleDisappear() without destroying the controller, so the view model can still be
// inspected. It must have left the list of active instances, where a later controller would find
// it, and have let go of the sidebar selection.
TEST_F(CSVUploadControllerTest, LeavingTheScreenEndsItsViewModelsRunAndUnregistersIt)
{
    CSVUploadController &screen = makeController();
    RunCenter::shared().researchProgress().setIsProcessing(true);
    screen.handleDisappear();
    EXPECT_FALSE(RunCenter::shared().researchProgress().isProcessing());
    EXPECT_FALSE(CSVUploadViewModel::activeInstances().contains(QPointer<CSVUploadViewModel>(screen.viewModel())));
    EXPECT_EQ(screen.viewModel()->selection(), nullptr);
}

// The arguments are whether a run is on, the time estimate, the profiles done and the total. In a
// run with none done the estimate counts, so 0.42 gives 42 %. Outside a run the estimate is
// ignored: 3 of 10 gives 0.3 even with an estimate of 0.9.
TEST(ProfileProgressNumbersTest, FractionPercentAndTotal)
{
    EXPECT_DOUBLE_EQ(ProfileProgressBar::fraction(true, 0.42, 0, 10), 0.42);
    EXPECT_EQ(ProfileProgressBar::percent(true, 0.42, 0, 10), 42);
    EXPECT_EQ(ProfileProgressBar::percent(true, 0.95, 0, 10), 95);
    EXPECT_DOUBLE_EQ(ProfileProgressBar::fraction(false, 0.9, 3, 10), 0.3);
    EXPECT_EQ(ProfileProgressBar::percent(false, 0.9, 3, 10), 30);
    EXPECT_DOUBLE_EQ(ProfileProgressBar::fraction(false, 0.0, 0, 10), 0.0);
    // The percent treats 0 done as 1, so 1 of 10 reads 10 %, while the fraction for the same
    // numbers stays 0.
    EXPECT_EQ(ProfileProgressBar::percent(false, 0.0, 0, 10), 10) << "outside a run at least one profile counts";
    // 999 of 1000 is 99.9 %, and cutting it keeps 100 % for a list that is really done.
    EXPECT_EQ(ProfileProgressBar::percent(false, 0.0, 999, 1000), 99) << "cut, not rounded";
    // An empty bar keeps a width of 8; otherwise the width is the fraction of the whole, 0.42 ×
    // 400 = 168.
    EXPECT_DOUBLE_EQ(ProfileProgressBar::filledWidth(0.0, 400), 8.0);
    EXPECT_DOUBLE_EQ(ProfileProgressBar::filledWidth(0.42, 400), 168.0);
    // The first number wins when it is not zero, then the second, and 1 stands in when both are
    // zero, so the total is never zero in these cases.
    EXPECT_EQ(ProcessingSectionView::runTotal(0, 0), 1);
    EXPECT_EQ(ProcessingSectionView::runTotal(0, 25), 25);
    EXPECT_EQ(ProcessingSectionView::runTotal(7, 25), 7);
}

// Once the research child counts profiles done, the card's bar and percent are their share, not
// the time estimate (which reads about 1 % for a long list).
TEST(ProfileProgressNumbersTest, ARunningCardShowsTheCountedShare)
{
    // A state manager of the test's own, so the shared run state is left alone. The card refers to
    // it, so it is declared first and outlives the card.
    ProcessingStateManager state;
    ProfileProgressBar card(state, Palette::accentOrange());
    const QLabel *percent = card.findChild<QLabel *>(QStringLiteral("profileProgressPercent"));
    ASSERT_NE(percent, nullptr);
    state.setIsProcessing(true);
    state.setEstimatedProgress(0.012);
    card.setCounts(0, 50);
    EXPECT_EQ(percent->text(), QStringLiteral("1%")) << "before the first count the estimate moves the bar";
    // From the first counted profile on, the share replaces the estimate: 14 / 50 = 0.28, although
    // the estimate is still 0.012.
    card.setCounts(14, 50);
    EXPECT_EQ(percent->text(), QStringLiteral("28%"));
    EXPECT_DOUBLE_EQ(card.currentFraction(), 0.28);
    card.setCounts(50, 50);
    EXPECT_EQ(percent->text(), QStringLiteral("100%"));
}

} // namespace
