// The time-out monitor of a bulk matching run: when it restarts a run, that the restart
// first calls off the analyses under way (as the engine's destruction does), and that a run
// restarts only a few times.
#include "MatchingFixture.h"

#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/matching/MatchingConsole.h"
#include "support/RunTask.h"

#include <QTimer>

#include <functional>

namespace {

const QDateTime runStart = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);

class TimeoutMonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DelayScale::setFactor(0.001);
        Clock::setFixedNow(runStart);
        MatchingConsole::setSink([this](const QString &line) { console.append(line); });
        NotificationCenter::shared().observe(QStringLiteral("RestartMatching"), &observer, [this](const QVariantMap &) { ++restarts; });
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents();
        Clock::setFixedNow(std::nullopt);
        MatchingConsole::setSink({});
        DelayScale::setFactor(1.0);
    }

    void startRun()
    {
        engine.setIsRunningMatching(true);
        engine.setMatchingProgress(0.4);
        engine.startTimeoutTimer();
    }
    // One tick of the monitor at `seconds` after the run started, with queued work done.
    void tickAt(double seconds)
    {
        Clock::setFixedNow(runStart.addMSecs(static_cast<qint64>(seconds * 1000)));
        engine.handleMatchingTimeout();
        QCoreApplication::sendPostedEvents();
    }

    LLMMatchingService engine;
    QObject observer;
    QStringList console;
    int restarts = 0;
};

} // namespace

TEST_F(TimeoutMonitorTest, RestartsARunThatIsTwoMinutesOld)
{
    struct Tick
    {
        double seconds;
        int restartsAfter;
        const char *why;
    };
    // Nothing arms the monitor again: the old run is still winding down after the restart.
    const QList<Tick> ticks = {
        {119.9, 0, "a run just under two minutes old goes on"},
        {120.0, 1, "two minutes old: restarted"},
        {130.0, 1, "a check while the run winds down is no second restart"},
        {239.9, 1, "the restart gave the run its full time afresh"},
        {240.0, 2, "a wind-down stuck as long times out in turn"},
    };
    startRun();
    for (const Tick &tick : ticks) {
        tickAt(tick.seconds);
        EXPECT_EQ(restarts, tick.restartsAfter) << tick.why;
        EXPECT_EQ(engine.restartCount(), tick.restartsAfter) << tick.why;
    }
    EXPECT_EQ(engine.matchingStartTime(), runStart.addSecs(240)) << "the last restart's time";
    EXPECT_EQ(engine.matchingStatus(), QStringLiteral("Restarting matching process..."));
    EXPECT_EQ(engine.matchingProgress(), 0.0);
    EXPECT_TRUE(engine.isRunningMatching()) << "the callers own the running flag";
    EXPECT_TRUE(engine.isTimeoutMonitorArmed());
    EXPECT_TRUE(console.contains(QStringLiteral("⚠️ Matching process timed out after 120 seconds")));
    EXPECT_TRUE(console.contains(QStringLiteral("🔄 Restarting matching process due to timeout")));
}

TEST_F(TimeoutMonitorTest, DisarmsWhenTheRunIsNoLongerRunning)
{
    startRun();
    engine.setIsRunningMatching(false);
    tickAt(130);
    EXPECT_FALSE(engine.isTimeoutMonitorArmed());
    EXPECT_EQ(engine.matchingStartTime(), runStart) << "the start time is kept";
    EXPECT_EQ(restarts, 0);

    startRun();
    engine.stopTimeoutTimer();
    EXPECT_FALSE(engine.isTimeoutMonitorArmed());
    EXPECT_FALSE(engine.matchingStartTime().has_value());
}

TEST_F(TimeoutMonitorTest, StopsARunAfterThreeRestartsInARow)
{
    startRun();
    tickAt(125.9);
    EXPECT_TRUE(console.contains(QStringLiteral("⚠️ Matching process timed out after 125 seconds")));
    // The screen answers a restart by running its page again, which arms the monitor anew.
    engine.startTimeoutTimer();
    tickAt(250);
    engine.startTimeoutTimer();
    tickAt(380);
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(engine.restartCount(), 3);

    engine.startTimeoutTimer();
    tickAt(510);
    EXPECT_EQ(restarts, 3) << "no fourth restart";
    EXPECT_FALSE(engine.isTimeoutMonitorArmed());
    EXPECT_EQ(engine.matchingStatus(),
              QStringLiteral("Matching stopped: the AI service did not answer in time. Please try again later."));
    EXPECT_TRUE(engine.hasGivenUpAfterTimeouts()) << "the run ends saying so";
    engine.setIsRunningMatching(false);
    engine.setIsRunningMatching(true);
    EXPECT_FALSE(engine.hasGivenUpAfterTimeouts()) << "a new run starts afresh";

    // A run started long after counts its restarts afresh.
    Clock::setFixedNow(runStart.addSecs(3600));
    engine.startTimeoutTimer();
    EXPECT_EQ(engine.restartCount(), 0);
}

TEST_F(TimeoutMonitorTest, TheTimerTicksWhileArmed)
{
    startRun();
    engine.startTimeoutTimer(); // arming an armed monitor keeps one timer
    EXPECT_TRUE(engine.isTimeoutMonitorArmed());
    int ticks = 0;
    QObject tickCounter;
    for (QTimer *timer : engine.findChildren<QTimer *>())
        QObject::connect(timer, &QTimer::timeout, &tickCounter, [&ticks] { ++ticks; });
    // Nothing re-arms the monitor: its own ticks, 10 s apart (scaled), restart the run once each
    // time it is two minutes past its last start, up to the limit.
    for (int restart = 1; restart <= LLMMatchingService::maxRestarts; ++restart) {
        SCOPED_TRACE(restart);
        Clock::setFixedNow(runStart.addSecs(121 * restart));
        ASSERT_TRUE(waitFor([&] { return restarts == restart; }));
        const int ticksAtRestart = ticks;
        ASSERT_TRUE(waitFor([&] { return ticks >= ticksAtRestart + 3; }));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(restarts, restart) << "ticks while the run winds down restart nothing";
    }
    Clock::setFixedNow(runStart.addSecs(121 * (LLMMatchingService::maxRestarts + 1)));
    ASSERT_TRUE(waitFor([&] { return !engine.isTimeoutMonitorArmed(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(restarts, LLMMatchingService::maxRestarts);
    EXPECT_TRUE(engine.hasGivenUpAfterTimeouts());
}

using RestartCancellationTest = MatchingFixture;

// A restart calls off the analyses under way, and so does the engine's destruction, which runs
// none of them on inside it: they end afterwards, from the event loop, and store nothing.
TEST_F(RestartCancellationTest, ARestartOrTheEnginesEndCallsOffTheAnalysesUnderWayAndStoresNothing)
{
    struct CallOffCase
    {
        const char *name;
        std::function<void()> callOff;
    };
    const QList<CallOffCase> cases = {
        {"a restart", [this] { engine->restartMatching(); }},
        {"the engine's destruction", [this] { engine.reset(); }},
    };
    for (const CallOffCase &test : cases) {
        SCOPED_TRACE(test.name);
        fake = std::make_unique<FakeAiService>();
        engine = makeEngine();
        console.clear();
        const AngelInvestor investor = addInvestor(QString::fromLatin1(test.name));
        const qsizetype storedBefore = storedMatches().size();
        // The network session sends at most six requests to one host at a time: the other two
        // aspects wait in its queue behind the six that hang.
        for (int request = 0; request < 6; ++request)
            fake->enqueue(FakeAiService::hang());
        std::optional<bool> result;
        startAnalysis(*engine, investor, &result);
        ASSERT_TRUE(waitFor([&] { return fake->requests().size() == 6; }));

        const QStringList linesBefore = console;
        test.callOff();
        EXPECT_EQ(console, linesBefore) << "no analysis goes on inside the call";
        EXPECT_FALSE(result.has_value());
        ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
        EXPECT_FALSE(*result);
        QCoreApplication::processEvents();
        EXPECT_EQ(fake->requests().size(), 6) << "no retry of a called-off request, and the queued ones are not sent";
        EXPECT_EQ(storedMatches().size(), storedBefore);
        EXPECT_TRUE(consoleHas(QStringLiteral("[") + investor.name + QStringLiteral("] Analysis cancelled; nothing is stored for this investor.")));

        // The investor can be matched by the next run.
        if (!engine)
            engine = makeEngine();
        enqueueMatch({7, 7, 7, 7, 7, 7, 7, 7}, goodFinal);
        EXPECT_TRUE(analyze(*engine, investor));
        EXPECT_EQ(storedMatches().size(), storedBefore + 1);
    }
}
