// The search screen's own logic over the embedded backend: the shortlist toggle on the research
// queue, the Match flow, the page re-analysis, the industry hand-over, the notification
// observers, the rows' fit data, paging and the clicks on a drawn row.
#include "SearchFixture.h"

#include "app/MainWindow.h"
#include "features/search/AngelInvestorRowDelegate.h"
#include "features/search/ColumnHeaderWithFilter.h"
#include "features/search/ColumnHeaderWithScoreFilter.h"
#include "features/onboarding/OnboardingTooltipView.h"
#include "features/search/ExploreInvestorsView.h"
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/profile/questionnaire/ProfileQuestionsView.h"
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/InvestorTableModel.h"
#include "features/search/InvestorTableSection.h"
#include "features/search/PageReanalysisRun.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "services/tour/OnboardingTooltipManager.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"
#include "ui/AnimationClock.h"
#include "ui/PulseEffect.h"
#include "ui/SheetBackdrop.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Drives the search screen's view model over the base fixture's engine, queue and backend, and
// listens beside it: one receiver object is hooked to the engine's status signal and to three
// notifications, so tests can check how often something happened as well as the final state. A
// test adds investors, makes a screen and loads it, either through loadScreen or by running the
// model's load itself once a table section is shown. Asynchronous work moves on only while a test
// runs the event loop, which is why most outcomes are polled. TearDown takes the parts apart in
// the reverse order.
class ExploreInvestorsScreenTest : public SearchFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the engine that the next statement connects to is set up
        // there, not in this class.
        SearchFixture::SetUp();
        // Keeps each status the engine passes through, not just the last. Counting one text in the
        // list then tells how many runs were started, even after later statuses have replaced it.
        QObject::connect(engine.get(), &LLMMatchingService::matchingStatusChanged, &observer,
                         [this] { statuses.append(engine->matchingStatus()); });
        // The centre is shared by the whole process and these handlers capture this, so they are
        // registered under observer, the key by which TearDown removes all three together.
        NotificationCenter &center = NotificationCenter::shared();
        center.observe(QStringLiteral("InvestorAddedToLonglist"), &observer, [this](const QVariantMap &) { ++longlistPosts; });
        center.observe(QStringLiteral("InvestorProcessed"), &observer, [this](const QVariantMap &) { ++processedPosts; });
        center.observe(QStringLiteral("AllInvestorsProcessed"), &observer, [this](const QVariantMap &) { ++completions; });
    }
    void TearDown() override
    {
        // The screen goes before the base fixture is torn down, since it was built over the engine
        // and queue held there. Events still posted are then delivered while the counters and the
        // receiver exist.
        screen.reset();
        QCoreApplication::sendPostedEvents();
        // Without this the shared centre would keep handlers pointing at a destroyed fixture, and
        // the next test's first post would call them.
        NotificationCenter::shared().removeObservers(&observer);
        SearchFixture::TearDown();
    }

    // Adds count investors and returns their ids in the order added. Tests rely on row n of the
    // loaded table being ids.at(n).
    QList<QUuid> addNamed(int count, bool withLinks = true)
    {
        QList<QJsonObject> rows;
        for (int index = 0; index < count; ++index) {
            // The number is padded to three digits, so index 7 becomes "Investor 007" and index 10
            // "Investor 010". Sorted as text the names then keep the order of their index, up to
            // 999; unpadded, "Investor 10" would come before "Investor 7".
            QJsonObject row{{QStringLiteral("name"), QStringLiteral("Investor %1").arg(index, 3, 10, QLatin1Char('0'))}};
            if (withLinks)
                row.insert(QStringLiteral("linkedin"), QStringLiteral("https://linkedin.com/in/investor-%1").arg(index));
            rows.append(row);
        }
        return addInvestors(rows);
    }
    // Replaces the current screen, so a reference or pointer taken from an earlier one dangles
    // afterwards. With signedIn false the screen gets a context without a signed-in user.
    ExploreInvestorsScreenViewModel &makeScreen(bool signedIn = true)
    {
        // The new screen is fully built before the assignment destroys the old one, so for a
        // moment both exist.
        screen = std::make_unique<ExploreInvestorsScreenViewModel>(context(signedIn));
        return *screen;
    }
    // The screen's table section over a fresh screen, shown wide enough for every column.
    std::unique_ptr<InvestorTableSection> showSection()
    {
        // The section is handed a plain pointer to this screen. Tests hold the section in a local
        // variable, so it is gone before TearDown resets the screen. Nothing is loaded here:
        // callers run the model's load after the section is shown.
        makeScreen();
        auto section = std::make_unique<InvestorTableSection>(screen.get());
        section->resize(1600, 700);
        section->show();
        return section;
    }
    // Loads the first page and returns when it is in, making a signed-in screen only if the test
    // has not made one already.
    void loadScreen()
    {
        if (!screen)
            makeScreen();
        // A failed ASSERT leaves only this helper, not the test that called it; the test then
        // carries on with an unloaded model and fails at its own checks.
        ASSERT_TRUE(runVoidTask(screen->model().loadInvestors()));
    }
    // Fills in the profile so that a press on Match goes on to a run instead of opening the
    // questionnaire. The achievements are a single blank on purpose: the tests that match
    // afterwards show that a blank there does not open it again.
    void answerQuestionnaire()
    {
        updateProfile({{QStringLiteral("business_details"), QStringLiteral("Batteries")},
                       {QStringLiteral("product_description"), QStringLiteral("Storage")},
                       {QStringLiteral("achievements"), QStringLiteral(" ")},
                       {QStringLiteral("billboard"), QStringLiteral("Power")}});
    }
    // Runs the event loop until the condition holds, returning at once when it does, and gives up
    // after 20 seconds. Whole match runs can need longer and are given their own limit where they
    // are awaited.
    static bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 20000); }

    // Empty until makeScreen or a helper that calls it. Tests that show a whole
    // ExploreInvestorsView leave it empty and reach the view model through the view.
    std::unique_ptr<ExploreInvestorsScreenViewModel> screen;
    // Receiver for the signal connection and the key for the notifications. Some tests also queue
    // calls on it, so that these run on a later turn of the event loop.
    QObject observer;
    // One entry per change signal from the engine, oldest first. An empty list means that no run
    // got as far as reporting anything.
    QStringList statuses;
    // Goes up by one for each press that changes the shortlist, when a link is taken out as well
    // as when it is put in.
    int longlistPosts = 0;
    int processedPosts = 0;
    // One per finished match or page run, which makes it the check that a run ended exactly once.
    int completions = 0;
};

// The toggle goes by what this screen has added itself: the first press queues the link and
// remembers it in addedInvestors, the second finds it there and takes it out of the queue again.
TEST_F(ExploreInvestorsScreenTest, ShortlistToggleAddsAndRemovesThroughTheQueue)
{
    addNamed(2);
    loadScreen();
    const QString link = *screen->model().investors().at(0).linkedin;

    screen->toggleShortlist(0);
    ASSERT_EQ(queue->entries().size(), 1);
    EXPECT_EQ(queue->entries().first().linkedinLink, link);
    // The entry carries only the link at this point; no investor id has been tied to it yet.
    EXPECT_FALSE(queue->entries().first().investorId);
    EXPECT_TRUE(screen->model().addedInvestors().contains(link));
    // The row is marked as busy straight after the press, and the mark goes away later by itself.
    // That is why the last check of this test waits for it instead of reading it at once.
    EXPECT_TRUE(screen->isAdding(screen->model().investors().at(0).id));
    EXPECT_EQ(screen->cellsFor(0).shortlist, InvestorRowCells::Shortlist::Shortlisted);
    EXPECT_EQ(longlistPosts, 1);

    // The same link held twice (another screen added it again): removing takes out both.
    queue->update([&](QList<InvestorData> &entries) { entries.append(InvestorData::pending(link)); });
    screen->toggleShortlist(0);
    EXPECT_TRUE(queue->entries().isEmpty());
    EXPECT_FALSE(screen->model().addedInvestors().contains(link));
    // One announcement per press, not per entry: the second press removed two entries, yet the
    // count only moves from 1 to 2.
    EXPECT_EQ(longlistPosts, 2);
    EXPECT_TRUE(waitFor([&] { return !screen->isAdding(screen->model().investors().at(0).id); }));
}

// The counterpart of the toggle test: here the link is in the queue but not in the screen's own
// addedInvestors. A press must then neither queue it a second time nor remove what another part of
// the program put there, and it announces nothing.
TEST_F(ExploreInvestorsScreenTest, ALinkQueuedElsewhereIsLeftAlone)
{
    addNamed(1);
    loadScreen();
    const QString link = *screen->model().investors().at(0).linkedin;
    // Goes straight to the queue and past the screen, which is what keeps the link out of
    // addedInvestors.
    queue->append({InvestorData::pending(link)});

    screen->toggleShortlist(0);
    EXPECT_EQ(queue->entries().size(), 1);
    EXPECT_FALSE(screen->model().addedInvestors().contains(link));
    EXPECT_EQ(longlistPosts, 0);
}

// Two checks stand before a run, sign-in first. Signed out, the press does not even open the
// questionnaire, although it is unanswered; signed in, it opens the questionnaire. In neither case
// does the engine report a status.
TEST_F(ExploreInvestorsScreenTest, MatchFlowChecksSignInAndTheQuestionnaire)
{
    addNamed(1);
    makeScreen(false);
    ASSERT_TRUE(runVoidTask(screen->startMatching()));
    EXPECT_FALSE(screen->showProfileQuestions());
    EXPECT_TRUE(statuses.isEmpty());

    makeScreen();
    ASSERT_TRUE(runVoidTask(screen->startMatching()));
    EXPECT_TRUE(screen->showProfileQuestions());
    EXPECT_TRUE(statuses.isEmpty());
}

// The questionnaire does not remember the press that opened it. Matching needs a new press once
// the answers are in, and only that one may reach the engine.
TEST_F(ExploreInvestorsScreenTest, AfterTheQuestionnaireTheNextPressMatchesAndClosingTheSheetStartsNothing)
{
    addNamed(1);
    loadScreen();
    ASSERT_TRUE(runVoidTask(screen->startMatching()));
    ASSERT_TRUE(screen->showProfileQuestions());

    // The founder completes the questionnaire and the sheet closes: the press that opened it
    // matched nothing, and closing the sheet starts no run of its own.
    answerQuestionnaire();
    screen->setShowProfileQuestions(false);
    // Gives anything that closing the sheet might have scheduled its turn; without it the next
    // check would pass simply because a queued run had not started yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(statuses.isEmpty());

    // One prepared answer for the one investor, queued only now, so that the earlier steps cannot
    // use it up.
    enqueueAnalyses(1);
    ASSERT_TRUE(runVoidTask(screen->startMatching(), std::chrono::seconds(60)));
    EXPECT_FALSE(screen->showProfileQuestions());
    // This status is counted as the sign of a started run: exactly one, although Match was pressed
    // twice in this test.
    EXPECT_EQ(statuses.count(QStringLiteral("Fetching filtered investors...")), 1);
    EXPECT_EQ(completions, 1);
}

// Two presses before the first run is over must give one run. The second task still has to finish
// normally instead of hanging or failing.
TEST_F(ExploreInvestorsScreenTest, ADoublePressStartsOneRun)
{
    addNamed(1);
    answerQuestionnaire();
    enqueueAnalyses(1);
    loadScreen();
    QCoro::Task<> first = screen->startMatching();
    // QCoro tasks begin to run as soon as they are called, so the first press is already under
    // way, suspended at a wait, when this second one comes. Awaiting the first before calling
    // again would test two presses in a row instead.
    QCoro::Task<> second = screen->startMatching();
    ASSERT_TRUE(runVoidTask(std::move(first), std::chrono::seconds(60)));
    ASSERT_TRUE(runVoidTask(std::move(second)));
    EXPECT_EQ(statuses.count(QStringLiteral("Fetching filtered investors...")), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(screen->showProfileQuestions());
}

// Follows a re-analysis of one full page in which some investors already have a match. These are
// counted but not analysed again, and only the new ones raise the founder's processed total.
TEST_F(ExploreInvestorsScreenTest, PageReanalysisCountsNewAndSkippedInvestors)
{
    const QList<QUuid> ids = addNamed(20);
    // Gives a match to the investors at 0, 4, 8, 12 and 16, spread over the page so that skipped
    // and new ones alternate. That leaves 20 - 5 = 15 to analyse.
    for (int index = 0; index < 5; ++index)
        addMatch(ids.at(index * 4), 0.5);
    // A total that does not start at zero shows that the run adds to it rather than overwriting
    // it: 3 + 15 = 18 at the end.
    updateProfile({{QStringLiteral("match_investors_processed"), 3}});
    // Exactly as many answers as there are new investors; the five that are skipped have none set
    // aside for them.
    enqueueAnalyses(15);
    loadScreen();
    ASSERT_EQ(screen->model().investors().size(), 20);

    ASSERT_TRUE(runVoidTask(PageReanalysisRun::run(context(), screen->model().investors()), std::chrono::seconds(120)));
    EXPECT_EQ(engine->matchingStatus(), QStringLiteral("Completed processing 20 investors: 15 newly processed, 5 already processed"));
    EXPECT_FALSE(engine->isRunningMatching());
    EXPECT_FALSE(engine->isTimeoutMonitorArmed());
    EXPECT_EQ(completions, 1);
    // Skipped investors are announced too: the 15 new ones alone would not reach 20. More posts
    // than investors are allowed.
    EXPECT_GE(processedPosts, 20);
    // The total is checked by polling the backend, since it may be stored after the run's task has
    // returned. 18 is the 3 from before plus 15 new; counting the skipped ones as well would give
    // 23.
    EXPECT_TRUE(waitFor([&] {
        const QJsonArray rows = rowsOf(QStringLiteral("onboarding_profiles"), QStringLiteral("match_investors_processed"));
        return !rows.isEmpty() && rows.first().toObject().value(QStringLiteral("match_investors_processed")).toInt() == 18;
    }));
    // The 5 matches from before and 15 new ones: one row per investor, with no second row for
    // those skipped.
    EXPECT_EQ(rowsOf(QStringLiteral("matched_investors"), QStringLiteral("investor_id")).size(), 20);
}

// With nothing to do the run still reports a status, and it must leave neither the running flag
// set nor the timeout monitor armed, as no later step would clear them.
TEST_F(ExploreInvestorsScreenTest, AnEmptyPageEndsTheRunUnflagged)
{
    ASSERT_TRUE(runVoidTask(PageReanalysisRun::run(context(), {})));
    EXPECT_EQ(engine->matchingStatus(), QStringLiteral("No investors to process"));
    EXPECT_FALSE(engine->isRunningMatching());
    EXPECT_FALSE(engine->isTimeoutMonitorArmed());
}

// Industries chosen on another screen arrive as one comma-separated text. The test covers
// splitting it, ignoring a second hand-over while the first is in progress, and leaving nothing
// pending behind.
TEST_F(ExploreInvestorsScreenTest, IndustryHandOverKeepsTheTextAndDropsASecondNotification)
{
    addNamed(3);
    loadScreen();
    // Holds the awkward cases together: a blank before a comma, an empty piece, a trailing comma,
    // and one industry whose own name contains commas. Splitting at every comma would tear that
    // name into three.
    const QString text = QStringLiteral("Solar , ,Heating, Ventilation, and Air Conditioning,");
    screen->handleShowExploreInvestors({{QStringLiteral("selectedIndustries"), text}});
    EXPECT_TRUE(screen->isProcessingNotification());
    // Comes while the first hand-over is still being processed, so it is dropped; the selection
    // checked below is the one from the first text alone.
    screen->handleShowExploreInvestors({});
    EXPECT_TRUE(waitFor([&] { return !screen->isProcessingNotification(); }));

    // The names split as the table keeps them, the one holding commas whole; applied once.
    QStringList selected = screen->model().selectedCategories();
    // Sorted so that the comparison does not depend on the order in which the names were selected.
    selected.sort();
    EXPECT_EQ(selected, (QStringList{QStringLiteral("Heating, Ventilation, and Air Conditioning"), QStringLiteral("Solar")}));
    EXPECT_TRUE(screen->model().activeFilters().contains(QStringLiteral("Categories")));
    // Filters handed over are not the founder's own changes, so they must not set this flag
    // although they are active like any others.
    EXPECT_FALSE(screen->model().hasUserModifiedFilters());
    // The hand-over must not leave the industries stored under the user's pending key once they
    // have been applied.
    EXPECT_FALSE(Defaults::standard().contains(context().userKey(QStringLiteral("PendingIndustryFilters"))));
    // None of the three is in those industries: the footer says why the list is empty.
    EXPECT_TRUE(waitFor([&] { return screen->model().investors().isEmpty() && !screen->model().isLoading(); }));
    EXPECT_EQ(screen->footerText(), QStringLiteral("No investors match your filters"));
}

// The screen has neither been loaded nor told that it appeared, yet it picks up the notification:
// this observer is in place from construction, unlike the restart observer, which comes and goes
// with the screen's visits.
TEST_F(ExploreInvestorsScreenTest, OnboardingFiltersApplyWhileTheTableIsStillLoading)
{
    addNamed(3);
    makeScreen();
    // Makes sure that the post below really meets a table still in its loading form; otherwise the
    // test would only cover the easy case.
    ASSERT_EQ(screen->tableForm(), ExploreInvestorsScreenViewModel::TableForm::Loading);
    NotificationCenter::shared().post(QStringLiteral("OnboardingFiltersCompleted"), {{QStringLiteral("selectedIndustries"), QStringLiteral("Solar")}});
    EXPECT_TRUE(waitFor([&] { return screen->model().selectedCategories().contains(QStringLiteral("Solar")); }));
}

// Restart observers must not pile up over visits. Several of them would start several runs from
// one notification, and one left by a destroyed screen would call into freed memory.
TEST_F(ExploreInvestorsScreenTest, VisitsLeaveOneRestartObserverAndGoneScreensStartNothing)
{
    addNamed(2);
    for (int visit = 0; visit < 5; ++visit) {
        makeScreen();
        screen->screenAppeared();
        // Appearing twice without disappearing must still leave one observer. The screen is then
        // destroyed without screenDisappeared, so its destruction has to remove the observer by
        // itself.
        screen->screenAppeared();
        EXPECT_EQ(screen->restartObserverCount(), 1);
        screen.reset();
    }
    NotificationCenter::shared().post(QStringLiteral("RestartMatching"));
    // No screen exists now, so there is no condition to wait for; the short wait lets a leftover
    // observer act before the statuses are checked.
    QTest::qWait(50);
    EXPECT_FALSE(statuses.contains(QStringLiteral("Processing investors on current page...")));

    enqueueAnalyses(2);
    makeScreen();
    screen->screenAppeared();
    // Disappearing drops the observer and the next appearance registers it again, so the same
    // screen can be left and visited repeatedly.
    screen->screenDisappeared();
    EXPECT_EQ(screen->restartObserverCount(), 0);
    screen->screenAppeared();
    // A restart works on the page that is loaded, so both rows must be in before the notification
    // is posted.
    ASSERT_TRUE(waitFor([&] { return screen->model().investors().size() == 2; }));
    NotificationCenter::shared().post(QStringLiteral("RestartMatching"));
    EXPECT_TRUE(waitFor([&] { return completions == 1; }));
    EXPECT_EQ(statuses.count(QStringLiteral("Processing investors on current page...")), 1);
}

// A processed investor refreshes its own row's fit alone. The cache's request count is the
// measure: reloading the page or answering each duplicate post would show up there.
TEST_F(ExploreInvestorsScreenTest, OneProcessedNotificationReloadsOneRow)
{
    const QList<QUuid> ids = addNamed(3);
    addMatch(ids.at(0), 0.8);
    loadScreen();
    InvestorFitCache &cache = screen->fitCache();
    ASSERT_TRUE(waitFor([&] { return cache.fitFor(ids.at(0)).has_value(); }));
    // The baseline is taken after the first fits have arrived, so the page's own request is not
    // counted against the notifications.
    const int requests = cache.requestCount();
    EXPECT_FALSE(cache.fitFor(ids.at(1)));

    // Only the backend changes here; the cache still has nothing for this investor until the
    // notification tells it to read again.
    addMatch(ids.at(1), 0.3);
    // Twice in one turn, once in lower case: one request.
    NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"), {{QStringLiteral("investorId"), UuidText::lower(ids.at(1))}});
    NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"), {{QStringLiteral("investorId"), UuidText::upper(ids.at(1))}});
    ASSERT_TRUE(waitFor([&] { return cache.fitFor(ids.at(1)).has_value(); }));
    // Two posts with the same id in different case give one more request, so ids are compared as
    // ids and not as text, and a turn's requests are gathered.
    EXPECT_EQ(cache.requestCount(), requests + 1);
    // The stored score is a fraction and the row shows it out of a hundred: 0.3 becomes 30.
    EXPECT_EQ(cache.fitFor(ids.at(1))->score, 30);
    EXPECT_EQ(screen->cellsFor(1).fit, InvestorRowCells::Fit::Indicator);
}

// The first page holds 100 rows, so rows 0 to 99 exist and only 99 may ask for more. The result
// tells whether this call started a load.
TEST_F(ExploreInvestorsScreenTest, OnlyTheLastRowAsksForTheNextPage)
{
    addNamed(150);
    loadScreen();
    ASSERT_EQ(screen->model().investors().size(), 100);
    EXPECT_FALSE(screen->loadMoreIfLastRow(0));
    EXPECT_FALSE(screen->loadMoreIfLastRow(98));
    EXPECT_TRUE(screen->loadMoreIfLastRow(99));
    // The same last row asks again while the page is on its way, and is refused; otherwise
    // repainting the row could fetch the page twice.
    EXPECT_FALSE(screen->loadMoreIfLastRow(99));
    ASSERT_TRUE(waitFor([&] { return screen->model().investors().size() == 150; }));
    // Row 149 is the last one now, but all 150 investors are in, so there is nothing left to
    // fetch.
    EXPECT_FALSE(screen->loadMoreIfLastRow(149));
    EXPECT_EQ(screen->footerText(), QStringLiteral("150 of 150 investors"));
}

// The controls are painted into the row rather than being widgets, so a click is sorted out by its
// position. A click on one of them must do its own work and not also open the investor.
TEST_F(ExploreInvestorsScreenTest, ClicksOnTheShortlistExpandAndLinkActAlone)
{
    addNamed(2);
    auto section = showSection();
    ASSERT_TRUE(runVoidTask(screen->model().loadInvestors()));
    ASSERT_TRUE(waitFor([&] { return section->table()->isVisible() && section->tableModel()->rowCount() == 2; }));
    AngelInvestorRowDelegate *delegate = section->delegate();
    const QRect rowRect = section->table()->visualRect(section->tableModel()->index(0));
    // Worked out from the row's rectangle in the viewport, so the parts' centres can be used
    // directly as click positions there.
    const InvestorRowGeometry geometry = delegate->geometryFor(0, rowRect);
    const QUuid id = screen->model().investors().at(0).id;

    EXPECT_EQ(geometry.hitTest(geometry.link.center()), InvestorRowGeometry::Hit::Link);
    QTest::mouseClick(section->table()->viewport(), Qt::LeftButton, {}, geometry.shortlistButton.center().toPoint());
    EXPECT_EQ(queue->entries().size(), 1);
    EXPECT_FALSE(screen->selectedInvestor());

    // Both rows start at the same height. Comparing row 1 with this value after the click shows
    // that only the clicked row was expanded.
    const int collapsed = section->table()->rowHeight(0);
    QTest::mouseClick(section->table()->viewport(), Qt::LeftButton, {}, geometry.expandDescription.center().toPoint());
    EXPECT_TRUE(screen->isRowExpanded(id));
    EXPECT_FALSE(screen->selectedInvestor());
    EXPECT_EQ(section->table()->rowHeight(1), collapsed);

    // The categories hold no control of their own, so a click there counts as one on the row and
    // selects the investor.
    QTest::mouseClick(section->table()->viewport(), Qt::LeftButton, {}, geometry.categories.center().toPoint());
    ASSERT_TRUE(screen->selectedInvestor());
    EXPECT_EQ(screen->selectedInvestor()->id, id);
}

// A researched investor's "Already processed" button shows the state and does nothing: the link
// neither goes back into the research queue nor leaves it, and nothing is announced.
TEST_F(ExploreInvestorsScreenTest, TheAlreadyProcessedButtonIsDisabled)
{
    addNamed(1);
    auto section = showSection();
    ASSERT_TRUE(runVoidTask(screen->model().loadInvestors()));
    ASSERT_TRUE(waitFor([&] { return section->table()->isVisible() && section->tableModel()->rowCount() == 1; }));
    const QString link = *screen->model().investors().at(0).linkedin;
    // An investor counts as processed once a researched profile with the same link exists. The row
    // is written behind the screen's back, so the screen has to be told to check before its cell
    // changes.
    insertRow("linkedin_profiles", {{"profile_url", link}, {"short_reason", "Fits."}});
    ASSERT_TRUE(runVoidTask(screen->model().checkProcessedInvestors()));
    ASSERT_EQ(screen->cellsFor(0).shortlist, InvestorRowCells::Shortlist::Processed);

    // The disabled button must leave both states as they are: a link missing from the queue is not
    // added, and one that is in it is not removed. Testing one state would miss half of a toggle.
    for (const bool alreadyQueued : {false, true}) {
        SCOPED_TRACE(alreadyQueued ? "still in the queue" : "not in the queue");
        queue->replaceAll(alreadyQueued ? QList<InvestorData>{InvestorData::pending(link)} : QList<InvestorData>{});
        const QList<InvestorData> before = queue->entries();
        const QRect rowRect = section->table()->visualRect(section->tableModel()->index(0));
        const InvestorRowGeometry geometry = section->delegate()->geometryFor(0, rowRect);
        QTest::mouseClick(section->table()->viewport(), Qt::LeftButton, {}, geometry.shortlistButton.center().toPoint());
        EXPECT_EQ(queue->entries(), before);
        EXPECT_EQ(longlistPosts, 0);
        EXPECT_FALSE(screen->isAdding(screen->model().investors().at(0).id));
        EXPECT_EQ(screen->cellsFor(0).shortlist, InvestorRowCells::Shortlist::Processed);
    }
}

// The founder presses "Find Matches" and opens another screen while the run goes on: the run's
// end, not the search screen, stops the shared "AI Matching" animation.
TEST_F(ExploreInvestorsScreenTest, AMatchRunThatEndsAfterTheScreenIsGoneStopsTheAnimation)
{
    addNamed(2);
    answerQuestionnaire();
    enqueueAnalyses(2);
    auto view = std::make_unique<ExploreInvestorsView>(new ExploreInvestorsScreenViewModel(context()));
    view->resize(1400, 800);
    view->show();
    // The press must come after the first load, so that the run starts from a settled screen.
    ASSERT_TRUE(waitFor([&] { return !view->screenModel()->model().isLoading(); }));
    // Leaving the screen (a sidebar switch deletes it) on the turn after the run starts.
    QObject::connect(engine.get(), &LLMMatchingService::isRunningMatchingChanged, &observer, [&] {
        // The view is deleted through a queued call, not inside the signal: it may itself be
        // reacting to this very change, and deleting it there would destroy objects whose
        // functions are still on the stack.
        if (engine->isRunningMatching())
            QMetaObject::invokeMethod(&observer, [&] { view.reset(); }, Qt::QueuedConnection);
    });
    QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("matchButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return engine->isRunningMatching(); }));
    EXPECT_TRUE(GlobalProcessingAnimation::shared().isProcessingActive());
    ASSERT_TRUE(waitFor([&] { return !view; }));
    // Guards the point of the test. Had the run ended before the view was gone, the screen could
    // have stopped the animation and the last check would prove nothing.
    ASSERT_TRUE(engine->isRunningMatching()) << "the run outlives the screen";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->isRunningMatching(); }, 60000));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(GlobalProcessingAnimation::shared().isProcessingActive());
}

// Minimising and restoring the window is not navigation: the screen keeps its pages and does not
// load again; hiding it as navigation does, and it starts afresh when shown again.
TEST_F(ExploreInvestorsScreenTest, MinimisingAndRestoringTheWindowKeepsTheLoadedPages)
{
    addNamed(150);
    ExploreInvestorsView view(new ExploreInvestorsScreenViewModel(context()));
    view.resize(1400, 800);
    view.show();
    ExploreInvestorsScreenViewModel *shown = view.screenModel();
    ASSERT_TRUE(waitFor([&] { return !shown->model().isLoading() && shown->model().investors().size() == 100; }));
    ASSERT_TRUE(shown->loadMoreIfLastRow(99));
    ASSERT_TRUE(waitFor([&] { return !shown->model().isLoadingMore() && shown->model().investors().size() == 150; }));

    // Created only after both pages are in, so it counts just the loads caused by what follows.
    QSignalSpy loads(&shown->model(), &ExploreInvestorsViewModel::isLoadingChanged);
    view.showMinimized();
    view.showNormal();
    // Lets late window-state events arrive before the count is checked, so that a load they
    // trigger would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(loads.size(), 0);
    EXPECT_EQ(shown->model().investors().size(), 150);

    view.hide();
    view.show();
    // One load gives two changes, to loading and back. Waiting for both keeps the test from
    // reading the old rows before the new load has begun.
    ASSERT_TRUE(waitFor([&] { return loads.size() >= 2 && !shown->model().isLoading(); }));
    // Back to the first page alone: the 50 rows of the second are not fetched again until the last
    // row asks for them.
    EXPECT_EQ(shown->model().investors().size(), 100);
}

// With the backend out of reach the list says so and what to press, not the client's words, which
// are in the log; Retry once it is back loads the investors.
TEST_F(ExploreInvestorsScreenTest, ALoadThatCannotReachTheBackendSaysSoAndRetryLoadsOnceItIsBack)
{
    addNamed(3);
    // The port is kept so that the backend can come back at the same address, the one the screen's
    // context was made for.
    const quint16 port = backend.port();
    // Stopped before the view exists, so that its very first load is the one that fails.
    backend.stop();
    ExploreInvestorsView view(new ExploreInvestorsScreenViewModel(context()));
    view.resize(1400, 800);
    view.show();
    auto *error = view.findChild<QLabel *>(QStringLiteral("loadErrorText"));
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(waitFor([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text().toStdString(), "The investors could not be loaded: Dorizozo\'s built-in server did not answer. Quit Dorizozo and "
                                           "open it again, then press Retry.");
    // The log keeps the technical cause after "network: ", which the label leaves out.
    EXPECT_TRUE(logMentions(QStringLiteral("❌ The investors could not be loaded: network: ")));

    QString why;
    // Started on the same directory, so the three investors added before the stop are still there
    // for Retry to load.
    ASSERT_TRUE(backend.start(dir.path(), port, &why)) << why.toStdString();
    QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !view.screenModel()->model().isLoading() && view.screenModel()->model().investors().size() == 3; }));
    EXPECT_FALSE(error->isVisible());
}

// An investor nobody matched says so once, in its fit: the reasoning beside it stays empty, with
// a LinkedIn profile or without one.
TEST_F(ExploreInvestorsScreenTest, ARowWithoutAMatchSaysNotAnalyzedOnce)
{
    addInvestors({QJsonObject{{QStringLiteral("name"), QStringLiteral("Linked Lou")}, {QStringLiteral("linkedin"), QStringLiteral("https://linkedin.com/in/lou")}},
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Unlinked Una")}}});
    auto section = showSection();
    ASSERT_TRUE(runVoidTask(screen->model().loadInvestors()));
    ASSERT_TRUE(waitFor([&] { return section->table()->isVisible() && section->tableModel()->rowCount() == 2; }));
    for (int row = 0; row < 2; ++row) {
        const InvestorRowCells cells = screen->cellsFor(row);
        SCOPED_TRACE(cells.name.toStdString());
        // Either form of the fit is accepted, since the two rows differ in having a link. What
        // matters here is that neither repeats the message in its reasoning.
        EXPECT_TRUE(cells.fit == InvestorRowCells::Fit::NotAnalyzed || cells.fit == InvestorRowCells::Fit::NotAnalyzedWithoutLink);
        EXPECT_EQ(cells.reasoning, InvestorRowCells::Reasoning::Empty);
    }
}

// The headers are widgets while the cells are painted from a computed geometry, so nothing but
// matching arithmetic keeps them in line. Both are mapped to the section's coordinates and
// compared, at rest and when scrolled sideways.
TEST_F(ExploreInvestorsScreenTest, EachHeaderStandsOverItsColumnOfCellsAlsoWhenScrolled)
{
    addNamed(2);
    auto section = showSection();
    // Narrower than the 1600 pixels that hold every column, so that the table has something to
    // scroll.
    section->resize(1000, 700);
    ASSERT_TRUE(runVoidTask(screen->model().loadInvestors()));
    ASSERT_TRUE(waitFor([&] { return section->table()->isVisible() && section->tableModel()->rowCount() == 2; }));
    QTableView *table = section->table();
    // Children are found in the order they were added to their parent, and the columns below use
    // that order: 0 to 3 are name, role, location and categories. The count check also keeps at(3)
    // within range.
    const QList<ColumnHeaderWithFilter *> filters = section->findChildren<ColumnHeaderWithFilter *>();
    ASSERT_EQ(filters.size(), 4);
    struct Column
    {
        const char *name;
        QWidget *header;
        // Picks this column's cell out of a row's geometry, so one loop can compare every column
        // with its header.
        std::function<QRectF(const InvestorRowGeometry &)> cell;
    };
    const std::vector<Column> columns{
        {"name", filters.at(0), [](const InvestorRowGeometry &g) { return g.name; }},
        {"role", filters.at(1), [](const InvestorRowGeometry &g) { return g.role; }},
        {"location", filters.at(2), [](const InvestorRowGeometry &g) { return g.location; }},
        {"categories", filters.at(3), [](const InvestorRowGeometry &g) { return g.categories; }},
        {"fit", section->findChild<ColumnHeaderWithScoreFilter *>(), [](const InvestorRowGeometry &g) { return g.fit; }},
        {"reasoning", section->findChild<QLabel *>(QStringLiteral("reasoningHeader")), [](const InvestorRowGeometry &g) { return g.reasoning; }},
    };
    for (const int scrolled : {0, 240}) {
        table->horizontalScrollBar()->setValue(scrolled);
        QCoreApplication::processEvents();
        // Taken anew at each scroll position, because the row's rectangle moves with the scroll
        // bar and the cells are placed from it.
        const QRect rowRect = table->visualRect(section->tableModel()->index(0));
        const InvestorRowGeometry geometry = section->delegate()->geometryFor(0, rowRect);
        for (const Column &column : columns) {
            SCOPED_TRACE(std::string(column.name) + " scrolled by " + std::to_string(scrolled));
            // The last two headers are looked up without a check, so a missing one stops the test
            // here, under its column's name, before it is used.
            ASSERT_NE(column.header, nullptr);
            const QRectF cell = column.cell(geometry);
            const QPoint headerLeft = column.header->mapTo(section.get(), QPoint(0, 0));
            const QPoint cellLeft = table->viewport()->mapTo(section.get(), cell.topLeft().toPoint());
            // Only the horizontal position is compared: the header stands above the cells, so
            // their heights on the section differ by design.
            EXPECT_EQ(headerLeft.x(), cellLeft.x());
            EXPECT_EQ(column.header->width(), int(cell.width()));
        }
    }
}

// Fits are fetched in batches: requests made during one turn are gathered, duplicates are dropped,
// and the reads go out afterwards. The request count shows the batching at each step.
TEST_F(ExploreInvestorsScreenTest, PagesReadTheirFitsOnTheNextTurnOneRequestAPage)
{
    const QList<QUuid> ids = addNamed(150);
    loadScreen();
    InvestorFitCache &cache = screen->fitCache();
    ASSERT_TRUE(waitFor([&] { return cache.isSettled(); }));
    const int firstPage = cache.requestCount();
    EXPECT_EQ(firstPage, 1);
    ASSERT_TRUE(screen->loadMoreIfLastRow(99));
    ASSERT_TRUE(waitFor([&] { return screen->model().investors().size() == 150 && cache.isSettled(); }));
    EXPECT_EQ(cache.requestCount(), firstPage + 1);

    // Asked for in one turn, overlapping: read once each, a hundred at a time, after the turn.
    cache.loadSoon(ids.mid(0, 100));
    cache.loadSoon(ids.mid(50, 100));
    cache.reloadSoon(ids.at(3));
    // Still unchanged within the same turn: the three calls above have only noted the ids and sent
    // nothing.
    EXPECT_EQ(cache.requestCount(), firstPage + 1);
    ASSERT_TRUE(waitFor([&] { return cache.isSettled(); }));
    // The ranges 0 to 99 and 50 to 149 join into 150 different ids, and id 3 is already among
    // them. At a hundred a request that makes two, on top of the one for the second page: 1 + 1 +
    // 2.
    EXPECT_EQ(cache.requestCount(), firstPage + 3);
}

// The delegate keeps a picture of each drawn row. The test draws the same rows directly as a
// reference and compares the two, first unmatched, then after a new match, then during the
// animation.
TEST_F(ExploreInvestorsScreenTest, KeptRowPicturesDrawWhatTheRowsDrawAfreshAndFollowChanges)
{
    const QList<QUuid> ids = addNamed(3);
    auto section = showSection();
    ASSERT_TRUE(runVoidTask(screen->model().loadInvestors()));
    ASSERT_TRUE(waitFor([&] { return section->table()->isVisible() && section->tableModel()->rowCount() == 3; }));
    QTableView *table = section->table();
    QWidget *viewport = table->viewport();
    // The pointer above the table: no row hovered.
    QTest::mouseMove(section.get(), QPoint(5, 5));
    // Grabbing the viewport paints through the table, and so by way of the kept pictures. Both
    // sides are turned into the same pixel format, so that they can be compared directly.
    const auto fromPictures = [&] { return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Without the view the delegate cannot match its background: it draws each row directly.
    const auto afresh = [&] {
        QImage image(viewport->size(), QImage::Format_RGB32);
        // Starts from the viewport's own background, so that places no row covers are equal in
        // both images.
        image.fill(viewport->palette().color(viewport->backgroundRole()));
        QPainter painter(&image);
        for (int row = 0; row < 3; ++row) {
            QStyleOptionViewItem option;
            option.rect = table->visualRect(section->tableModel()->index(row));
            section->delegate()->paint(&painter, option, section->tableModel()->index(row));
        }
        return image;
    };
    // Gradients and the edges of small curves drawn a few rows lower land a few levels apart;
    // texts, icons and places match.
    const auto largestDifference = [](const QImage &a, const QImage &b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                // The largest gap in any one colour channel of any pixel, from 0 to 255. A single
                // wrong pixel is enough to show, where an average would hide it.
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            }
        return largest;
    };
    const QImage unmatched = fromPictures();
    EXPECT_EQ(unmatched, afresh());
    // One kept picture for each of the three rows.
    EXPECT_EQ(section->delegate()->pictureCount(), 3);

    addMatch(ids.at(1), 0.8);
    screen->fitCache().reloadSoon(ids.at(1));
    ASSERT_TRUE(waitFor([&] { return screen->fitCache().fitFor(ids.at(1)).has_value(); }));
    const QImage matched = fromPictures();
    // Proves that the picture really followed the new match. With the old one still shown, the
    // comparison below would be between a stale row and a fresh one.
    EXPECT_GT(largestDifference(matched, unmatched), 100);
    EXPECT_LE(largestDifference(matched, afresh()), 12);

    // Holds the clock at one moment. The two drawings are made one after the other, and with a
    // running clock they would show different phases of the animation.
    AnimationClock::shared().setFixedElapsedForTesting(2500);
    GlobalProcessingAnimation::shared().startAnimation();
    EXPECT_LE(largestDifference(fromPictures(), afresh()), 12);
    // A tick repaints the cards' moving parts, a small share of the row.
    const QRect rowRect = table->visualRect(section->tableModel()->index(0));
    const QRegion moving = section->delegate()->animatedParts(0, rowRect, false);
    EXPECT_EQ(moving.rectCount(), 2);
    // With the check below, this pins where the moving area begins: at or after the left edge of
    // the fit column and before that of the reasoning column.
    EXPECT_LT(moving.boundingRect().left(), rowRect.left() + InvestorRowGeometry::columns().left(InvestorRowGeometry::ReasoningColumn));
    EXPECT_GE(moving.boundingRect().left(), rowRect.left() + InvestorRowGeometry::columns().left(InvestorRowGeometry::FitColumn));
    qint64 area = 0;
    for (const QRect &part : moving)
        area += qint64(part.width()) * part.height();
    // Less than a twentieth of the row, 5 percent, written as a product so that no division rounds
    // the result.
    EXPECT_LT(area * 20, qint64(rowRect.width()) * rowRect.height());
    // The animation and the clock are shared by the process, so both are put back for later tests.
    // No ASSERT stands between setting them and here, so a failed check cannot skip this.
    GlobalProcessingAnimation::shared().stopAnimation();
    AnimationClock::shared().setFixedElapsedForTesting(std::nullopt);
}

// Compares what is on the screen with a fresh drawing of the table. Rows moved or left unpainted
// while the table's height changed would show only in the first.
TEST_F(ExploreInvestorsScreenTest, WhatTheTableShowsAfterAnAppendedPageIsWhatItWouldDrawAfresh)
{
    addNamed(150);
    auto section = showSection();
    ASSERT_TRUE(runVoidTask(screen->model().loadInvestors()));
    QTableView *table = section->table();
    ASSERT_TRUE(waitFor([&] { return table->isVisible() && section->tableModel()->rowCount() == 100; }));
    // Keeps the pointer off the rows, so that hovering does not change how one of them is drawn.
    QTest::mouseMove(section.get(), QPoint(5, 5));
    // The last row in view asks for the next page: the loading-more spinner takes height from
    // the table and gives it back when the rows are in.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitFor([&] { return section->tableModel()->rowCount() == 150 && !screen->model().isLoadingMore(); }));
    ASSERT_TRUE(waitFor([&] { return !section->findChild<QWidget *>(QStringLiteral("loadingMoreIndicator"))->isVisible(); }));
    // Pending layout and paint work is finished first; otherwise the screen could still hold the
    // state from before the spinner went.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QWidget *viewport = table->viewport();
    // The screen grab takes its area in the window's coordinates, so the viewport's corner has to
    // be mapped to the window.
    const QPoint corner = viewport->mapTo(section->window(), QPoint(0, 0));
    // Reads the pixels already shown, without asking the table to paint. The grab in the
    // comparison below does the opposite and draws everything anew.
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(section->window()->winId(), corner.x(), corner.y(), viewport->width(), viewport->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, viewport->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// Checks the pulse's curve by itself first and then its coupling to the engine: it runs while no
// match does, and stands at its resting size with the button disabled during one.
TEST_F(ExploreInvestorsScreenTest, TheIdleMatchButtonPulsesAndARunningMatchHoldsItStill)
{
    // The swell lasts 1600 ms: up to 1.05 at 800, back to 1.0 at 1600, with 1.025 halfway each
    // way. 2400 is 1600 + 800, so it falls on the next peak.
    for (const auto &[sinceStartMs, scale] : {std::pair{0, 1.0}, {400, 1.025}, {800, 1.05}, {1200, 1.025}, {1600, 1.0}, {2400, 1.05}})
        EXPECT_NEAR(PulseEffect::scaleAt(sinceStartMs), scale, 1e-9) << sinceStartMs;

    ExploreInvestorsView view(new ExploreInvestorsScreenViewModel(context()));
    view.resize(1400, 800);
    view.show();
    auto *button = view.findChild<QPushButton *>(QStringLiteral("matchButton"));
    ASSERT_NE(button, nullptr);
    auto *pulse = qobject_cast<PulseEffect *>(button->graphicsEffect());
    ASSERT_NE(pulse, nullptr);
    EXPECT_TRUE(pulse->isPulsing());
    EXPECT_TRUE(AnimationClock::shared().isRunning());
    // The idle label holds the icon and the caption, not the hidden spinner's room.
    EXPECT_EQ(button->minimumWidth(), button->layout()->sizeHint().width());
    EXPECT_LT(button->minimumWidth(), 24 + 6 + 17 + 6 + 24 + button->findChild<QWidget *>(QStringLiteral("matchCaption"))->sizeHint().width());

    // Sets the flag alone, without a run, which is enough to show that the button follows the
    // engine's state.
    engine->setIsRunningMatching(true);
    EXPECT_FALSE(pulse->isPulsing());
    EXPECT_DOUBLE_EQ(pulse->currentScale(), 1.0);
    EXPECT_FALSE(button->isEnabled());

    engine->setIsRunningMatching(false);
    EXPECT_TRUE(pulse->isPulsing());
    // A new swell starts from the resting size.
    EXPECT_NEAR(pulse->currentScale(), 1.0, 0.01);
}

// The section is shown without loading, so the placeholders stand under the header at first. Once
// the rows are in, the table takes their place and the shadow has to go.
TEST_F(ExploreInvestorsScreenTest, OnlyThePlaceholdersHeaderCastsAShadow)
{
    addNamed(2);
    auto section = showSection();
    auto *header = section->findChild<QWidget *>(QStringLiteral("columnHeaderViewport"));
    auto *shadow = section->findChild<QWidget *>(QStringLiteral("columnHeaderShadow"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isVisible());
    // QRect::bottom() is the last row of pixels inside the rectangle, so the shadow starts one
    // below it, touching the header without covering it.
    EXPECT_EQ(shadow->y(), header->geometry().bottom() + 1);
    EXPECT_EQ(shadow->width(), header->width());
    ASSERT_TRUE(runVoidTask(screen->model().loadInvestors()));
    ASSERT_TRUE(waitFor([&] { return section->table()->isVisible(); }));
    EXPECT_FALSE(shadow->isVisible());
}

// What of a questionnaire page does not fit the window: a text or button that reaches past the
// sides of the page's view, or whose text does not fit its own rectangle.
QStringList questionnaireCuts(ProfileQuestionsView *sheet)
{
    // One line per fault found, so an empty list means that the page fits and a failed comparison
    // prints what does not.
    QStringList cuts;
    QScrollArea *scroll = nullptr;
    // Only a scroll area that is visible and has content counts as the page. Without one the
    // function returns an entry rather than an empty list, so a page that is not shown cannot pass
    // as one that fits.
    for (auto *candidate : sheet->findChildren<QScrollArea *>())
        if (candidate->isVisible() && candidate->widget())
            scroll = candidate;
    if (!scroll)
        return {QStringLiteral("no page shown")};
    QWidget *viewport = scroll->viewport();
    if (!sheet->rect().contains(QRect(scroll->mapTo(sheet, QPoint(0, 0)), scroll->size())))
        cuts.append(QStringLiteral("the page's view reaches past the sheet"));
    // Judges one text or button by its place in the viewport. Reaching below the viewport is no
    // fault, since the page scrolls up and down. Wrapped text is cut when it needs more height at
    // its width, other text when it needs more width.
    const auto read = [&](QWidget *part, const QString &text, bool wraps) {
        const QRect shown(part->mapTo(viewport, QPoint(0, 0)), part->size());
        // QRect::right() is left + width - 1, so a part exactly as wide as the viewport ends at
        // width - 1 and still fits.
        if (shown.left() < 0 || shown.right() >= viewport->width())
            cuts.append(text + QStringLiteral(": past the side"));
        else if (wraps ? part->heightForWidth(part->width()) > part->height() : part->sizeHint().width() > part->width())
            cuts.append(text + QStringLiteral(": text cut"));
    };
    for (QLabel *label : scroll->widget()->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            read(label, label->text(), label->wordWrap());
    // Button texts are taken as a single line, so only their width is checked.
    for (QAbstractButton *button : scroll->widget()->findChildren<QAbstractButton *>())
        if (button->isVisible() && !button->text().isEmpty())
            read(button, button->text(), false);
    return cuts;
}

// The first press without answers opens the questionnaire as a card over the window: at the size
// it asks for as far as the window leaves room, never below what its pages need. At whatever size
// the window has, the introduction and the questions lie whole inside the card, scrolling up and
// down.
TEST_F(ExploreInvestorsScreenTest, TheQuestionnaireFitsTheWindowItCovers)
{
    addNamed(1);
    ExploreInvestorsView view(new ExploreInvestorsScreenViewModel(context()));
    view.resize(1400, 800);
    view.show();
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("matchButton")), Qt::LeftButton);
    QDialog *dialog = nullptr;
    // The sheet opens some time after the press, so the dialog is looked up anew on each try until
    // it is there and visible.
    ASSERT_TRUE(waitFor([&] {
        dialog = view.findChild<QDialog *>();
        return dialog && dialog->isVisible();
    }));
    auto *sheet = dialog->findChild<ProfileQuestionsView *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(dialog->geometry(), view.geometry());
    // The backdrop keeps its margin on both sides, hence twice the value in each direction.
    const QSize margins(2 * SheetBackdrop::margin, 2 * SheetBackdrop::margin);
    EXPECT_LE(sheet->minimumSizeHint().width() + margins.width(), MainWindow::minimumWindowSize.width())
        << "the smallest window still holds it";

    for (const QSize &window : {QSize(1400, 800), QSize(1100, 900), QSize(900, 700), MainWindow::minimumWindowSize}) {
        view.resize(window);
        ASSERT_TRUE(waitFor([&] { return dialog->size() == window; }));
        // Resizing only posts the layout work; delivering it here makes the sizes final before
        // they are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const std::string name = QStringLiteral("%1x%2").arg(window.width()).arg(window.height()).toStdString();
        // The order matters: the wanted size is first cut to the room inside the margins and then
        // raised to what the pages need, so in a small window the minimum wins.
        EXPECT_EQ(sheet->size(), ProfileQuestionsView::preferredSize.boundedTo(window - margins).expandedTo(sheet->minimumSizeHint())) << name;
        // Back to the introduction, since the pass before this one left the sheet on a question.
        sheet->viewModel()->setCurrentStep(-1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(questionnaireCuts(sheet), QStringList()) << "introduction at " << name;
        sheet->start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(questionnaireCuts(sheet), QStringList()) << "question at " << name;
    }
}

// While a match runs the button counts the analyses done against those started and a Stop
// stands beside it; Stop ends the run, and the line under the card says how far it came.
TEST_F(ExploreInvestorsScreenTest, AMatchShowsItsCountAndTheFounderCanStopIt)
{
    addNamed(2);
    answerQuestionnaire();
    // Requests that never get an answer keep the run going and its count at 0 until Stop is
    // pressed. Thirty is far more than the two investors, so that a run sending several at once
    // does not run out of them.
    for (int request = 0; request < 30; ++request)
        fake->enqueue(FakeAiService::hang());
    ExploreInvestorsView view(new ExploreInvestorsScreenViewModel(context()));
    view.resize(1400, 800);
    view.show();
    auto *caption = view.findChild<QLabel *>(QStringLiteral("matchCaption"));
    auto *stop = view.findChild<QPushButton *>(QStringLiteral("stopMatchButton"));
    ASSERT_TRUE(caption && stop);
    EXPECT_FALSE(stop->isVisible());
    QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("matchButton")), Qt::LeftButton);
    // Two analyses started and none done. Waiting for this text makes sure that Stop is pressed in
    // the middle of a run.
    ASSERT_TRUE(waitFor([&] { return caption->text() == QStringLiteral("Matching 0 / 2"); })) << caption->text().toStdString();
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(stop->isEnabled());

    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !engine->isRunningMatching(); }));
    // Once the run has stopped, the button goes back to its idle caption and Stop disappears; the
    // outcome is told by the note alone.
    EXPECT_EQ(caption->text(), QStringLiteral("Find Matches"));
    EXPECT_FALSE(stop->isVisible());
    auto *note = view.findChild<QLabel *>(QStringLiteral("matchNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Matching stopped after 0 of 2 investors. New matches found and kept: 0."));
}

// The tour's bubble points at the sidebar's long list while the founder stops a match and the
// line under the search header says how far it came: at the window's smallest size, at 1440 by
// 900 and on a larger screen the bubble keeps showing, its arrow on the row, and it covers
// neither that line, nor the column titles, nor the search field and its button; when the tour
// ends the line goes back under the header.
TEST_F(ExploreInvestorsScreenTest, TheTourBubbleKeepsShowingAboveTheMatchNoteAtEverySize)
{
    addNamed(2);
    answerQuestionnaire();
    for (int request = 0; request < 30; ++request)
        fake->enqueue(FakeAiService::hang());
    // A founder whom an earlier test has not shown the long list yet.
    Defaults::standard().remove(OnboardingTooltipManager::tooltipKey(OnboardingTooltipManager::OnboardingStep::viewLonglist));
    // The main window's halves: a sidebar holding the long list's row, and the search screen.
    QWidget window;
    // Built as locals around one host window. The bubble is declared after the window and so
    // destroyed before it, which keeps the window from deleting a child that lives on the stack.
    auto *halves = new QHBoxLayout(&window);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    auto *sidebar = new QWidget(&window);
    sidebar->setFixedWidth(250);
    auto *row = new QWidget(sidebar);
    // The row gets the name under which the bubble's target is known, so this plain widget stands
    // in for the sidebar's real entry.
    row->setObjectName(OnboardingTooltipView::targetRowName);
    // 8 + 242 = 250: the row ends exactly at the sidebar's right edge, where the search screen
    // begins.
    row->setGeometry(8, 130, 242, 32);
    halves->addWidget(sidebar);
    auto *view = new ExploreInvestorsView(new ExploreInvestorsScreenViewModel(context()), &window);
    halves->addWidget(view, 1);
    OnboardingTooltipManager tour;
    OnboardingTooltipView bubble(&tour, &window);
    window.resize(1440, 900);
    window.show();
    tour.startTooltipOnboarding();
    ASSERT_TRUE(waitFor([&bubble] { return bubble.isVisible(); }));

    QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("matchButton")), Qt::LeftButton);
    auto *caption = view->findChild<QLabel *>(QStringLiteral("matchCaption"));
    ASSERT_TRUE(waitFor([&] { return caption->text() == QStringLiteral("Matching 0 / 2"); })) << caption->text().toStdString();
    QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("stopMatchButton")), Qt::LeftButton);
    auto *note = view->findChild<QLabel *>(QStringLiteral("matchNote"));
    const QString stopped = QStringLiteral("Matching stopped after 0 of 2 investors. New matches found and kept: 0.");
    ASSERT_TRUE(waitFor([&] { return note->isVisible(); }));
    ASSERT_EQ(note->text().toStdString(), stopped.toStdString());

    // The widgets compared below have different parents, so every rectangle is brought into the
    // window's coordinates first.
    const auto placeOf = [&window](const QWidget *widget, const QRect &part) { return QRect(widget->mapTo(&window, part.topLeft()), part.size()); };
    const auto shownPlace = [&](const char *name) {
        auto *widget = view->findChild<QWidget *>(QLatin1String(name));
        return widget ? placeOf(widget, widget->rect()) : QRect();
    };
    // Uses the label's contents without its margins: the bubble may lie over the empty edge of the
    // note but not over its words.
    const auto noteWords = [&] { return placeOf(note, note->contentsRect()); };
    // The tip must touch the middle of the row's right edge. For the row at 8, 130 with a size of
    // 242 by 32 that is 8 + 242 = 250 across and 130 + 16 = 146 down.
    const auto arrowOnRow = [&] { return bubble.arrowTipInHost() == placeOf(row, row->rect()).topLeft() + QPoint(row->width(), row->height() / 2); };
    struct Size
    {
        const char *name;
        QSize size;
    };
    const Size sizes[] = {{"smallest window", MainWindow::minimumWindowSize}, {"1440 by 900", QSize(1440, 900)}, {"1920 by 1200", QSize(1920, 1200)}};
    for (const Size &size : sizes) {
        SCOPED_TRACE(size.name);
        window.resize(size.size);
        // The checks below are meant for exactly this size, so a window that did not take it ends
        // the test at once.
        ASSERT_EQ(window.size(), size.size);
        // All conditions are tested together in one call, because bubble and note may still be
        // moving after a resize; checked one by one they could hold at different moments.
        const auto clearOfAll = [&] {
            const QRect body = bubble.bubbleRectInHost();
            return bubble.isVisible() && arrowOnRow() && window.rect().contains(body) && !body.intersects(noteWords())
                   && !body.intersects(shownPlace("columnHeaderRow")) && !body.intersects(shownPlace("searchField"))
                   && !body.intersects(shownPlace("matchButton"));
        };
        EXPECT_TRUE(waitFor(clearOfAll)) << "bubble " << bubble.isVisible() << " at " << bubble.bubbleRectInHost().y() << ".."
                                         << bubble.bubbleRectInHost().bottom() << " ending at " << bubble.bubbleRectInHost().right()
                                         << " in a window " << window.width() << " wide, note's words at " << noteWords().y() << ".."
                                         << noteWords().bottom() << ", column titles from " << shownPlace("columnHeaderRow").y();
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text().toStdString(), stopped.toStdString());
    }

    // The founder opens the long list: the tour ends and the line lies under the header again.
    tour.moveToNextStep();
    // With the bubble gone the note no longer has to make room for it: its words start less than
    // 16 pixels below the header card.
    EXPECT_TRUE(waitFor([&] { return !bubble.isVisible() && noteWords().top() - shownPlace("searchHeaderCard").bottom() < 16; }))
        << "the note's words at " << noteWords().top() << ", the header ends at " << shownPlace("searchHeaderCard").bottom();
}

} // namespace
