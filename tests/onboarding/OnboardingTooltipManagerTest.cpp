/*
 * Drives OnboardingTooltipManager directly, with no window, and checks its current step, whether
 * the bubble should show, and the flags it leaves in Defaults. Those flags are stored per user id
 * and outlive a manager, so a second manager in the same process sees what the first one finished.
 * Tests switch founders by rewriting the stored id, and reach the manager through its own methods
 * or through NotificationCenter posts. The fixture shortens the delays, signs a founder in before
 * each test and clears the stored state afterwards.
 */
#include "services/tour/OnboardingTooltipManager.h"

#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Step = OnboardingTooltipManager::OnboardingStep;

class OnboardingTooltipManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DelayScale::setFactor(0.01);
        signInAs(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));
    }
    void TearDown() override
    {
        // The keys end in the user's id and some tests sign in several founders, so the sweep goes
        // by prefix. It also catches the key written for an anonymous user.
        for (const QString &key : Defaults::standard().keys()) {
            if (key.startsWith(QLatin1String("Tooltip_")))
                Defaults::standard().remove(key);
        }
        Defaults::standard().remove(QStringLiteral("CurrentUserId"));
        DelayScale::setFactor(1.0);
    }
    // Writes the stored id and nothing more; a test that wants a live manager to react to the
    // change calls signedInUserChanged() itself.
    static void signInAs(const QString &id) { Defaults::standard().setText(QStringLiteral("CurrentUserId"), id); }
};

TEST_F(OnboardingTooltipManagerTest, StartShowsTheLonglistBubbleUntilTheLonglistIsOpened)
{
    OnboardingTooltipManager manager;
    EXPECT_FALSE(manager.tooltipOnboardingStarted());
    manager.startTooltipOnboarding();
    EXPECT_EQ(manager.currentStep(), Step::viewLonglist);
    EXPECT_TRUE(manager.isTooltipVisible());
    manager.setCurrentView(QStringLiteral("My Investor Longlist"));
    EXPECT_EQ(manager.currentStep(), Step::viewLonglist) << "reporting a view never moves the tour";

    // No step follows viewLonglist, so a single move ends the tour and stores the flag that makes
    // the next start refuse.
    manager.moveToNextStep();
    EXPECT_EQ(manager.currentStep(), Step::none);
    EXPECT_FALSE(manager.isTooltipVisible());
    // The key is spelled out rather than built with tooltipKey(), so a change of its format fails
    // here instead of silently orphaning flags already stored.
    EXPECT_TRUE(Defaults::standard().flag(QStringLiteral("Tooltip_viewLonglist_AAAAAAAA-0000-0000-0000-000000000001")));
    EXPECT_TRUE(manager.hasCompletedTooltipOnboarding());

    ConsoleCapture console;
    manager.startTooltipOnboarding();
    EXPECT_EQ(manager.currentStep(), Step::none);
    EXPECT_TRUE(console.text().contains(QStringLiteral("Not starting onboarding - already completed for current user")));
}

TEST_F(OnboardingTooltipManagerTest, MovingFromNoStepAndMarkingResearchWriteNoLonglistFlag)
{
    OnboardingTooltipManager manager;
    // With no step showing there is nothing to complete: the move must not store the longlist
    // flag, or the start below would be refused.
    manager.moveToNextStep();
    EXPECT_EQ(manager.currentStep(), Step::none);
    manager.startTooltipOnboarding();
    // Marking a step other than the one showing still takes the bubble down, but completion hangs
    // on the longlist flag alone, so the tour can start again.
    manager.markTooltipAsShown(Step::runResearchAgent);
    EXPECT_EQ(manager.currentStep(), Step::none);
    EXPECT_FALSE(manager.isTooltipVisible());
    EXPECT_FALSE(manager.hasCompletedTooltipOnboarding());
    manager.startTooltipOnboarding();
    EXPECT_TRUE(manager.isTooltipVisible());
}

TEST_F(OnboardingTooltipManagerTest, ResetRemovesOnlyTheCurrentUsersFlags)
{
    OnboardingTooltipManager manager;
    manager.startTooltipOnboarding();
    manager.moveToNextStep();
    signInAs(QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002"));
    manager.startTooltipOnboarding();
    manager.moveToNextStep();

    manager.resetTooltipOnboarding();
    EXPECT_FALSE(manager.hasCompletedTooltipOnboarding());
    EXPECT_FALSE(manager.tooltipOnboardingStarted());
    // Only the stored id changes between the two completion checks, so the manager has to read it
    // at each call: false for the second founder, whose flag was reset, true for the first.
    signInAs(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001"));
    EXPECT_TRUE(manager.hasCompletedTooltipOnboarding());
}

TEST_F(OnboardingTooltipManagerTest, ASecondFounderInTheSameProcessStillGetsTheTour)
{
    OnboardingTooltipManager manager;
    manager.startTooltipOnboarding();
    manager.moveToNextStep();
    // Stands for the app's next launch: never started itself, it takes its started state from what
    // the first manager stored.
    OnboardingTooltipManager restarted;
    EXPECT_TRUE(restarted.tooltipOnboardingStarted());

    signInAs(QStringLiteral("CCCCCCCC-0000-0000-0000-000000000003"));
    restarted.signedInUserChanged();
    EXPECT_FALSE(restarted.tooltipOnboardingStarted());
    // The view has to be reported before the post, since the notification starts the tour only on
    // this view. The step is checked with no wait, so the manager must react within post().
    restarted.setCurrentView(QStringLiteral("Investor Database"));
    NotificationCenter::shared().post(QStringLiteral("InitialOnboardingCompleted"));
    EXPECT_EQ(restarted.currentStep(), Step::viewLonglist);
    EXPECT_TRUE(restarted.isTooltipVisible());
}

TEST_F(OnboardingTooltipManagerTest, TheSameFounderPublishedAgainKeepsTheBubble)
{
    OnboardingTooltipManager manager;
    manager.startTooltipOnboarding();
    ASSERT_TRUE(manager.isTooltipVisible());
    // A session check publishes the signed-in founder again.
    manager.signedInUserChanged();
    EXPECT_TRUE(manager.isTooltipVisible());
    EXPECT_EQ(manager.currentStep(), Step::viewLonglist);

    // Only a different id ends the tour, so the manager has to compare the stored id with the one
    // it last knew.
    signInAs(QStringLiteral("DDDDDDDD-0000-0000-0000-000000000004"));
    manager.signedInUserChanged();
    EXPECT_FALSE(manager.isTooltipVisible());
    EXPECT_EQ(manager.currentStep(), Step::none);
}

TEST_F(OnboardingTooltipManagerTest, InitialOnboardingStartsTheTourOnlyOnTheInvestorDatabase)
{
    OnboardingTooltipManager manager;
    // No view has been reported yet, so the post finds the manager on its initial one and is
    // ignored.
    NotificationCenter::shared().post(QStringLiteral("InitialOnboardingCompleted"));
    EXPECT_EQ(manager.currentView(), QStringLiteral("Auto-Wizard"));
    EXPECT_EQ(manager.currentStep(), Step::none);
}

TEST_F(OnboardingTooltipManagerTest, AnonymousKeysWhenNoUserIsStored)
{
    Defaults::standard().remove(QStringLiteral("CurrentUserId"));
    EXPECT_EQ(OnboardingTooltipManager::tooltipKey(Step::viewLonglist), QStringLiteral("Tooltip_viewLonglist_anonymous"));
    OnboardingTooltipManager manager;
    manager.startTooltipOnboarding();
    manager.moveToNextStep();
    EXPECT_TRUE(Defaults::standard().flag(QStringLiteral("Tooltip_viewLonglist_anonymous")));
    ConsoleCapture console;
    // Without an id the reset logs and removes nothing, so even the anonymous flag stays.
    manager.resetTooltipOnboarding();
    EXPECT_TRUE(console.text().contains(QStringLiteral("No user ID found when resetting onboarding")));
    EXPECT_TRUE(Defaults::standard().flag(QStringLiteral("Tooltip_viewLonglist_anonymous")));
}

TEST_F(OnboardingTooltipManagerTest, ABurstOfProcessedInvestorsIsLoggedOnceAfterItSettles)
{
    // Every live manager logs; a burst must log no more than a single notification does.
    OnboardingTooltipManager manager;
    const QString settledLine = QStringLiteral("Checking if we should show Add to Longlist tooltip");
    const auto settledLines = [&settledLine](const ConsoleCapture &console) { return console.text().count(settledLine); };
    // The managers' timers are due together; this covers the ones that fire a pass later.
    const int settleMs = DelayScale::scaledMs(OnboardingTooltipManager::investorProcessedDebounceMs) * 10;
    // The baseline is measured, not assumed to be 1, because managers left alive by other tests
    // log too. With two alive, one post gives 2 lines, and the burst of ten must also give 2, not
    // 20.
    qsizetype single = 0;
    {
        ConsoleCapture console;
        NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"), {{QStringLiteral("investorId"), 0}});
        ASSERT_TRUE(waitFor([&] { return settledLines(console) >= 1; }, std::chrono::seconds(30)));
        // The first line may come from one manager while another's timer is still due; the extra
        // wait lets them all log before the count is taken.
        QTest::qWait(settleMs);
        single = settledLines(console);
    }
    ConsoleCapture console;
    for (int burst = 0; burst < 10; ++burst)
        NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"), {{QStringLiteral("investorId"), burst}});
    // The event loop has not run since the first post of the burst, so no debounce timer can have
    // fired.
    EXPECT_FALSE(console.text().contains(settledLine)) << "nothing before the burst settles";
    ASSERT_TRUE(waitFor([&] { return settledLines(console) >= single; }, std::chrono::seconds(30)));
    // Reaching the baseline is not enough: surplus lines would arrive later, and this wait gives
    // them time to show up in the exact count.
    QTest::qWait(settleMs);
    EXPECT_EQ(settledLines(console), single);
}

} // namespace
