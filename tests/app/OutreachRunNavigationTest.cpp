// The outreach board's runs through the application's shell: a founder starts cold outreach
// (connection requests) or warm outreach (introduction research) on "My Investor CRM", looks at
// another screen, minimises and restores the window and comes back; the run went on, the board
// shows its progress and Stop again, Stop ends it as stopped, and a run that ended while the
// founder looked elsewhere shows how it ended on the next visit, once. Exactly one automation
// process runs. Each kind of board run is a row of the table below.
#include "HeldChildren.h"
#include "ResearchRunFixture.h"
#include "ShellNavigationFixture.h"

#include "features/outreach/InvestorOutreachView.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/outreach/OutreachModeTab.h"
#include "platform/ProcessRegistry.h"
#include "services/automation/ColdOutreachRun.h"
#include "services/automation/WarmIntroResearchRun.h"
#include "services/runs/RunCenter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QString boardRow = QStringLiteral("My Investor CRM");
const QString otherRow = QStringLiteral("Investor Database");

} // namespace

class OutreachRunNavigationTest : public ResearchRunFixture, protected ShellNavigationFixture
{
protected:
    // One kind of board run as the founder meets it on the board.
    struct BoardRunKind
    {
        const char *name;
        RunKind kind;
        QString tab;       // the mode tab that chooses it
        QString startText; // the action button's text before a run
        // The run's child now, if one runs.
        std::function<QProcess *(PythonBridgeService &)> child;
        // The board shows how a run that finished ended.
        std::function<bool(InvestorOutreachView &)> showsFinished;
    };

    static QList<BoardRunKind> boardRunKinds()
    {
        return {
            {"cold outreach", RunKind::ColdOutreach, QStringLiteral("coldOutreachTab"), QStringLiteral("Start Outreach"),
             [](PythonBridgeService &bridge) { return ColdOutreachRun::of(bridge).currentProcess(); },
             [](InvestorOutreachView &board) {
                 return outcomeShown(board).startsWith(QStringLiteral("Outreach finished: 3 connection requests sent"));
             }},
            // A finished research opens the summary of the mutual connections it found.
            {"warm outreach", RunKind::WarmOutreach, QStringLiteral("warmOutreachTab"), QStringLiteral("Find Mutual Contacts"),
             [](PythonBridgeService &bridge) { return WarmIntroResearchRun::of(bridge).currentProcess(); },
             [](InvestorOutreachView &board) { return board.viewModel()->showSummaryPopup(); }},
        };
    }

    void SetUp() override
    {
        ResearchRunFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Half the scripts' pace; a run's child is held still while the founder looks around.
        DelayScale::setFactor(0.5);
        showShell({.bridge = &bridge->bridge()});
        watchChildren([] { return ProcessRegistry::shared().runningProcesses(); });
    }

    void TearDown() override
    {
        // A run a failed test left going ends here, with nothing kept for the next test.
        RunCenter::shared().endSession();
        waitFor([] { return ProcessRegistry::shared().runningProcesses().isEmpty(); }, 30s);
        closeShell();
        ResearchRunFixture::TearDown();
    }

    // Researched investors marked for contact, known to the LinkedIn source folder.
    void addBoardInvestors(int count)
    {
        for (const QString &link : sourceLinks(count))
            addResearchedRow(link, {{QStringLiteral("name"), link.section(QLatin1Char('/'), -1)},
                                    {QStringLiteral("contact"), true},
                                    {QStringLiteral("archived"), false},
                                    {QStringLiteral("outreach_status"), QStringLiteral("not contacted")},
                                    {QStringLiteral("short_reason"), QStringLiteral("Invests in lab software at seed")},
                                    {QStringLiteral("linkedin_connection_request"), QStringLiteral("Hi, I'd love to connect.")}});
    }

    InvestorOutreachView *board() const { return shown<InvestorOutreachView>(); }

    static QAbstractButton *action(InvestorOutreachView &board)
    {
        return board.findChild<QAbstractButton *>(QStringLiteral("outreachActionButton"));
    }

    static QString outcomeShown(InvestorOutreachView &board)
    {
        auto *outcome = board.findChild<QLabel *>(QStringLiteral("outreachRunOutcome"));
        return outcome && outcome->isVisible() ? outcome->text() : QString();
    }

    // The board shows the run going: its progress and its Stop.
    bool showsRun()
    {
        InvestorOutreachView *shown = board();
        auto *progress = shown ? shown->findChild<QWidget *>(QStringLiteral("outreachProgressSection")) : nullptr;
        return progress && progress->isVisible() && action(*shown)->text() == u"Stop Processing";
    }

    // Investors for the board, the board opened and the founder's clicks on it: the mode's tab
    // and its start; returns once the run's child runs, with no child counted before it.
    void startOnBoard(const BoardRunKind &kind)
    {
        forgetChildren();
        addBoardInvestors(3);
        ASSERT_NO_FATAL_FAILURE(open(boardRow));
        InvestorOutreachView *shown = board();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(waitFor([&] { return !shown->viewModel()->isLoading() && action(*shown)->isVisible(); }, 30s));
        QTest::mouseClick(shown->findChild<QWidget *>(kind.tab), Qt::LeftButton);
        ASSERT_EQ(action(*shown)->text(), kind.startText);
        QTest::mouseClick(action(*shown), Qt::LeftButton);
        ASSERT_NE(RunCenter::shared().runOf(kind.kind), nullptr) << "the run opened its record";
        ASSERT_TRUE(waitFor([&] { return kind.child(bridge->bridge()) != nullptr; }, 60s));
    }
};

TEST_F(OutreachRunNavigationTest, ARunGoesOnWhileTheFounderLooksElsewhereAndItsEndWaitsForTheBoard)
{
    for (const BoardRunKind &kind : boardRunKinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_NO_FATAL_FAILURE(startOnBoard(kind));
        HeldChildren held({kind.child(bridge->bridge())});
        ASSERT_TRUE(held.isHeld());

        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(otherRow, boardRow));
        EXPECT_TRUE(waitFor([&] { return showsRun(); }, 30s)) << "the board shows the run again";
        EXPECT_TRUE(board()->findChild<OutreachModeTab *>(kind.tab)->isSelected()) << "under the tab of its kind";

        // It ends while the founder looks elsewhere: the end waits for the board.
        ASSERT_NO_FATAL_FAILURE(open(otherRow));
        held.release();
        ASSERT_TRUE(waitFor([&] { return RunCenter::shared().runOf(kind.kind) == nullptr; }, 120s));
        EXPECT_TRUE(RunCenter::shared().hasOutcome(RunFlow::Outreach));
        EXPECT_FALSE(RunCenter::shared().outreachProgress().isProcessing()) << "the run put its progress to rest";

        ASSERT_NO_FATAL_FAILURE(open(boardRow));
        EXPECT_TRUE(waitFor([&] { return kind.showsFinished(*board()); }, 30s)) << outcomeShown(*board()).toStdString();
        EXPECT_FALSE(showsRun());
        EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Outreach)) << "shown once, then gone";

        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(otherRow, boardRow));
        EXPECT_FALSE(kind.showsFinished(*board())) << "the next visit does not show it again";
        EXPECT_TRUE(waitFor([] { return ProcessRegistry::shared().runningProcesses().isEmpty(); }, 30s));
        EXPECT_EQ(children.size(), 1) << "exactly one automation process ran";
        EXPECT_EQ(mostAtOnce, 1);
    }
}

TEST_F(OutreachRunNavigationTest, StopOnTheBoardShownAgainEndsTheRunAsStopped)
{
    for (const BoardRunKind &kind : boardRunKinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_NO_FATAL_FAILURE(startOnBoard(kind));
        QPointer<QProcess> child = kind.child(bridge->bridge());
        HeldChildren held({child});
        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(otherRow, boardRow));
        ASSERT_TRUE(waitFor([&] { return showsRun(); }, 30s));

        held.release();
        QTest::mouseClick(action(*board()), Qt::LeftButton);
        EXPECT_EQ(RunCenter::shared().runOf(kind.kind), nullptr) << "Stop ends the run's record";
        EXPECT_TRUE(waitFor([&] { return outcomeShown(*board()) == u"Process stopped by user"; }));
        EXPECT_FALSE(showsRun());
        EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Outreach)) << "the board showed the end itself";
        EXPECT_TRUE(waitFor([&] { return !child || child->state() == QProcess::NotRunning; }, 30s)) << "Stop ends the child";
        EXPECT_FALSE(kind.showsFinished(*board()));
        EXPECT_EQ(children.size(), 1);
    }
}
