// Step two of the workflow with its server gone, through the application's shell: Qualify
// Investors, with the built-in server stopped, shows the high-match list as one that did not
// load, with the translator's sentence and a Retry, never as a list with nobody to research; the
// Retry, once the server is back, selects the matched investors.
#include "ResearchNavigationFixture.h"

#include "features/dashboard/DashboardView.h"
#include "features/dashboard/DashboardViewModel.h"
#include "support/StoppedBackend.h"
#include "ui/StateMessageView.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

class WorkflowStepTwoLoadTest : public ResearchNavigationFixture
{
protected:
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

    std::optional<StoppedBackend> stopped(std::in_place);
    ASSERT_NO_FATAL_FAILURE(clickQualifyInvestors(*this));
    ASSERT_TRUE(waitFor([&] { return failedList() && failedList()->isVisible(); }, 30s)) << "step two shows its failed load";
    EXPECT_EQ(failedList()->message(),
              QStringLiteral("Your high-match investors could not be loaded: Dorizozo's built-in server did not answer. Quit Dorizozo and "
                             "open it again, then press Retry."));
    EXPECT_EQ(screen->viewModel()->currentStep(), 1);
    EXPECT_FALSE(visible(screen, QStringLiteral("shortListNothingToResearch"))) << "a list that did not load is not an empty one";

    ASSERT_TRUE(stopped->restart());
    stopped.reset();
    ASSERT_NO_FATAL_FAILURE(click(failedList(), QStringLiteral("retryButton")));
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
