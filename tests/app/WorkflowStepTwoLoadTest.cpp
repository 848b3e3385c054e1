// Steps one and two of the workflow with their server gone, through the application's shell: step
// one's directory list and, on Qualify Investors, the high-match list show as lists that did not
// load, with the translator's sentence said once and a Retry, never as lists with nobody in them;
// the Retry, once the server is back, shows the investors.
#include "ResearchNavigationFixture.h"

#include "features/dashboard/DashboardView.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/dashboard/RealTimeInvestorTableView.h"
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "support/StoppedBackend.h"
#include "ui/StateMessageView.h"

#include <QListView>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

// Adds to the shared navigation fixture the lookup of step two's failed-load view; step one's test
// finds its own view inside the investor table.
class WorkflowStepTwoLoadTest : public ResearchNavigationFixture
{
protected:
    // Looks the view up anew on each call, because the shell's screen can change. It gives null
    // without a screen or without such a view, so the wait tests the pointer before isVisible().
    LoadFailedView *failedList() const
    {
        QWidget *screen = shell->detailWidget();
        return screen ? screen->findChild<LoadFailedView *>(QStringLiteral("shortListLoadFailed")) : nullptr;
    }
};

TEST_F(WorkflowStepTwoLoadTest, AStepTwoThatCannotLoadSaysWhyAndComesBackOnRetry)
{
    const QStringList links = sourceLinks(3);
    ASSERT_NO_FATAL_FAILURE(matchInvestors(links));
    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    DashboardView *screen = shown<DashboardView>();
    ASSERT_NE(screen, nullptr);

    // The server goes away only now, after the matching and the opening of the workflow, so the
    // failure checked below belongs to the load that Qualify Investors starts. The optional lets
    // the test end the outage midway.
    std::optional<StoppedBackend> stopped(std::in_place);
    ASSERT_NO_FATAL_FAILURE(clickQualifyInvestors(*this));
    ASSERT_TRUE(waitFor([&] { return failedList() && failedList()->isVisible(); }, 30s)) << "step two shows its failed load";
    EXPECT_EQ(failedList()->message(),
              QStringLiteral("Your high-match investors could not be loaded: Dorizozo's built-in server did not answer. Quit Dorizozo and "
                             "open it again, then press Retry."));
    // Steps count from zero, so 1 is step two: the failed load does not send the founder back.
    EXPECT_EQ(screen->viewModel()->currentStep(), 1);
    EXPECT_FALSE(visible(screen, QStringLiteral("shortListNothingToResearch"))) << "a list that did not load is not an empty one";

    // The server must answer again before the click, or the Retry would meet the same failure.
    ASSERT_TRUE(stopped->restart());
    stopped.reset();
    ASSERT_NO_FATAL_FAILURE(click(failedList(), QStringLiteral("retryButton")));
    // Completed alone could also describe an empty selection, so the wait asks for the size as
    // well: three links were matched, three investors must be selected.
    ASSERT_TRUE(waitFor(
        [&] {
            const DashboardViewModel *workflow = screen->viewModel();
            return workflow->step2LoadingState() == Step2LoadingState::Completed && workflow->step2InvestorsToResearch().size() == links.size();
        },
        60s))
        << "the Retry selects the matched investors";
    EXPECT_FALSE(failedList()->isVisible());
    EXPECT_EQ(shownText(QStringLiteral("stepControl")), QStringLiteral("Refine Selection"));
}

TEST_F(WorkflowStepTwoLoadTest, AStepOneThatCannotLoadSaysWhyOnceAndComesBackOnRetry)
{
    // Stopped before the workflow opens, so that step one's first load already fails.
    std::optional<StoppedBackend> stopped(std::in_place);
    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    // The table and its failed-load view are kept across the Retry, which has to refresh these
    // same widgets; the test does not leave the screen in between.
    auto *table = shell->detailWidget()->findChild<RealTimeInvestorTableView *>(QStringLiteral("realTimeInvestorTable"));
    ASSERT_NE(table, nullptr);
    auto *failed = table->findChild<LoadFailedView *>(QStringLiteral("stepOneLoadFailed"));
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(waitFor([&] { return failed->isVisible(); }, 30s)) << "step one shows its failed load";
    EXPECT_EQ(failed->message(),
              QStringLiteral("The investors could not be loaded: Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, "
                             "then press Retry."));
    EXPECT_FALSE(visible(table, QStringLiteral("stepOneEmptyText"))) << "a list that did not load is not an empty one";

    ASSERT_TRUE(stopped->restart());
    stopped.reset();
    ASSERT_NO_FATAL_FAILURE(click(failed, QStringLiteral("retryButton")));
    // Any investor will do, since this test matches none itself and so knows no count to expect.
    EXPECT_TRUE(waitFor([&] { return !table->viewModel()->visibleInvestors().isEmpty(); }, 60s)) << "the Retry shows the directory's investors";
    EXPECT_FALSE(failed->isVisible());
    EXPECT_TRUE(table->list()->isVisible());
}
