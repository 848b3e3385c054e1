// The outreach board's runs and their records in the run centre: whichever way a cold or warm
// run ends (its launch fails, its child dies, the founder signs out) the record ends, the
// progress goes to rest and the child is gone; an end that a board should show waits in the
// centre in words, a sign-out keeps none.
#include "AutomationTestSupport.h"

#include "platform/DelayScale.h"
#include "platform/ProcessRegistry.h"
#include "platform/SystemLog.h"
#include "services/automation/ColdOutreachRun.h"
#include "services/automation/WarmIntroResearchRun.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"

#include <QPointer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace automation_test;
using namespace std::chrono_literals;

namespace {

const QStringList boardLinks{QStringLiteral("https://www.linkedin.com/in/ana-example"), QStringLiteral("https://www.linkedin.com/in/ben-example")};

struct BoardRunKind
{
    const char *name;
    RunKind kind;
    QString script; // the name the bridge runs the kind's script by
    std::function<BoardAutomationRun &(PythonBridgeService &)> run;
    std::function<bool(PythonBridgeService &, RunCenter &)> start;
    QString runWords;          // how the founder's words name the run
    QString crashWordsStartWith; // how a run whose child was killed ends
};

QList<BoardRunKind> boardRunKinds()
{
    return {
        {"cold outreach", RunKind::ColdOutreach, QStringLiteral("connection_request_agent"),
         [](PythonBridgeService &bridge) -> BoardAutomationRun & { return ColdOutreachRun::of(bridge); },
         [](PythonBridgeService &bridge, RunCenter &runs) { return ColdOutreachRun::of(bridge).start(boardLinks, runs); },
         QStringLiteral("Outreach"), QStringLiteral("Outreach stopped before it finished. ")},
        {"warm outreach", RunKind::WarmOutreach, QStringLiteral("LinkedIn_WarmIntro_Researcher"),
         [](PythonBridgeService &bridge) -> BoardAutomationRun & { return WarmIntroResearchRun::of(bridge); },
         [](PythonBridgeService &bridge, RunCenter &runs) { return WarmIntroResearchRun::of(bridge).start(boardLinks, runs); },
         QStringLiteral("The warm introduction research"),
         QStringLiteral("The warm introduction research ended before it finished: the automation on this computer failed. ")},
    };
}

class BoardRunRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { DelayScale::setFactor(0.01); }
    void TearDown() override { DelayScale::setFactor(1.0); }

    // Starts a run of kind whose child waits until it is stopped; the child once it runs.
    QPointer<QProcess> startWaitingRun(const BoardRunKind &kind, BridgeFixture &fixture)
    {
        fixture.installScript(QStringLiteral("waiting_agent.py"), kind.script);
        EXPECT_TRUE(kind.start(fixture.bridge(), runs));
        EXPECT_NE(runs.runOf(kind.kind), nullptr);
        EXPECT_FALSE(kind.start(fixture.bridge(), runs)) << "one run of a kind at a time";
        BoardAutomationRun &run = kind.run(fixture.bridge());
        EXPECT_TRUE(waitFor([&] { return run.currentProcess() != nullptr; }, 120s));
        return run.currentProcess();
    }

    static bool ended(const QPointer<QProcess> &child) { return !child || child->state() == QProcess::NotRunning; }

    RunCenter runs;
};

} // namespace

// A launch that fails ends the record in the founder's words: what happened and what to do,
// never the bridge's own; those go to the log.
TEST_F(BoardRunRecordTest, AFailedLaunchEndsTheRecordInWords)
{
    struct LaunchFailure
    {
        const char *name;
        std::function<void(BridgeFixture &)> arrange;
        QString words; // after "<run> could not start: "
        QString logged; // the bridge's own words, in the log
    };
    const QList<LaunchFailure> failures = {
        {"the script is missing", [](BridgeFixture &) {},
         QStringLiteral("a part of Dorizozo is missing on this computer. Quit Dorizozo, open it again and start it once more; if this "
                        "comes back, install Dorizozo again."),
         QStringLiteral("Could not find")},
        {"the set-up fails",
         [](BridgeFixture &fixture) { fixture.config.scriptsSource = fixture.config.agentFolder + QStringLiteral("/missing-source"); },
         QStringLiteral("the automation tools could not be set up on this computer. Install Python 3.11 and its venv module with "
                        "your system's software installer, check your internet connection, then start it once more."),
         QStringLiteral("Python environment setup failed")},
    };
    for (const LaunchFailure &failure : failures) {
        for (const BoardRunKind &kind : boardRunKinds()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + failure.name);
            BridgeFixture fixture; // no script installed under the kind's name
            failure.arrange(fixture);
            ASSERT_TRUE(kind.start(fixture.bridge(), runs));
            EXPECT_TRUE(runs.outreachProgress().isProcessing());
            ASSERT_TRUE(waitFor([&] { return runs.runOf(kind.kind) == nullptr; }, 120s));
            const std::optional<RunOutcome> outcome = runs.takeOutcome(RunFlow::Outreach);
            ASSERT_TRUE(outcome.has_value());
            EXPECT_EQ(outcome->end, RunEnd::Failed);
            EXPECT_EQ(outcome->message.toStdString(), (kind.runWords + QStringLiteral(" could not start: ") + failure.words).toStdString());
            const QList<LogEntry> log = SystemLog::shared().entries();
            EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [&](const LogEntry &entry) {
                return entry.message.startsWith(QStringLiteral("❌ ") + kind.runWords + QStringLiteral(" could not start: "))
                    && entry.message.contains(failure.logged);
            })) << "the bridge's words go to the log";
            EXPECT_FALSE(runs.outreachProgress().isProcessing());
            EXPECT_FALSE(kind.run(fixture.bridge()).isRunning());
        }
    }
}

// Whichever way a started run ends, its record ends with it and the child is gone; only a child
// that died leaves its end, in words, for the board.
TEST_F(BoardRunRecordTest, ARunEndsItsRecordHoweverItEnds)
{
    struct RunEnding
    {
        const char *name;
        std::function<void(RunCenter &, BridgeFixture &, QProcess &)> end;
        bool endsRecordAtOnce; // else the record ends once the bridge reports the end
        bool keepsBridge;      // else the run object is gone, and the child it left is ended by the test
        bool failsInWords;     // the end waits in the centre as the kind's crash words; else nothing does
    };
    const QList<RunEnding> endings = {
        {.name = "the child dies",
         .end = [](RunCenter &, BridgeFixture &, QProcess &child) { child.kill(); },
         .endsRecordAtOnce = false,
         .keepsBridge = true,
         .failsInWords = true},
        // Nothing of the account that went is kept.
        {.name = "the founder signs out",
         .end = [](RunCenter &runs, BridgeFixture &, QProcess &) { runs.endSession(); },
         .endsRecordAtOnce = true,
         .keepsBridge = true,
         .failsInWords = false},
        // A run object that goes away with its bridge leaves nothing open.
        {.name = "the bridge goes away",
         .end = [](RunCenter &, BridgeFixture &fixture, QProcess &) { fixture.dropBridge(); },
         .endsRecordAtOnce = true,
         .keepsBridge = false,
         .failsInWords = false},
    };
    for (const RunEnding &ending : endings) {
        for (const BoardRunKind &kind : boardRunKinds()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + ending.name);
            BridgeFixture fixture;
            QPointer<QProcess> child = startWaitingRun(kind, fixture);
            ASSERT_TRUE(child);
            ending.end(runs, fixture, *child);
            if (ending.endsRecordAtOnce)
                EXPECT_EQ(runs.runOf(kind.kind), nullptr);
            else
                ASSERT_TRUE(waitFor([&] { return runs.runOf(kind.kind) == nullptr; }, 30s));
            if (ending.keepsBridge) {
                EXPECT_FALSE(kind.run(fixture.bridge()).isRunning()) << "the run object saw its end";
            } else if (child) {
                child->kill();
            }
            EXPECT_FALSE(runs.outreachProgress().isProcessing()) << "no progress says a run goes on";
            ASSERT_TRUE(waitFor([&] { return ended(child); }, 30s)) << "the child ends with the run";
            // The bridge reports the stopped child's end through the event queue.
            QCoreApplication::processEvents();
            const std::optional<RunOutcome> outcome = runs.takeOutcome(RunFlow::Outreach);
            if (ending.failsInWords) {
                ASSERT_TRUE(outcome.has_value());
                EXPECT_EQ(outcome->end, RunEnd::Failed);
                EXPECT_TRUE(outcome->message.startsWith(kind.crashWordsStartWith)) << outcome->message.toStdString();
            } else {
                EXPECT_FALSE(outcome.has_value()) << "nothing is kept";
            }
        }
    }
}

// One script drives the founder's LinkedIn account at a time: while a run of either kind goes on,
// a start of the other kind is refused with nothing started, and the run going on keeps its
// progress and its child.
TEST_F(BoardRunRecordTest, WhileOneOutreachRunGoesOnAnotherOfEitherKindIsRefused)
{
    const QList<BoardRunKind> kinds = boardRunKinds();
    for (const BoardRunKind &first : kinds) {
        const BoardRunKind &second = first.kind == RunKind::ColdOutreach ? kinds.at(1) : kinds.at(0);
        SCOPED_TRACE(std::string(first.name) + " going on, " + second.name + " started");
        BridgeFixture fixture;
        fixture.installScript(QStringLiteral("waiting_agent.py"), second.script);
        QPointer<QProcess> child = startWaitingRun(first, fixture);
        ASSERT_TRUE(child);

        EXPECT_FALSE(second.start(fixture.bridge(), runs));
        EXPECT_EQ(runs.runOf(second.kind), nullptr);
        EXPECT_FALSE(second.run(fixture.bridge()).isRunning());
        EXPECT_TRUE(runs.outreachProgress().isProcessing()) << "the refusal left the run going on its progress";
        EXPECT_EQ(runs.runIn(RunFlow::Outreach)->kind(), first.kind);
        EXPECT_EQ(child->state(), QProcess::Running);

        runs.runOf(first.kind)->requestStop();
        ASSERT_TRUE(waitFor([&] { return ended(child); }, 30s));
        QPointer<QProcess> next = startWaitingRun(second, fixture);
        EXPECT_TRUE(next) << "once the first has ended the account is free";
        runs.runOf(second.kind)->requestStop();
        ASSERT_TRUE(waitFor([&] { return ended(next); }, 30s));
        runs.takeOutcome(RunFlow::Outreach);
    }
}

// A Stop while the launch still waits (here for the session's credentials) ends the run at once,
// and the launch that comes through afterwards starts no script for it.
TEST_F(BoardRunRecordTest, AStopWhileTheLaunchWaitsEndsTheRunAndStartsNoChild)
{
    for (const BoardRunKind &kind : boardRunKinds()) {
        SCOPED_TRACE(kind.name);
        BridgeFixture fixture;
        fixture.installScript(QStringLiteral("waiting_agent.py"), kind.script);
        const AutomationCredentials given = fixture.credentials;
        HeldCredentials held([given]() -> QCoro::Task<AutomationCredentials> { co_return given; });
        fixture.bridge().setCredentialsProvider(held.provider());
        ASSERT_TRUE(kind.start(fixture.bridge(), runs));
        ASSERT_TRUE(waitFor([&] { return held.waiting() == 1; }, 120s)) << "the launch waits for its credentials";

        runs.runOf(kind.kind)->requestStop();
        EXPECT_EQ(runs.runOf(kind.kind), nullptr) << "the run ends at once";
        const std::optional<RunOutcome> outcome = runs.takeOutcome(RunFlow::Outreach);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->end, RunEnd::Stopped);
        EXPECT_EQ(outcome->message, BoardAutomationRun::stoppedMessage);
        EXPECT_FALSE(runs.outreachProgress().isProcessing());

        SystemLog::shared().clear();
        held.release();
        ASSERT_TRUE(waitFor([&] { return held.waiting() == 0; }));
        QCoreApplication::processEvents();
        const QList<LogEntry> lines = SystemLog::shared().entries();
        EXPECT_TRUE(std::none_of(lines.cbegin(), lines.cend(), [&](const LogEntry &line) {
            return line.message.startsWith(QStringLiteral("Running %1 with command").arg(kind.script));
        })) << "no script started for the stopped run";
        EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty());
        EXPECT_FALSE(runs.hasOutcome(RunFlow::Outreach)) << "the launch that came through says nothing more";
    }
}
