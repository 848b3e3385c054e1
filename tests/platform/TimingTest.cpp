/*
 * Checks the timing and logging helpers: scaled delays, the time limit of runTask, a pinned clock
 * and the bounded log. The delay factor, the fixed time and the log's capacity outlive a test, so
 * those that change them put them back at the end.
 */
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "support/RunTask.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(DelayScale, ShortensRealWaits)
{
    DelayScale::setFactor(0.001);
    QElapsedTimer elapsed;
    elapsed.start();
    // 60 s at a factor of 0.001 is 60 ms, well inside the 2000 ms bound below even on a slow
    // machine.
    EXPECT_TRUE(runVoidTask(DelayScale::sleep(60s), 5s));
    EXPECT_LT(elapsed.elapsed(), 2000);
    EXPECT_EQ(DelayScale::scaled(120s), 120ms);
    DelayScale::setFactor(1.0);
}

TEST(RunTask, GivesUpOnATaskThatOutlivesItsTimeOut)
{
    auto slow = []() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(300ms);
        co_return 1;
    };
    EXPECT_FALSE(runTask(slow(), 20ms).has_value());
    EXPECT_EQ(runTask(slow(), 5s), std::optional<int>(1));
}

TEST(Clock, FixedTimeIsReportedUntilCleared)
{
    const QDateTime fixed = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    Clock::setFixedNow(fixed);
    EXPECT_EQ(Clock::nowSecs(), 1'700'000'000);
    Clock::setFixedNow(std::nullopt);
    EXPECT_GT(Clock::nowSecs(), 1'700'000'000);
}

TEST(SystemLog, KeepsTheNewestEntriesWithinItsCapacity)
{
    SystemLog &log = SystemLog::shared();
    log.clear();
    log.setCapacity(3);
    const Logger logger(QStringLiteral("com.lumenvale.dorizozo"), QStringLiteral("Tests"));
    for (int n = 1; n <= 5; ++n)
        logger.info(QStringLiteral("line %1").arg(n));
    logger.error(QStringLiteral("failed"));

    const QList<LogEntry> entries = log.entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].message, QStringLiteral("line 4"));
    EXPECT_EQ(entries[2].level, LogLevel::Error);
    EXPECT_EQ(entries[2].category, QStringLiteral("Tests"));
    log.setCapacity(SystemLog::defaultCapacity);
}
