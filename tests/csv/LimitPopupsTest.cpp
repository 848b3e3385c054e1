/*
 * Checks two limit popups: one that counts down to the next batch, and one that warns about the
 * daily limit. The countdown keeps its seconds in a counter owned by the caller, reached through a
 * getter and a setter, so the tests set the counter before presenting and watch it change. The
 * popups report through callbacks, recorded as words in a list, which shows both which one ran and
 * how often. Delays are scaled down for the whole fixture, and waits are scaled with them.
 */
#include "features/csv/BatchLimitPopupView.h"
#include "platform/DelayScale.h"
#include "ui/DailyLimitWarningPopupView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A presenter's counter and the callbacks, with the timer shortened to a few milliseconds a tick.
class LimitPopupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factor is set through a static function and outlasts the test, so TearDown puts it
        // back to 1.0 for whatever runs next in the process.
        DelayScale::setFactor(0.005);
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override { DelayScale::setFactor(1.0); }

    std::unique_ptr<BatchLimitPopupView> makeBatchPopup()
    {
        // The popup gets no copy of the number: it reads and writes the fixture's counter, just as
        // it would a presenter's.
        return std::make_unique<BatchLimitPopupView>(
            &window, BatchLimitPopupView::CooldownBinding{[this] { return counter; }, [this](qint64 value) { counter = value; }},
            [this] { events << QStringLiteral("stop"); },
            [this] { events << QStringLiteral("finish"); });
    }

    QString countdown(QWidget &popup) { return popup.findChild<QLabel *>(QStringLiteral("batchCountdown"))->text(); }
    void click(QWidget &popup, const char *name)
    {
        // The helper returns void so that ASSERT_NE can leave it before a missing button is
        // clicked.
        auto *button = popup.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QWidget window;
    qint64 counter = 0;
    QStringList events;
};

TEST_F(LimitPopupsTest, CountdownTextKeepsEveryMinuteDigit)
{
    // Minutes are not folded into hours: 6000 / 60 gives 100, shown with all three digits, while
    // 299 gives 4 minutes and 59 seconds, padded to "04:59".
    const std::pair<qint64, const char *> cases[] = {{300, "05:00"}, {299, "04:59"}, {0, "00:00"}, {15, "00:15"}, {6000, "100:00"}};
    for (const auto &[seconds, shown] : cases)
        EXPECT_EQ(BatchLimitPopupView::countdownText(seconds), QStringLiteral("Next batch starts in: ") + QLatin1String(shown));
}

TEST_F(LimitPopupsTest, CounterAtZeroStartsAtFifteenSeconds)
{
    auto popup = makeBatchPopup();
    popup->setPresented(true);
    // The starting value is written back through the setter, so the owner's counter and the label
    // agree.
    EXPECT_EQ(counter, 15);
    EXPECT_EQ(countdown(*popup), QStringLiteral("Next batch starts in: 00:15"));
}

TEST_F(LimitPopupsTest, CooldownOfNSecondsFinishesOnceAfterNPlusOneTicks)
{
    // From 3 the ticks give 2, 1 and 0, and a fourth one closes the popup and reports the finish.
    counter = 3;
    auto popup = makeBatchPopup();
    popup->setPresented(true);
    QList<qint64> seen;
    for (int tick = 1; tick <= 3; ++tick) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter == 3 - tick; }, 30000)) << "tick " << tick;
        seen << counter;
        EXPECT_TRUE(popup->isPresented()) << "00:00 shows for one interval";
    }
    EXPECT_EQ(seen, (QList<qint64>{2, 1, 0}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 30000));
    EXPECT_FALSE(popup->isPresented());
    EXPECT_FALSE(popup->isTimerRunning());
    // Three more scaled seconds, about 15 ms, give a timer that was still running the chance to
    // report a second finish.
    QTest::qWait(DelayScale::scaledMs(3000));
    EXPECT_EQ(events, QStringList{QStringLiteral("finish")});
}

TEST_F(LimitPopupsTest, ButtonsStopTheCountdownAndCloseBeforeTheirAction)
{
    for (const auto &[button, expected] : {std::pair{"skipTimerButton", "finish"}, std::pair{"stopProcessingButton", "stop"}}) {
        // Both rounds share one fixture, so the events and the counter are reset for each button.
        events.clear();
        counter = 300;
        auto popup = makeBatchPopup();
        popup->setPresented(true);
        click(*popup, button);
        EXPECT_EQ(events, QStringList{QLatin1String(expected)});
        EXPECT_FALSE(popup->isPresented());
        // Read after the click instead of assuming 300, since a tick may already have passed
        // before the button was pressed.
        const qint64 kept = counter;
        QTest::qWait(DelayScale::scaledMs(3000));
        EXPECT_EQ(counter, kept) << button;
    }
}

TEST_F(LimitPopupsTest, ClosingFromOutsideStopsTheCountdownAndCallsNothing)
{
    // With 2 seconds left, a countdown that kept running would finish on its third tick, well
    // within the four scaled seconds waited below.
    counter = 2;
    auto popup = makeBatchPopup();
    popup->setPresented(true);
    popup->setPresented(false);
    QTest::qWait(DelayScale::scaledMs(4000));
    EXPECT_EQ(counter, 2);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(LimitPopupsTest, DailyLimitPopupIgnoresTheBackdropAndClosesBeforeEachChoice)
{
    for (const auto &[button, expected] : {std::pair{"stopForTodayButton", "cancel"}, std::pair{"continueAnywayButton", "confirm"}}) {
        QStringList choices;
        // The callbacks must ask the popup whether it is still shown, but they are created before
        // it exists. They capture this pointer by reference, and it is filled in before anything
        // is clicked.
        DailyLimitWarningPopupView *raw = nullptr;
        auto popup = std::make_unique<DailyLimitWarningPopupView>(
            &window, [&] { choices << (raw->isPresented() ? QStringLiteral("cancel while shown") : QStringLiteral("cancel")); },
            [&] { choices << (raw->isPresented() ? QStringLiteral("confirm while shown") : QStringLiteral("confirm")); });
        raw = popup.get();
        popup->setPresented(true);
        // A point this close to the window's corner falls on the backdrop and not on a button.
        QTest::mouseClick(popup.get(), Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(popup->isPresented());
        click(*popup, button);
        EXPECT_EQ(choices, QStringList{QLatin1String(expected)});
    }
}

} // namespace
