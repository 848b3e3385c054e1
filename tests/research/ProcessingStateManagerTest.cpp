/*
 * Checks a run's estimated progress and what a reset leaves standing. The fixture freezes the
 * clock and shortens delays, so minutes of run time pass in milliseconds. The estimate moves on a
 * timer tick, so a test shifts the clock, waits for ticks and only then reads the value. The
 * clock, the delay factor and the run centre are shared by all tests, so each change to them has
 * to be undone.
 */
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

class ProcessingStateManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DelayScale::setFactor(0.001);
        Clock::setFixedNow(start);
    }
    void TearDown() override
    {
        Clock::setFixedNow(std::nullopt);
        DelayScale::setFactor(1.0);
    }

    // Moves the clock and reads the estimate once a tick changed it, or after the window when
    // the estimate is meant to stay: a tick comes every millisecond, so a short window sees many.
    double estimateAfter(ProcessingStateManager &state, int seconds, std::chrono::milliseconds window = std::chrono::seconds(30))
    {
        // Seconds count from the fixture's start time, not from the previous call, so a smaller
        // number turns the clock back.
        Clock::setFixedNow(start.addSecs(seconds));
        const double before = state.estimatedProgress();
        // A wait that times out is not a failure here: the unchanged estimate is returned and the
        // caller's check decides.
        waitFor([&] { return state.estimatedProgress() != before; }, window);
        return state.estimatedProgress();
    }

    static constexpr std::chrono::milliseconds steadyWindow{300};

    const QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
};

TEST_F(ProcessingStateManagerTest, TheEasedEstimateFollowsItsThreeSegments)
{
    struct Case
    {
        double r;
        double estimate;
    };
    // The points 0.3, 0.5 and 0.7 lie on one line: 0.3 + 0.85 * 0.2 = 0.47 and 0.3 + 0.85 * 0.4 =
    // 0.64.
    for (const Case c : {Case{0.0, 0.0}, Case{0.3, 0.3}, Case{0.5, 0.47}, Case{0.7, 0.64}, Case{0.8, 0.87592592}, Case{1.0, 0.95}})
        EXPECT_NEAR(ProcessingStateManager::easedEstimate(c.r), c.estimate, 1e-6) << c.r;
    EXPECT_TRUE(std::isnan(ProcessingStateManager::easedEstimate(std::numeric_limits<double>::quiet_NaN())));
}

TEST_F(ProcessingStateManagerTest, TheEstimateRisesWithTheClockStopsAtTheCeilingAndNeverFalls)
{
    ProcessingStateManager state;
    EXPECT_EQ(state.totalSteps(), 0);
    state.startEstimatedProgress(10);
    // Ten profiles are expected to take 1200 seconds, 120 each: 600 seconds is r = 0.5, hence
    // 0.47, and 960 is r = 0.8.
    EXPECT_NEAR(estimateAfter(state, 600), 0.47, 1e-6);
    EXPECT_NEAR(estimateAfter(state, 960), 0.87592592, 1e-6);
    EXPECT_NEAR(estimateAfter(state, 1200), 0.95, 1e-6);
    EXPECT_NEAR(estimateAfter(state, 5000, steadyWindow), 0.95, 1e-6);
    EXPECT_NEAR(estimateAfter(state, 100, steadyWindow), 0.95, 1e-6) << "a clock that runs back changes nothing";
    EXPECT_TRUE(state.isEstimating()) << "reaching the ceiling does not stop the timer";

    // The clock still stands at second 100; without this, the check at second 1 would fall before
    // the new estimate began.
    Clock::setFixedNow(start);
    state.startEstimatedProgress(0);
    EXPECT_EQ(state.estimatedProgress(), 0.0);
    EXPECT_NEAR(estimateAfter(state, 1), 0.95, 1e-6) << "no profiles: done at once";
}

TEST_F(ProcessingStateManagerTest, ResetReturnsToNotStartedWithoutEndingTheRunsHold)
{
    ProcessingStateManager state;
    state.setIsProcessing(true);
    state.setCurrentPhase(QStringLiteral("Scraping"));
    state.setCurrentIndex(3);
    state.startEstimatedProgress(4);
    QObject run;
    ASSERT_TRUE(RunCenter::shared().beginRun(RunKind::LongListResearch, &run));
    // The spies come after the setup, so they count only what reset() and the later setters emit.
    QSignalSpy processing(&state, &ProcessingStateManager::isProcessingChanged);
    QSignalSpy progress(&state, &ProcessingStateManager::progressChanged);

    state.reset();
    EXPECT_FALSE(state.isProcessing());
    EXPECT_EQ(state.currentPhase(), QStringLiteral("Not Started"));
    EXPECT_EQ(state.currentIndex(), 0);
    EXPECT_EQ(state.totalSteps(), 5);
    EXPECT_FALSE(state.isEstimating());
    EXPECT_EQ(processing.count(), 1);
    EXPECT_EQ(progress.count(), 1);
    EXPECT_TRUE(RunCenter::shared().isResearchHeld());
    // The hold belongs to the run object, so it must be released before that object goes out of
    // scope, or it would reach into later tests.
    RunCenter::shared().endRun(&run);

    state.setCurrentPhase(QStringLiteral("Not Started"));
    EXPECT_EQ(progress.count(), 1) << "an equal value is not a change";
    state.setIsProcessing(false);
    EXPECT_EQ(processing.count(), 2) << "every assignment of isProcessing is announced";
}
