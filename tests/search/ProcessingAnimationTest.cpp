// The shared matching animation's aspect cycle and the "AI Matching" card that draws it.
#include "features/search/GlobalProcessingAnimation.h"
#include "features/search/MinimalProcessingView.h"
#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "ui/AnimationClock.h"

#include <QImage>
#include <QObject>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// Runs the shared matching animation at a thousandth of its usual delays and checks its aspect
// steps, its completion notice, its motion values and the card painted from it. The animation, its
// clock, the delay factor and the notification centre are shared by the whole process, so SetUp
// stops any earlier run and TearDown puts the clock and factor back. Tests step forward by waiting
// for the trigger counter, which needs a running event loop.
class ProcessingAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DelayScale::setFactor(0.001); // a 10 s aspect becomes 10 ms
        animation().stopAnimation();
        NotificationCenter::shared().observe(QStringLiteral("AnimationCycleCompleted"), &receiver,
                                             [this](const QVariantMap &) { ++cycleNotices; });
    }
    void TearDown() override
    {
        animation().stopAnimation();
        AnimationClock::shared().setFixedElapsedForTesting(std::nullopt);
        DelayScale::setFactor(1.0);
    }
    static GlobalProcessingAnimation &animation() { return GlobalProcessingAnimation::shared(); }
    bool waitForTrigger(int trigger)
    {
        // Compares with >= because the trigger can pass the wanted value between two looks. The
        // 5000 ms limit is real time, far above the 10 ms a step takes at the scaled delay.
        return QTest::qWaitFor([&] { return animation().animationTrigger() >= trigger; }, 5000);
    }
    // Close to the accent at full strength (segments land on fractional positions).
    static bool isAccent(const QColor &color)
    {
        const QColor &accent = Palette::accentOrange();
        // Adds up the differences of the three colour channels: 20 + 20 + 19 = 59 still counts as
        // the accent, 20 in each channel gives 60 and does not.
        return std::abs(color.red() - accent.red()) + std::abs(color.green() - accent.green()) + std::abs(color.blue() - accent.blue()) < 60;
    }
    // The accent-coloured pixels of a card drawn as the animation stands now.
    static int accentPixels()
    {
        QImage image(220, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        MinimalProcessingView::paint(painter, QRectF(0, 0, 220, MinimalProcessingView::cardHeight), animation(), 0,
                                     QFont());
        // Ends painting before the pixels are read back.
        painter.end();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += isAccent(image.pixelColor(x, y)) ? 1 : 0;
        return count;
    }

    QObject receiver;
    // Starts from 0 in each test, as GoogleTest builds a new fixture object for every one.
    int cycleNotices = 0;
};

TEST_F(ProcessingAnimationTest, SecondStartKeepsTheRunningCycle)
{
    animation().startAnimation();
    // The wait is relative to the present trigger, because starting the animation leaves the
    // counter where it stands.
    ASSERT_TRUE(waitForTrigger(animation().animationTrigger() + 2));
    const int index = animation().currentAspectIndex();
    EXPECT_GE(index, 2);
    animation().startAnimation();
    // A restart would put the index back to 0 and fail this check; >= allows for a step taken in
    // the meantime.
    EXPECT_GE(animation().currentAspectIndex(), index);
    EXPECT_TRUE(animation().isProcessingActive());
}

TEST_F(ProcessingAnimationTest, StopWhileIdleLeavesTheIdleValues)
{
    // SetUp has already stopped the animation, so this is a repeated stop. While idle, the angle
    // and pulse ignore the time passed in, here an arbitrary 12345.
    animation().stopAnimation();
    EXPECT_FALSE(animation().isProcessingActive());
    EXPECT_FALSE(animation().isAnimating());
    EXPECT_EQ(animation().currentAspectIndex(), 0);
    EXPECT_EQ(animation().caption(), QStringLiteral("Company Profile"));
    EXPECT_EQ(animation().rotationAngleAt(12345), 0.0);
    EXPECT_EQ(animation().pulseSizeAt(12345), 1.0);
}

TEST_F(ProcessingAnimationTest, FullCycleCompletesOnceAndRestartsFromTheFirstAspect)
{
    animation().startAnimation();
    const int startTrigger = animation().animationTrigger();
    // Eleven steps lead from index 0 to index 11, the last aspect; the cycle counts as complete
    // only with the step after it.
    ASSERT_TRUE(waitForTrigger(startTrigger + 11));
    EXPECT_EQ(animation().caption(), QStringLiteral("Final Reasoning"));
    EXPECT_FALSE(animation().hasCompletedFullCycle());
    // Waits past the twelfth step to show that the index rests at 12 and the notice is sent once,
    // although the trigger goes on counting.
    ASSERT_TRUE(waitForTrigger(startTrigger + 15));
    // Gives events still waiting in the queue a chance to run before the notices are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(animation().hasCompletedFullCycle());
    EXPECT_EQ(animation().currentAspectIndex(), 12);
    EXPECT_EQ(animation().caption(), QStringLiteral("Completing..."));
    EXPECT_EQ(cycleNotices, 1);

    animation().stopAnimation();
    const int stoppedTrigger = animation().animationTrigger();
    animation().startAnimation();
    EXPECT_EQ(animation().caption(), QStringLiteral("Company Profile"));
    EXPECT_FALSE(animation().hasCompletedFullCycle());
    // A new start resets the caption and the completed flag but not the trigger, so the next wait
    // counts on from the stopped value.
    EXPECT_EQ(animation().animationTrigger(), stoppedTrigger);
    ASSERT_TRUE(waitForTrigger(stoppedTrigger + 13));
    QCoreApplication::processEvents();
    EXPECT_EQ(cycleNotices, 2);
}

TEST_F(ProcessingAnimationTest, CardFillsOneStripSegmentPerAspectPassed)
{
    // The idle card already shows some accent pixels, so the later drawings are compared with this
    // number rather than with zero.
    const int idle = accentPixels();
    EXPECT_GT(idle, 0);
    animation().startAnimation();
    ASSERT_TRUE(waitForTrigger(animation().animationTrigger() + 4));
    animation().stopAnimation();
    // Stopping empties the strip again, even after four steps.
    EXPECT_EQ(accentPixels(), idle);

    animation().startAnimation();
    ASSERT_TRUE(waitForTrigger(animation().animationTrigger() + 4));
    const int advanced = accentPixels();
    // Four more segments of 10 by 2 points, give or take their antialiased edges.
    EXPECT_GT(advanced, idle + 4 * 8);
}

TEST_F(ProcessingAnimationTest, MotionFollowsTheClockWhileRunning)
{
    // The start is taken from the clock, here 1000, and motion is measured from there. 2000 ms
    // later the angle is 90 degrees, so a full turn takes 8000 ms and wraps to 0, not 360.
    AnimationClock::shared().setFixedElapsedForTesting(1000);
    animation().startAnimation();
    EXPECT_DOUBLE_EQ(animation().rotationAngleAt(1000 + 2000), 90.0);
    EXPECT_DOUBLE_EQ(animation().rotationAngleAt(1000 + 8000), 0.0);
    // The pulse peaks at 1.15 halfway through its 3000 ms period and is back at 1.0 at the end.
    EXPECT_DOUBLE_EQ(animation().pulseSizeAt(1000 + 1500), 1.15);
    EXPECT_DOUBLE_EQ(animation().pulseSizeAt(1000 + 3000), 1.0);
    // The trigger modulo 3 picks the enlarged dot: a trigger of 7 would light dot 1.
    const int lit = animation().animationTrigger() % 3;
    for (int dot = 0; dot < 3; ++dot)
        EXPECT_DOUBLE_EQ(animation().dotScaleAt(dot, 1000), dot == lit ? 1.3 : 0.7) << dot;
}

TEST_F(ProcessingAnimationTest, TheMovingLayerStaysWithinItsBoundsOverTheStillLayer)
{
    AnimationClock::shared().setFixedElapsedForTesting(0);
    animation().startAnimation();
    // A card on half points, as the table's rows place it.
    const QRectF card(10.5, 6.5, 200, MinimalProcessingView::cardHeight);
    // toAlignedRect() rounds outwards to whole pixels, so a pixel only partly covered because of
    // the half-point position still counts as inside.
    const QRect bounds = MinimalProcessingView::motionBounds(card).toAlignedRect();
    const auto drawn = [&](const std::function<void(QPainter &)> &paint) {
        QImage image(240, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(painter);
        return image;
    };
    const QImage still = drawn([&](QPainter &painter) { MinimalProcessingView::paintStill(painter, card, animation(), QFont()); });
    // The halo at rest and at its peak, the icon turned by 90 and 45 degrees.
    for (const qint64 elapsedMs : {0, 1500, 2000, 3000 + 1000}) {
        const QImage whole =
            drawn([&](QPainter &painter) { MinimalProcessingView::paint(painter, card, animation(), elapsedMs, QFont()); });
        // Counts the pixels in which the full card differs from the still layer. Some must differ,
        // or the check would pass with nothing moving, and none may lie outside the bounds, or
        // repainting only that area would leave traces behind.
        int moved = 0;
        int outside = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (whole.pixel(x, y) != still.pixel(x, y)) {
                    ++moved;
                    outside += bounds.contains(x, y) ? 0 : 1;
                }
        EXPECT_GT(moved, 0) << elapsedMs;
        EXPECT_EQ(outside, 0) << elapsedMs;
    }
}
