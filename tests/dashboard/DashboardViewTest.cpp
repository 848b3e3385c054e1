/*
 * Checks the workflow screen from outside: the tests click its timeline and its one control, then
 * read the labels, the model and the scripted runs. Most of them use `view`, which SetUp builds
 * without showing it, and call updateSteps first to get past the initializing state. The restart
 * tests use the fixture's `screen` instead, since they destroy it and build it again over the same
 * backend. Clicks may start asynchronous work, so results that arrive later are awaited with
 * waitFor before they are checked.
 */
#include "DashboardFixture.h"

#include "features/dashboard/CurrentStepViewModel.h"
#include "features/dashboard/DashboardView.h"
#include "features/dashboard/RealTimeInvestorTableView.h"
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "features/dashboard/WorkflowTimelineView.h"
#include "features/search/ColumnFilterActions.h"
#include "features/search/ColumnHeaderWithFilter.h"
#include "features/search/HierarchicalFilterPopover.h"
#include "models/UuidText.h"
#include "support/RunTask.h"

#include "ScreenAudit.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Its model() and control() read `view` and hide the fixture's helpers of the same names, which
// read `screen`. A test that works on `screen` therefore has to write DashboardFixture::model();
// the short name would reach the other screen.
class DashboardViewTest : public DashboardFixture
{
protected:
    void SetUp() override
    {
        DashboardFixture::SetUp();
        CurrentStepViewModel::Services services;
        // Only the names of tracked actions are kept, in order; their number and properties are
        // dropped.
        services.trackAction = [this](QString name, int, QVariantMap) { tracked.append(name); };
        services.isPythonInstalled = [] { return true; };
        auto *dashboard = new DashboardViewModel(workflowContext());
        auto *step = new CurrentStepViewModel(dashboard, context(), services);
        view = std::make_unique<DashboardView>(dashboard, step);
        // The view is sized but not shown, so tests that do not show it ask
        // isVisibleTo(view.get()): isVisible() would be false for every child.
        view->resize(1200, 900);
    }

    void TearDown() override
    {
        // The view's workflow uses the fixture's client, so the view is destroyed while the
        // fixture still stands.
        view.reset();
        DashboardFixture::TearDown();
    }

    DashboardViewModel &model() const { return *view->viewModel(); }
    // The label must exist, as the pointer is not checked. The text comes back even when the label
    // is hidden, so visibility needs a check of its own.
    QString text(const char *name) const { return view->findChild<QLabel *>(QString::fromUtf8(name))->text(); }
    QPushButton *control() const { return view->findChild<QPushButton *>(QStringLiteral("stepControl")); }
    void tap(int step) const
    {
        // Steps count from zero here: tap(2) clicks `timelineStep2`, which is step three to the
        // founder.
        QTest::mouseClick(view->findChild<HorizontalTimelineStepView *>(QStringLiteral("timelineStep%1").arg(step)), Qt::LeftButton);
    }

    // Step two with one matched investor to research, for a founder whose profile is complete.
    void openStepTwoWithAda()
    {
        updateProfile({{QStringLiteral("business_details"), QStringLiteral("Batteries")}, {QStringLiteral("product_description"), QStringLiteral("Cells")},
                       {QStringLiteral("achievements"), QStringLiteral("Pilots")}});
        const QString id = addLinkedInvestor(QStringLiteral("Ada"), QStringLiteral("linkedin.com/in/ada"));
        // addInvestor's id came back as upper-case text, and addMatch takes a QUuid, so it is
        // parsed back.
        addMatch(*UuidText::parse(id), 0.9);
        // Ada is put on step two's list by hand, so no matching has to run first.
        model().setStep2InvestorsToResearch({id});
        model().setCurrentStep(1);
    }

    std::unique_ptr<DashboardView> view;
    QStringList tracked;
};

// Covers the way out of the initializing state and two timeline taps: one forward that is refused
// and one back that is followed.
TEST_F(DashboardViewTest, InitializesThenFollowsTheTimelineRules)
{
    EXPECT_TRUE(view->findChild<QWidget *>(QStringLiteral("dashboardInitializing"))->isVisibleTo(view.get()));
    ASSERT_TRUE(runVoidTask(model().updateSteps()));
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("dashboardInitializing"))->isVisibleTo(view.get()));
    EXPECT_EQ(control()->text(), QStringLiteral("Qualify Investors"));

    // Nobody is approved in this test, so the tap on step three must leave the workflow on step
    // one, index 0.
    tap(2);
    EXPECT_EQ(model().currentStep(), 0) << "step three needs investors waiting for outreach";
    // Set on the model rather than tapped, so that the next tap tests only the way back.
    model().setCurrentStep(1);
    tap(0);
    EXPECT_EQ(model().currentStep(), 0);
    EXPECT_EQ(text("stepHeadline"), QStringLiteral("Finding investor matches..."));
}

// A match counted by the engine shows in step one as done / total, and its control stops it.
TEST_F(DashboardViewTest, StepOneCountsARunningMatchAndStopsIt)
{
    ASSERT_TRUE(runVoidTask(model().updateSteps()));
    engine->setIsRunningMatching(true);
    engine->beginCountedAnalyses(1000);
    // The total is 1000 and each call adds one, so 120 calls must read "120 / 1,000", with the
    // thousands separated.
    for (int done = 0; done < 120; ++done)
        engine->countAnalysisDone();
    EXPECT_EQ(text("stepHeadline"), QStringLiteral("Matching investors: 120 / 1,000"));
    EXPECT_EQ(control()->text(), QStringLiteral("Stop Matching"));
    ASSERT_TRUE(control()->isEnabled());
    QTest::mouseClick(control(), Qt::LeftButton);
    // The click only asks for the stop. The engine still counts as running, so the control stays
    // disabled on "Stopping..." until the running flag is cleared below.
    EXPECT_TRUE(engine->isStopRequested());
    EXPECT_EQ(control()->text(), QStringLiteral("Stopping..."));
    EXPECT_FALSE(control()->isEnabled());
    engine->setIsRunningMatching(false);
    EXPECT_EQ(control()->text(), QStringLiteral("Qualify Investors"));
}

// Sets the model's state directly and checks that the headline and the control follow it; no
// research run is started here.
TEST_F(DashboardViewTest, HeadersFollowTheStepState)
{
    ASSERT_TRUE(runVoidTask(model().updateSteps()));
    model().setCurrentStep(1);
    EXPECT_EQ(text("stepHeadline"), QStringLiteral("0"));
    EXPECT_EQ(control()->text(), QStringLiteral("Refine Selection"));
    // The count is set apart from the rows: the headline must go from 0 to 12 although the state
    // says that the rows are still loading.
    model().setStep2FinalCount(12);
    model().setStep2LoadingState(Step2LoadingState::LoadingRows);
    EXPECT_EQ(text("stepHeadline"), QStringLiteral("12"));
    // Only the flag changes, and that alone must turn "Refine Selection" into "Stop Research".
    model().setStep2IsResearching(true);
    EXPECT_EQ(control()->text(), QStringLiteral("Stop Research")) << "step two stops its research itself";

    // With no profiles in the backend step three has nothing to act on, so its control is hidden
    // instead of disabled.
    ASSERT_TRUE(runVoidTask(model().moveToStep3()));
    EXPECT_FALSE(control()->isVisibleTo(view.get())) << "nothing to review, nothing approved";
    EXPECT_EQ(text("stepHeadline"), QStringLiteral("CRM & Outreach"));
}

// The scripts open no browser: "Refine Selection" starts the research at once, with no warning
// about closing one.
TEST_F(DashboardViewTest, RefineSelectionStartsTheResearchWithoutABrowserWarning)
{
    ASSERT_TRUE(runVoidTask(model().updateSteps()));
    openStepTwoWithAda();
    QTest::mouseClick(control(), Qt::LeftButton);
    // The click returns before the research is under way; the list fills once the workflow has
    // asked the factory for a run.
    ASSERT_TRUE(waitFor([&] { return !runs.isEmpty(); }));
    EXPECT_TRUE(tracked.contains(QStringLiteral("step_completed")));
    EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("browserCloseWarning")), nullptr);
    // The run gets the directory's link as it was written, with no scheme or "www" added.
    EXPECT_EQ(runs[0]->links, QStringList{QStringLiteral("linkedin.com/in/ada")});
}

// Step two's headline says what its investors wait for, and what the research the founder
// started is doing with them.
TEST_F(DashboardViewTest, StepTwosHeadlineAgreesWithItsResearch)
{
    ASSERT_TRUE(runVoidTask(model().updateSteps()));
    openStepTwoWithAda();
    view->show();
    EXPECT_EQ(text("stepHeadlineDetail"), QStringLiteral("High-Match Investors Ready for Research"));

    QTest::mouseClick(control(), Qt::LeftButton);
    // The run and the flag are separate signs, so both are awaited before the headline is read.
    ASSERT_TRUE(waitFor([&] { return !runs.isEmpty() && model().step2IsResearching(); }));
    EXPECT_EQ(text("stepHeadlineDetail"), QStringLiteral("High-Match Investors Being Researched"));

    // A click on a disabled button does nothing, so the test waits until the control can really be
    // pressed.
    ASSERT_TRUE(waitFor([&] { return control()->isEnabled() && control()->text() == u"Stop Research"; }));
    QTest::mouseClick(control(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !model().step2IsResearching(); }));
    EXPECT_EQ(text("stepHeadlineDetail"), QStringLiteral("High-Match Investors Ready for Research"))
        << "a stopped research leaves its investors waiting";

    QTest::mouseClick(control(), Qt::LeftButton);
    // The stopped run keeps its place in `runs`, so the second research shows as a size of 2, and
    // last() is the new run.
    ASSERT_TRUE(waitFor([&] { return runs.size() == 2 && model().step2IsResearching(); }));
    // The run's own links are written as profiles, so the workflow finds each investor it asked
    // for and completes the step.
    finishLatestRun(runs.last()->links);
    ASSERT_TRUE(waitFor([&] { return model().step2ResearchCompleted(); }));
    EXPECT_EQ(text("stepHeadlineDetail"), QStringLiteral("High-Match Investors Researched"));
    EXPECT_EQ(control()->text(), QStringLiteral("Next"));
}

// Step two's Stop ends its research where it is, in words: during the run, and between runs
// while the research is verified.
TEST_F(DashboardViewTest, StepTwosStopEndsItsResearchInWords)
{
    ASSERT_TRUE(runVoidTask(model().updateSteps()));
    model().setCurrentStep(1);
    const QString id = addLinkedInvestor(QStringLiteral("Ada"), QStringLiteral("linkedin.com/in/ada"));
    const QString stopped = QStringLiteral("Research stopped. \"Refine Selection\" researches the investors not researched yet.");
    view->show();
    // Both passes use the same investor and view. The second can research Ada again because the
    // first was stopped before any profile was written for her.
    for (const bool duringTheRun : {true, false}) {
        SCOPED_TRACE(duringTheRun ? "during the run" : "during the verification");
        model().setStep2InvestorsToResearch({id});
        ASSERT_TRUE(runVoidTask(model().startResearch()));
        ASSERT_TRUE(model().step2IsResearching());
        if (!duringTheRun) {
            // The run ended with its profile missing: the verification polls, then would retry.
            Q_EMIT runs.last()->ended(QString());
            // The run is over but the step still counts as researching. These are two different
            // states, and the control must go on offering the stop in the second one.
            ASSERT_FALSE(model().isResearchRunActive());
        }
        ASSERT_TRUE(waitFor([&] { return control()->isVisible() && control()->isEnabled() && control()->text() == u"Stop Research"; }));
        QTest::mouseClick(control(), Qt::LeftButton);

        ASSERT_TRUE(waitFor([&] { return !model().step2IsResearching(); }));
        // In the other pass the run had already ended by itself, so there is no run left to ask.
        if (duringTheRun) {
            EXPECT_TRUE(runs.last()->stopAsked);
        }
        EXPECT_EQ(control()->text(), QStringLiteral("Refine Selection"));
        EXPECT_EQ(text("stepNotice"), stopped);
        // text() also reads hidden labels, so this line is what proves that the founder sees the
        // words. It needs the view->show() above.
        EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("stepNotice"))->isVisible());
        // A stop must not pass for a finished research, or the step would offer to go on.
        EXPECT_FALSE(model().step2ResearchCompleted());
    }
}

// The founder closes the app on a step and starts it again: the workflow opens on that step,
// and the long list's rows show the matches the founder made.
TEST_F(DashboardViewTest, ARestartOpensOnTheStepTheFounderLeft)
{
    // One approved investor waiting for outreach: without one, the tap on step three further down
    // would be refused.
    insertRow(QStringLiteral("linkedin_profiles"), {{QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/ada")},
                                                    {QStringLiteral("name"), QStringLiteral("Ada Approved")},
                                                    {QStringLiteral("headline"), QStringLiteral("Partner")},
                                                    {QStringLiteral("short_reason"), QStringLiteral("Backs energy.")},
                                                    {QStringLiteral("contacted"), QStringLiteral("ToBeContacted")},
                                                    {QStringLiteral("contact"), true},
                                                    {QStringLiteral("archived"), false}});
    QList<QUuid> matched;
    for (const QString &name : {QStringLiteral("Bo Matched"), QStringLiteral("Cy Matched"), QStringLiteral("Di Unmatched")})
        matched.append(addInvestor(name, {{QStringLiteral("primary_job_title"), QStringLiteral("Partner")},
                                          {QStringLiteral("location_identifiers"), QStringLiteral("Berlin")},
                                          {QStringLiteral("location_group_identifiers"), QStringLiteral("Europe")}}));
    // Two of the three investors get a match. Di stays without one, which the count at the end
    // relies on.
    addMatch(matched[0], 0.81);
    addMatch(matched[1], 0.42);

    const auto restart = [&] {
        // The old screen goes first. A plain assignment in showDashboardOn would build the new one
        // while the old one was still alive, which is no restart.
        screen.reset();
        showDashboardOn(workflowContext());
        return runVoidTask(DashboardFixture::model().updateSteps());
    };
    // Hides the class's tap(), which clicks `view`; this one looks up `screen` at each call, so it
    // follows every restart.
    const auto tap = [&](int step) {
        QTest::mouseClick(screen->findChild<HorizontalTimelineStepView *>(QStringLiteral("timelineStep%1").arg(step)), Qt::LeftButton);
    };

    ASSERT_TRUE(restart());
    EXPECT_EQ(DashboardFixture::model().currentStep(), 0);
    tap(1);
    ASSERT_EQ(DashboardFixture::model().currentStep(), 1);
    // The view models are new after this, so the step can only come from what was stored when it
    // was tapped.
    ASSERT_TRUE(restart());
    EXPECT_EQ(DashboardFixture::model().currentStep(), 1);
    EXPECT_EQ(DashboardFixture::control()->text(), QStringLiteral("Refine Selection"));

    tap(2);
    ASSERT_EQ(DashboardFixture::model().currentStep(), 2);
    ASSERT_TRUE(restart());
    EXPECT_EQ(DashboardFixture::model().currentStep(), 2);
    // The review list may arrive after updateSteps has finished, so it is awaited before its first
    // entry is read.
    ASSERT_TRUE(waitFor([&] { return DashboardFixture::model().investorsForReview().size() == 1; }));
    EXPECT_EQ(DashboardFixture::model().investorsForReview()[0].name, QStringLiteral("Ada Approved"));

    tap(0);
    ASSERT_EQ(DashboardFixture::model().currentStep(), 0);
    ASSERT_TRUE(restart());
    EXPECT_EQ(DashboardFixture::model().currentStep(), 0);
    auto *table = screen->findChild<RealTimeInvestorTableView *>();
    ASSERT_NE(table, nullptr);
    // Rows and matches are awaited together. With the 3 rows there but not yet the 2 matches,
    // matched investors could still be painted as not analyzed.
    ASSERT_TRUE(waitFor([&] { return table->list()->model()->rowCount() == 3 && table->viewModel()->matches().size() == 2; }));
    // The score rings are pictures: only the investor without a match reads "Not analyzed".
    int notAnalyzed = 0;
    // Looks at what the table paints, because its rows are drawn from a list model and are not
    // labels to be found by name.
    for (const screens::PaintedText &text : screens::paintedTexts(table))
        notAnalyzed += text.text == QStringLiteral("Not analyzed") ? 1 : 0;
    // Three rows less two matches leaves one, Di Unmatched.
    EXPECT_EQ(notAnalyzed, 1);
}

// The search counts the same categories after a restart. The founder clears them, then opens the
// workflow, whose own search applies the onboarding's industries: after a restart the search
// still shows no category.
TEST_F(DashboardViewTest, TheSearchCountsItsCategoriesAlikeAfterARestartWhateverTheWorkflowApplied)
{
    using namespace ColumnFilterActions;
    // Two industries separated by a comma, which is why the badge reads "2" below.
    updateProfile({{QStringLiteral("industry"), QStringLiteral("Advertising,SEO")}});
    // Builds a throwaway header over the given search and reads its badge. The header is never
    // shown, hence isVisibleTo; a hidden badge gives an empty string, which stands for no category
    // chosen.
    const auto categoriesBadge = [](ExploreInvestorsViewModel &search) {
        ColumnHeaderWithFilter header(categoriesColumn, 250, Qt::AlignLeading, FilterType::Hierarchical, &search, [] {});
        auto *badge = header.findChild<QLabel *>(QStringLiteral("filterBadge"));
        return badge->isVisibleTo(&header) ? badge->text() : QString();
    };

    auto search = makeModel();
    ASSERT_TRUE(runVoidTask(search->loadInvestors()));
    EXPECT_EQ(categoriesBadge(*search), QStringLiteral("2")) << "a first search starts from the onboarding's industries";
    // A new model stands for a restart. The founder has changed nothing yet, so it must start from
    // the onboarding's industries again.
    search = makeModel();
    ASSERT_TRUE(runVoidTask(search->loadInvestors()));
    EXPECT_EQ(categoriesBadge(*search), QStringLiteral("2")) << "and starts there again";
    {
        // The popover holds a plain pointer to the search, so its block ends before the search is
        // reset.
        HierarchicalFilterPopover popover(categoriesColumn, search.get(), [] {});
        popover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
        QTest::mouseClick(popover.findChild<QPushButton *>(QStringLiteral("clearButton")), Qt::LeftButton);
    }
    // Clearing may load the investors again, so the badge is read once that has settled.
    ASSERT_TRUE(waitFor([&] { return !search->isLoading(); }));
    EXPECT_EQ(categoriesBadge(*search), QString());
    search.reset();

    showDashboardOn(workflowContext());
    ASSERT_TRUE(runVoidTask(DashboardFixture::model().updateSteps()));
    ASSERT_TRUE(runVoidTask(screen->stepViewModel()->checkInitialRunStatus()));
    // Shows that the workflow did apply the industries to its own search; without this the checks
    // after the restart would prove nothing.
    EXPECT_TRUE(HierarchicalFilter::anySelected(screen->stepViewModel()->exploreViewModel().filters().industryFilters));
    screen.reset();

    auto restarted = makeModel();
    ASSERT_TRUE(runVoidTask(restarted->loadInvestors()));
    // The profile still names two industries, so an empty badge means that the founder's clearing
    // outlasted both the workflow and the restart.
    EXPECT_EQ(categoriesBadge(*restarted), QString());
    // Asks the model as well, since the badge is only the header's view of it.
    EXPECT_TRUE(restarted->selectedCategories().isEmpty());
}
