/*
 * Checks the list of steps shown while matching or research is under way: which four lines are
 * visible, how each is marked and when the ticking starts and stops. Most checks call the
 * timeline's advance methods by hand after appear(), which makes the position exact; two let the
 * shortened timers run and so wait for a minimum step instead. Matching follows the engine's
 * running flag, while research is driven by posted notifications and the dashboard's researching
 * flag. The last test covers the animation values and the line states on their own, without a
 * timeline.
 */
#include "DashboardFixture.h"

#include "features/dashboard/ProcessingAnimationPieces.h"
#include "features/dashboard/ProcessingProgressView.h"
#include "features/dashboard/ProcessingTimelineViewModel.h"
#include "platform/NotificationCenter.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The visible window as "title:state" with a "*" on the current line.
QStringList windowOf(const ProcessingTimelineViewModel &timeline)
{
    // The marks are worked out here from the timeline's step, aspect index and progress flags,
    // through the same stateOf() that the last test checks directly.
    QStringList lines;
    for (const ProcessingItem &item : timeline.visibleItems()) {
        const ProcessingLineState state =
            ProcessingItems::stateOf(item, timeline.currentStep(), timeline.currentAspectIndex(), timeline.aspectProgress());
        // Whatever is neither done nor current is written as pending.
        const QString mark = state == ProcessingLineState::done ? QStringLiteral("done") : state == ProcessingLineState::current ? QStringLiteral("current") : QStringLiteral("pending");
        lines.append(item.title + QLatin1Char(':') + mark);
    }
    return lines;
}

// Runs the ticks that 10 s steps would run until the given second.
void advanceMatchingTo(ProcessingTimelineViewModel &timeline, int seconds)
{
    // Counts from where the timeline stands, not from its start: 40 runs four ticks, and a
    // following 10 runs one more. Which method is called is decided anew at each tick, because the
    // tick that finishes the aspects moves on to the next step.
    for (int second = 10; second <= seconds; second += 10) {
        if (timeline.currentStep() == ProcessingItems::aspectStep)
            timeline.advanceAspect();
        else
            timeline.advanceStep();
    }
}

} // namespace

class ProcessingTimelineTest : public DashboardFixture
{
};

TEST_F(ProcessingTimelineTest, MatchingWindowAtZeroFortyFiftyAndAHundredTenSeconds)
{
    // The factory returns a bare pointer, and the test takes ownership of it.
    std::unique_ptr<ProcessingTimelineViewModel> timeline(ProcessingTimelineViewModel::matching(engine.get()));
    timeline->appear();
    // Thirteen lines are six steps and seven aspects. The aspects are slotted in behind their own
    // step: steps 0 to 4 at indexes 0 to 4, aspects at 5 to 11, and the final step at 12.
    ASSERT_EQ(timeline->allItems().size(), 13);
    EXPECT_EQ(timeline->allItems()[4].id, QStringLiteral("step_4"));
    EXPECT_EQ(timeline->allItems()[5].id, QStringLiteral("aspect_0"));
    EXPECT_EQ(windowOf(*timeline), (QStringList{QStringLiteral("Parsing Company Profile & Funding Needs:current"),
                                                QStringLiteral("Cross-referencing investor's declared thesis:pending"),
                                                QStringLiteral("Analyzing portfolio for competitive or synergistic overlaps:pending"),
                                                QStringLiteral("Scanning social signals for recent activity:pending")}));
    // Four ticks lead from step 0 to step 4, the one with the aspects, with the first aspect under
    // way.
    advanceMatchingTo(*timeline, 40);
    // The aspects start under their own step's line, which stays under way until the last aspect.
    EXPECT_EQ(windowOf(*timeline), (QStringList{QStringLiteral("Identifying ideal \"reason to connect\":current"),
                                                QStringLiteral("Industry overlap:current"), QStringLiteral("Technical background:pending"),
                                                QStringLiteral("Problem familiarity:pending")}));
    // One tick now finishes an aspect instead of a step, so the window moves on by a line and the
    // heading leaves it.
    advanceMatchingTo(*timeline, 10);
    EXPECT_EQ(windowOf(*timeline), (QStringList{QStringLiteral("Industry overlap:done"), QStringLiteral("Technical background:current"),
                                                QStringLiteral("Problem familiarity:pending"), QStringLiteral("Market exposure:pending")}));
    // Six more ticks: five bring the second aspect to the seventh, and the sixth closes the
    // seventh and enters step 5. Together with the earlier five that makes 110 seconds.
    advanceMatchingTo(*timeline, 60);
    EXPECT_EQ(timeline->currentStep(), 5);
    // Step 5 is the last one, so there is nothing left to tick for, although the matching's result
    // may still be awaited.
    EXPECT_FALSE(timeline->isTicking());
    EXPECT_EQ(windowOf(*timeline), (QStringList{QStringLiteral("Operational relevance:done"), QStringLiteral("Network value:done"),
                                                QStringLiteral("Growth experience:done"), QStringLiteral("Creating the final reasoning and score:current")}));
}

TEST_F(ProcessingTimelineTest, TimersFollowTheClockAndStopWhenMatchingEnds)
{
    // The fixture shortens every delay a thousand times: 10 s ticks come every 10 ms.
    std::unique_ptr<ProcessingTimelineViewModel> timeline(ProcessingTimelineViewModel::matching(engine.get()));
    engine->setIsRunningMatching(true);
    timeline->appear();
    // The timers run by themselves here, so the step is checked as a minimum; an exact number
    // could already have been passed.
    ASSERT_TRUE(waitFor([&] { return timeline->currentStep() >= 2; }));
    engine->setIsRunningMatching(false);
    const int frozen = timeline->currentStep();
    EXPECT_FALSE(timeline->isTicking());
    // At 10 ms a tick this leaves time for about five, so a timer that was still running would
    // move the step.
    QTest::qWait(50);
    EXPECT_EQ(timeline->currentStep(), frozen);
}

// Only navigation shows the waiting screen again: a minimised and restored window keeps the step
// reached, a hide and show as a screen switch starts from the first step.
TEST_F(ProcessingTimelineTest, MinimisingAndRestoringKeepsTheStepReachedAndNavigationStartsAgain)
{
    engine->setIsRunningMatching(true);
    MatchingProcessingView view(engine.get());
    view.resize(800, 600);
    view.show();
    // The view holds its timeline as a child object, which lets the test look at it without an
    // accessor.
    auto *timeline = view.findChild<ProcessingTimelineViewModel *>();
    ASSERT_NE(timeline, nullptr);
    ASSERT_TRUE(waitFor([&] { return timeline->currentStep() >= 2; }));

    const int reached = timeline->currentStep();
    view.showMinimized();
    view.showNormal();
    // Not an equality: ticks may go on while the window is minimised, but the step must not fall
    // back.
    EXPECT_GE(timeline->currentStep(), reached);

    view.hide();
    view.show();
    // Read directly after show(), before the event loop can deliver a tick, so the restart is seen
    // as exactly 0.
    EXPECT_EQ(timeline->currentStep(), 0);
    engine->setIsRunningMatching(false);
}

TEST_F(ProcessingTimelineTest, ResearchWaitsForTheLoginAndTheRedirectStartsTheVerification)
{
    auto dashboard = makeDashboard();
    std::unique_ptr<ProcessingTimelineViewModel> timeline(ProcessingTimelineViewModel::research(dashboard.get()));
    timeline->appear();
    // Fourteen lines are seven steps, numbered 0 to 6, and the same number of aspects.
    ASSERT_EQ(timeline->allItems().size(), 14);
    EXPECT_EQ(timeline->allItems().last().id, QStringLiteral("step2_step_6"));
    // Step 0 waits for the founder's login, so time alone must not carry the list past it.
    EXPECT_FALSE(timeline->isTicking());
    EXPECT_EQ(windowOf(*timeline).first(), QStringLiteral("Checking that you are signed in to LinkedIn:current"));

    NotificationCenter::shared().post(QStringLiteral("LinkedInLoginConfirmed"));
    EXPECT_EQ(timeline->currentStep(), 1);
    EXPECT_TRUE(timeline->isTicking());
    // Three ticks go from step 1 to step 4, seven aspect ticks then finish that step, and the
    // timeline stands at 5.
    for (int tick = 0; tick < 3; ++tick)
        timeline->advanceStep();
    for (int tick = 0; tick < 7; ++tick)
        timeline->advanceAspect();
    EXPECT_EQ(timeline->currentStep(), 5);
    // Unlike in matching, step 5 is not the end here: step 6 is still to come, so the ticking goes
    // on.
    EXPECT_TRUE(timeline->isTicking());
    timeline->advanceStep();
    EXPECT_EQ(windowOf(*timeline).last(), QStringLiteral("Personalizing the connection request and outreach message:current"));

    // Started before the notifications, so the messages they print are caught.
    ConsoleCapture console;
    // A different redirect target must leave the flag alone; the phase text has to name the
    // investor table.
    NotificationCenter::shared().post(QStringLiteral("AutomationProgress"), {{QStringLiteral("phase"), QStringLiteral("REDIRECT:OTHER")}});
    EXPECT_FALSE(timeline->redirectSignalReceived());
    NotificationCenter::shared().post(QStringLiteral("AutomationProgress"), {{QStringLiteral("phase"), QStringLiteral("REDIRECT:INVESTOR_TABLE")}});
    EXPECT_TRUE(timeline->redirectSignalReceived());
    EXPECT_TRUE(console.text().contains(QStringLiteral("🔍 VERIFICATION: Starting research completion verification")));
    // The timeline already stands on its last step. With the redirect received, one more advance
    // reports completion instead of moving on.
    timeline->advanceStep();
    EXPECT_TRUE(console.text().contains(QStringLiteral("🎯 REDIRECT COMPLETE: Final step completed, redirecting to second table")));

    // Set to true first so that the following false is a real change, which is what ends the
    // ticking.
    dashboard->setStep2IsResearching(true);
    dashboard->setStep2IsResearching(false);
    EXPECT_FALSE(timeline->isTicking());
}

TEST_F(ProcessingTimelineTest, AnimationPiecesFollowTheClock)
{
    // The shimmer is at full opacity at 0 ms and at half after 1000 ms; the star's pulse is at its
    // full value at 1200 ms.
    EXPECT_DOUBLE_EQ(Shimmer::opacityAt(0), 1.0);
    EXPECT_DOUBLE_EQ(Shimmer::opacityAt(1000), 0.5);
    EXPECT_DOUBLE_EQ(PulsatingAIStarView::pulseAt(1200), 1.0);

    ProcessingItem aspect{QStringLiteral("aspect_2"), QStringLiteral("Problem familiarity"), ProcessingItemType::subAspect, 4, 2};
    // The first three flags are set, so aspect 2 is finished although the timeline still points at
    // it. stateOf() then says done, while isCurrent() goes by position and still says yes.
    const QList<bool> flags = {true, true, true, false, false, false, false};
    EXPECT_EQ(ProcessingItems::stateOf(aspect, 4, 2, flags), ProcessingLineState::done);
    EXPECT_TRUE(ProcessingItems::isCurrent(aspect, 4, 2));
    // One line is highlighted at a time: the aspect under way, not the step line heading it.
    const ProcessingItem heading{QStringLiteral("step_4"), QStringLiteral("Identifying ideal \"reason to connect\""),
                                 ProcessingItemType::mainStep, 4, std::nullopt};
    EXPECT_FALSE(ProcessingItems::isCurrent(heading, 4, 2));
    EXPECT_EQ(ProcessingItems::stateOf(heading, 4, 2, flags), ProcessingLineState::current);
    // Once the step number has passed 4 the heading is done, whatever the flags say about single
    // aspects.
    EXPECT_EQ(ProcessingItems::stateOf(heading, 5, 0, flags), ProcessingLineState::done);
}
