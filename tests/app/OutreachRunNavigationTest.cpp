// Outreach runs where two screens meet, through the application's shell over a run centre of the
// test's own: the board's cold outreach (connection requests) and warm outreach (introduction
// research) on "My Investor CRM", and the connection requests of the workflow's step three, which
// run as the board's cold outreach. The founder starts a run, looks at another screen and comes
// back, stops it from each screen that shows it, stops it while its launch still waits, or tries
// a second outreach run elsewhere; one script drives the LinkedIn account at a time. Each kind of
// run is a row of the table below; each test checks the run's record, the automation processes
// that ran and the words each screen shows, once.
#include "support/HeldChildren.h"
#include "ResearchRunFixture.h"
#include "ShellNavigationFixture.h"

#include "features/dashboard/DashboardView.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/outreach/InvestorOutreachView.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/outreach/OutreachModeTab.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "platform/ProcessRegistry.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "services/automation/BoardAutomationRun.h"
#include "services/automation/ColdOutreachRun.h"
#include "services/automation/WarmIntroResearchRun.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace outreach_navigation {

const QString boardRow = QStringLiteral("My Investor CRM");
const QString workflowRow = QStringLiteral("Auto-Wizard");
const QString otherRow = QStringLiteral("Investor Database");
const QString stopped = BoardAutomationRun::stoppedMessage;
const QString refusedOnStepThree =
    QStringLiteral("Outreach could not start: another outreach run is using your LinkedIn account. Stop it on My Investor CRM or wait until it ends.");

QCoro::Task<BackendResult<QueryResponse>> executeOutreachQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

} // namespace outreach_navigation

using namespace outreach_navigation;

class OutreachRunNavigationTest : public ResearchRunFixture, protected ShellNavigationFixture
{
protected:
    // A screen that shows outreach runs, as the founder reads and stops them there.
    struct RunScreen
    {
        const char *name;
        QString row; // its sidebar row
        // The run goes on there, with its Stop.
        std::function<bool(OutreachRunNavigationTest &)> showsRun;
        std::function<void(OutreachRunNavigationTest &)> clickStop;
        // What the screen says of how the last run ended; empty when it says nothing.
        std::function<QString(OutreachRunNavigationTest &)> words;
    };

    // One kind of outreach run as the founder starts it and meets it.
    struct OutreachKind
    {
        const char *name;
        RunKind kind;
        // The founder's clicks on the screen the run starts from (the first of `screens`), up to
        // the start; the start button itself is returned, for a test to click its own way.
        std::function<QAbstractButton *(OutreachRunNavigationTest &)> prepareStart;
        // The run's child now, if one runs.
        std::function<QProcess *(PythonBridgeService &)> child;
        // Every screen that shows the run and stops it, the one it starts from first.
        QList<RunScreen> screens;
        // The shown screen says that the run finished.
        std::function<bool(OutreachRunNavigationTest &)> showsFinished;
    };

    static RunScreen board()
    {
        return {"board", boardRow,
                [](OutreachRunNavigationTest &t) {
                    InvestorOutreachView *screen = t.shown<InvestorOutreachView>();
                    return screen && t.visible(screen, QStringLiteral("outreachProgressSection"))
                        && t.buttonText(screen, QStringLiteral("outreachActionButton")) == u"Stop Processing";
                },
                [](OutreachRunNavigationTest &t) { t.click(t.shown<InvestorOutreachView>(), QStringLiteral("outreachActionButton")); },
                [](OutreachRunNavigationTest &t) {
                    InvestorOutreachView *screen = t.shown<InvestorOutreachView>();
                    return screen && t.visible(screen, QStringLiteral("outreachRunOutcome")) ? t.labelText(screen, QStringLiteral("outreachRunOutcome"))
                                                                                            : QString();
                }};
    }

    static RunScreen stepThree()
    {
        return {"workflow step three", workflowRow,
                [](OutreachRunNavigationTest &t) {
                    return t.stepThreeShown() && t.buttonText(t.shell.get(), QStringLiteral("stepControl")) == u"Stop"
                        && t.visible(t.shell.get(), QStringLiteral("crmSending"));
                },
                [](OutreachRunNavigationTest &t) { t.click(t.shell.get(), QStringLiteral("stepControl")); },
                [](OutreachRunNavigationTest &t) {
                    return t.stepThreeShown() && t.visible(t.shell.get(), QStringLiteral("crmOutreachError"))
                               ? t.labelText(t.shell.get(), QStringLiteral("crmOutreachError"))
                               : QString();
                }};
    }

    static QList<OutreachKind> outreachKinds()
    {
        const auto boardFinished = [](const QString &startsWith) {
            return [startsWith](OutreachRunNavigationTest &t) { return t.shell->shownScreenName() == boardRow && board().words(t).startsWith(startsWith); };
        };
        return {
            // A finished research opens the summary of the mutual connections it found.
            {"board warm", RunKind::WarmOutreach,
             [](OutreachRunNavigationTest &t) { return t.prepareOnBoard(QStringLiteral("warmOutreachTab"), QStringLiteral("Find Mutual Contacts")); },
             [](PythonBridgeService &bridge) { return WarmIntroResearchRun::of(bridge).currentProcess(); }, {board()},
             [](OutreachRunNavigationTest &t) {
                 InvestorOutreachView *screen = t.shown<InvestorOutreachView>();
                 return screen && screen->viewModel()->showSummaryPopup();
             }},
            {"board cold", RunKind::ColdOutreach,
             [](OutreachRunNavigationTest &t) { return t.prepareOnBoard(QStringLiteral("coldOutreachTab"), QStringLiteral("Start Outreach")); },
             [](PythonBridgeService &bridge) { return ColdOutreachRun::of(bridge).currentProcess(); }, {board(), stepThree()},
             boardFinished(QStringLiteral("Outreach finished: 3 connection requests sent"))},
            // Finished requests take the founder from the workflow to the board, which says so.
            {"workflow cold", RunKind::ColdOutreach, [](OutreachRunNavigationTest &t) { return t.prepareOnStepThree(); },
             [](PythonBridgeService &bridge) { return ColdOutreachRun::of(bridge).currentProcess(); }, {stepThree(), board()},
             boardFinished(QStringLiteral("Outreach finished: 3 connection requests sent"))},
        };
    }

    void SetUp() override
    {
        ResearchRunFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Half the scripts' pace; a run's child is held still while the founder looks around.
        DelayScale::setFactor(0.5);
        // The founder left the workflow on its third step: it opens there.
        Defaults::standard().setInteger(UuidText::userKey(DashboardViewModel::storedStepKey, *UuidText::parse(founderId())), 2);
        showShell({.bridge = &bridge->bridge()});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
        watchChildren([] { return ProcessRegistry::shared().runningProcesses(); });
    }

    void TearDown() override
    {
        // A run a failed test left going ends here, with nothing kept for the next test.
        runs.endSession();
        waitFor([] { return ProcessRegistry::shared().runningProcesses().isEmpty(); }, 30s);
        closeShell();
        bridge->bridge().setCredentialsProvider(&AutomationCredentials::fromAuthService);
        AuthService::shared().setShowNewPasswordView(false);
        ResearchRunFixture::TearDown();
    }

    static QString founderId() { return AuthService::shared().currentUser()->id; }

    // Three researched investors marked for contact and waiting on the board's first column,
    // known to the LinkedIn source folder; the investors of an earlier row leave the board.
    void addBoardInvestors()
    {
        BackendQuery retire = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
        retire.update(QJsonObject{{QStringLiteral("archived"), true}}).eq(QStringLiteral("user_id"), founderId().toLower());
        ASSERT_TRUE(runTask(executeOutreachQuery(retire)).value().ok());
        for (const QString &link : sourceLinks(3))
            addResearchedRow(link, {{QStringLiteral("name"), link.section(QLatin1Char('/'), -1)},
                                    {QStringLiteral("headline"), QStringLiteral("Angel investor")},
                                    {QStringLiteral("contact"), true},
                                    {QStringLiteral("contacted"), QStringLiteral("ToBeContacted")},
                                    {QStringLiteral("archived"), false},
                                    {QStringLiteral("outreach_status"), QStringLiteral("not contacted")},
                                    {QStringLiteral("short_reason"), QStringLiteral("Invests in lab software at seed")},
                                    {QStringLiteral("linkedin_connection_request"), QStringLiteral("Hi, I'd love to connect.")}});
    }

    bool stepThreeShown() const
    {
        return shell->shownScreenName() == workflowRow && visible(shell.get(), QStringLiteral("crmOutreachView"));
    }

    // Step three shown, its start-up done.
    bool stepThreeSettled() const
    {
        const auto *workflow = shown<DashboardView>();
        return stepThreeShown() && workflow && workflow->viewModel()->isExecuting();
    }

    // The board opened under the mode's tab, its start offered.
    QAbstractButton *prepareOnBoard(const QString &tab, const QString &startText)
    {
        open(boardRow);
        auto *screen = shown<InvestorOutreachView>();
        if (!screen || !waitFor([&] { return !screen->viewModel()->isLoading() && visible(screen, QStringLiteral("outreachActionButton")); }, 30s))
            return nullptr;
        QTest::mouseClick(screen->findChild<QWidget *>(tab), Qt::LeftButton);
        auto *start = screen->findChild<QAbstractButton *>(QStringLiteral("outreachActionButton"));
        return start->text() == startText ? start : nullptr;
    }

    // Step three opened, every waiting investor reviewed and approved, its start offered.
    QAbstractButton *prepareOnStepThree()
    {
        open(workflowRow);
        // The review shows its first card by itself, or after "Contact Investors on LinkedIn".
        const QString contact = QStringLiteral("Contact Investors on LinkedIn");
        const auto contactOffered = [&] { return buttonText(shell.get(), QStringLiteral("stepControl")) == contact; };
        const auto cardShown = [&] {
            const QList<QLabel *> names = shell->findChildren<QLabel *>(QStringLiteral("reviewName"));
            return std::any_of(names.cbegin(), names.cend(), [](const QLabel *name) { return name->isVisible(); });
        };
        if (!waitFor([&] { return stepThreeShown() && (contactOffered() || cardShown()); }, 30s))
            return nullptr;
        if (contactOffered())
            click(shell.get(), QStringLiteral("stepControl"));
        for (int decided = 0; decided < 3; ++decided) {
            QAbstractButton *approve = nullptr;
            if (!waitFor([&] { return (approve = undecidedApprove()) != nullptr; }))
                return nullptr;
            QTest::mouseClick(approve, Qt::LeftButton);
        }
        if (!waitFor([&] { return buttonText(shell.get(), QStringLiteral("stepControl")) == u"Start Outreach"; }, 30s))
            return nullptr;
        return shell->findChild<QAbstractButton *>(QStringLiteral("stepControl"));
    }

    // The approve button of the card shown for an investor not decided yet; a decided card may
    // linger while it leaves.
    QAbstractButton *undecidedApprove()
    {
        for (QLabel *name : shell->findChildren<QLabel *>(QStringLiteral("reviewName"))) {
            if (!name->isVisible() || approvedNames.contains(name->text()))
                continue;
            QWidget *card = name->parentWidget();
            while (card && card->objectName() != u"investorReviewCard")
                card = card->parentWidget();
            auto *approve = card ? card->findChild<QAbstractButton *>(QStringLiteral("reviewApprove")) : nullptr;
            if (approve && approve->isVisible()) {
                approvedNames.append(name->text());
                return approve;
            }
        }
        return nullptr;
    }

    // Fresh investors for the kind, its screen opened and the founder's clicks up to its start,
    // with no child counted before it.
    QAbstractButton *prepare(const OutreachKind &kind)
    {
        forgetChildren();
        approvedNames.clear();
        addBoardInvestors();
        // The screen is shown afresh, with the new investors.
        open(otherRow);
        return kind.prepareStart(*this);
    }

    // The run started by the founder's click on its screen; returns once its child runs.
    void start(const OutreachKind &kind)
    {
        QAbstractButton *button = prepare(kind);
        ASSERT_NE(button, nullptr) << "the start is offered";
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return runs.runOf(kind.kind) != nullptr; }, 30s)) << "the run opened its record";
        ASSERT_TRUE(waitFor([&] { return kind.child(bridge->bridge()) != nullptr; }, 60s));
        // Seen by the sampler too, also when what the test does next ends the child at once.
        ASSERT_TRUE(waitFor([&] {
            QProcess *child = kind.child(bridge->bridge());
            return child && children.contains(child->processId());
        }));
    }

    // The screen shown again after the founder looked elsewhere.
    void showAgain(const RunScreen &screen)
    {
        if (shell->shownScreenName() == screen.row)
            ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(otherRow, screen.row));
        else
            ASSERT_NO_FATAL_FAILURE(open(screen.row));
    }

    // The founder closes the board's summary of a warm run's mutual connections, if it is open.
    void closeSummary()
    {
        auto *close = shell->findChild<QAbstractButton *>(QStringLiteral("warmIntroClose"));
        if (!close || !close->isVisible())
            return;
        QTest::mouseClick(close, Qt::LeftButton);
        InvestorOutreachView *screen = shown<InvestorOutreachView>();
        EXPECT_TRUE(waitFor([&] { return !screen || !screen->viewModel()->showSummaryPopup(); })) << "the summary closes";
    }

    // Ends the row: the board's summary of a warm run closes, the run's account is free again.
    void endRow()
    {
        closeSummary();
        EXPECT_TRUE(waitFor([this] { return runs.runs().isEmpty(); }, 120s)) << "no run is left going";
        EXPECT_TRUE(waitFor([] { return ProcessRegistry::shared().runningProcesses().isEmpty(); }, 30s));
    }

    // The founder's double click on the widget, as the window system delivers it.
    void doubleClick(QWidget *widget)
    {
        QTest::mouseDClick(shell->windowHandle(), Qt::LeftButton, {}, widget->mapTo(shell.get(), widget->rect().center()));
    }

    static bool ended(const QPointer<QProcess> &child) { return !child || child->state() == QProcess::NotRunning; }

    RunCenter &runs = RunCenter::shared();
    QStringList approvedNames;
};

TEST_F(OutreachRunNavigationTest, EveryScreenThatShowsTheRunStopsIt)
{
    for (const OutreachKind &kind : outreachKinds()) {
        for (const RunScreen &screen : kind.screens) {
            SCOPED_TRACE(std::string(kind.name) + ", stopped on " + screen.name);
            ASSERT_NO_FATAL_FAILURE(start(kind));
            QPointer<QProcess> child = kind.child(bridge->bridge());
            HeldChildren held({child});
            ASSERT_NO_FATAL_FAILURE(showAgain(screen));
            ASSERT_TRUE(waitFor([&] { return screen.showsRun(*this); }, 30s)) << "the screen shows the run with its Stop";

            held.release();
            ASSERT_NO_FATAL_FAILURE(screen.clickStop(*this));
            EXPECT_EQ(runs.runOf(kind.kind), nullptr) << "Stop ends the run's record";
            EXPECT_TRUE(waitFor([&] { return screen.words(*this) == stopped; })) << screen.words(*this).toStdString();
            EXPECT_FALSE(screen.showsRun(*this));
            EXPECT_TRUE(waitFor([&] { return ended(child); }, 30s)) << "Stop ends the child";

            // Every other screen of the run shows it stopped, and the board says so once.
            for (const RunScreen &other : kind.screens) {
                if (other.row == screen.row)
                    continue;
                ASSERT_NO_FATAL_FAILURE(open(other.row));
                if (other.row == workflowRow) {
                    ASSERT_TRUE(waitFor([&] { return stepThreeSettled(); }, 30s));
                }
                EXPECT_FALSE(other.showsRun(*this)) << other.name;
                if (other.row == boardRow) {
                    EXPECT_TRUE(waitFor([&] { return other.words(*this) == stopped; })) << other.words(*this).toStdString();
                    ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(otherRow, boardRow));
                    EXPECT_TRUE(other.words(*this).isEmpty()) << "said once";
                }
            }
            ASSERT_NO_FATAL_FAILURE(endRow());
            EXPECT_EQ(children.size(), 1) << "exactly one automation process ran";
            EXPECT_EQ(mostAtOnce, 1);
        }
    }
}

TEST_F(OutreachRunNavigationTest, ARunShownAgainMidRunEndsThereInWords)
{
    for (const OutreachKind &kind : outreachKinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_NO_FATAL_FAILURE(start(kind));
        HeldChildren held({kind.child(bridge->bridge())});
        ASSERT_TRUE(held.isHeld());
        const RunScreen &home = kind.screens.first();

        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(otherRow, home.row));
        EXPECT_TRUE(waitFor([&] { return home.showsRun(*this); }, 30s)) << "the screen shows the run again";
        if (home.row == boardRow) {
            const QString tab = kind.kind == RunKind::WarmOutreach ? QStringLiteral("warmOutreachTab") : QStringLiteral("coldOutreachTab");
            EXPECT_TRUE(shown<InvestorOutreachView>()->findChild<OutreachModeTab *>(tab)->isSelected()) << "under the tab of its kind";
        }

        held.release();
        ASSERT_TRUE(waitFor([&] { return runs.runOf(kind.kind) == nullptr; }, 120s));
        EXPECT_TRUE(waitFor([&] { return kind.showsFinished(*this); }, 30s)) << board().words(*this).toStdString();
        EXPECT_FALSE(runs.hasOutcome(RunFlow::Outreach)) << "the board showed the end itself";
        EXPECT_FALSE(home.showsRun(*this));
        ASSERT_NO_FATAL_FAILURE(endRow());
        EXPECT_EQ(children.size(), 1);
        EXPECT_EQ(mostAtOnce, 1);
    }
}

TEST_F(OutreachRunNavigationTest, ARunThatEndsWhileTheFounderIsElsewhereSaysSoOnceOnTheBoard)
{
    for (const OutreachKind &kind : outreachKinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_NO_FATAL_FAILURE(start(kind));
        HeldChildren held({kind.child(bridge->bridge())});
        ASSERT_NO_FATAL_FAILURE(open(otherRow));
        held.release();
        ASSERT_TRUE(waitFor([&] { return runs.runOf(kind.kind) == nullptr; }, 120s));
        EXPECT_TRUE(runs.hasOutcome(RunFlow::Outreach)) << "the end waits for the board";
        EXPECT_FALSE(runs.outreachProgress().isProcessing()) << "the run put its progress to rest";

        // The workflow it came from shows no run going on; its end is the board's to say.
        if (kind.screens.first().row == workflowRow) {
            ASSERT_NO_FATAL_FAILURE(open(workflowRow));
            ASSERT_TRUE(waitFor([&] { return stepThreeSettled(); }, 30s));
            EXPECT_FALSE(stepThree().showsRun(*this));
            EXPECT_TRUE(stepThree().words(*this).isEmpty());
            EXPECT_TRUE(runs.hasOutcome(RunFlow::Outreach));
        }
        ASSERT_NO_FATAL_FAILURE(open(boardRow));
        EXPECT_TRUE(waitFor([&] { return kind.showsFinished(*this); }, 30s)) << board().words(*this).toStdString();
        EXPECT_FALSE(board().showsRun(*this));
        EXPECT_FALSE(runs.hasOutcome(RunFlow::Outreach)) << "shown once, then gone";
        ASSERT_NO_FATAL_FAILURE(closeSummary());
        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(otherRow, boardRow));
        EXPECT_FALSE(kind.showsFinished(*this)) << "the next visit does not show it again";
        ASSERT_NO_FATAL_FAILURE(endRow());
        EXPECT_EQ(children.size(), 1);
        EXPECT_EQ(mostAtOnce, 1);
    }
}

// The session's credentials come late (a slow renewal): the founder stops the run while its
// launch waits for them. The run ends at once in words, and no script starts for it afterwards.
TEST_F(OutreachRunNavigationTest, AStopWhileTheLaunchWaitsEndsTheRunAndNoScriptStarts)
{
    for (const OutreachKind &kind : outreachKinds()) {
        SCOPED_TRACE(kind.name);
        automation_test::HeldCredentials held(&AutomationCredentials::fromAuthService);
        bridge->bridge().setCredentialsProvider(held.provider());
        QAbstractButton *button = prepare(kind);
        ASSERT_NE(button, nullptr);
        SystemLog::shared().clear();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return held.waiting() == 1; }, 60s)) << "the launch waits for the credentials";
        const RunScreen &home = kind.screens.first();
        ASSERT_TRUE(waitFor([&] { return home.showsRun(*this); }, 30s));

        ASSERT_NO_FATAL_FAILURE(home.clickStop(*this));
        EXPECT_EQ(runs.runOf(kind.kind), nullptr);
        EXPECT_TRUE(waitFor([&] { return home.words(*this) == stopped; })) << home.words(*this).toStdString();

        held.release();
        ASSERT_TRUE(waitFor([&] { return held.waiting() == 0; }));
        QCoreApplication::processEvents();
        const QList<LogEntry> lines = SystemLog::shared().entries();
        EXPECT_TRUE(std::none_of(lines.cbegin(), lines.cend(), [](const LogEntry &line) { return line.message.startsWith(u"Running ") && line.message.contains(u" with command"); }))
            << "a script started for the stopped run";
        EXPECT_EQ(home.words(*this), stopped) << "the late launch says nothing more";
        EXPECT_FALSE(home.showsRun(*this));
        bridge->bridge().setCredentialsProvider(&AutomationCredentials::fromAuthService);
        ASSERT_NO_FATAL_FAILURE(endRow());
        EXPECT_TRUE(children.isEmpty()) << "no automation process ran";
    }
}

// One script drives the founder's LinkedIn account at a time: a second outreach run is refused
// in words where the founder asked for it, and the run going on keeps its progress and its Stop.
TEST_F(OutreachRunNavigationTest, ASecondOutreachRunIsRefusedWhereItWasAskedFor)
{
    const QList<OutreachKind> kinds = outreachKinds();
    const OutreachKind &boardWarm = kinds.at(0);
    const OutreachKind &workflowCold = kinds.at(2);

    // Warm research on the board, then connection requests on step three.
    ASSERT_NO_FATAL_FAILURE(start(boardWarm));
    HeldChildren heldWarm({boardWarm.child(bridge->bridge())});
    ASSERT_NO_FATAL_FAILURE(open(workflowRow));
    approvedNames.clear();
    QAbstractButton *startOutreach = prepareOnStepThree();
    ASSERT_NE(startOutreach, nullptr);
    QTest::mouseClick(startOutreach, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return stepThree().words(*this) == refusedOnStepThree; }, 30s)) << stepThree().words(*this).toStdString();
    EXPECT_EQ(buttonText(shell.get(), QStringLiteral("stepControl")), QStringLiteral("Start Outreach"));
    EXPECT_EQ(runs.runOf(RunKind::ColdOutreach), nullptr);
    ASSERT_NE(runs.runOf(RunKind::WarmOutreach), nullptr);
    EXPECT_TRUE(runs.outreachProgress().isProcessing()) << "the refusal left the warm run's progress going";
    ASSERT_NO_FATAL_FAILURE(open(boardRow));
    EXPECT_TRUE(waitFor([&] { return board().showsRun(*this); }, 30s)) << "the board still shows the warm run and its Stop";
    EXPECT_EQ(children.size(), 1);
    heldWarm.release();
    ASSERT_NO_FATAL_FAILURE(board().clickStop(*this));
    ASSERT_NO_FATAL_FAILURE(endRow());

    // Connection requests from step three, then the board's warm research.
    ASSERT_NO_FATAL_FAILURE(start(workflowCold));
    HeldChildren heldCold({workflowCold.child(bridge->bridge())});
    ASSERT_NO_FATAL_FAILURE(open(boardRow));
    ASSERT_TRUE(waitFor([&] { return board().showsRun(*this); }, 30s));
    QTest::mouseClick(shown<InvestorOutreachView>()->findChild<QWidget *>(QStringLiteral("warmOutreachTab")), Qt::LeftButton);
    EXPECT_EQ(buttonText(shown<InvestorOutreachView>(), QStringLiteral("outreachActionButton")), QStringLiteral("Stop Processing"))
        << "no warm start is offered while the requests go on";
    EXPECT_EQ(runs.runOf(RunKind::WarmOutreach), nullptr);
    heldCold.release();
    EXPECT_TRUE(waitFor([&] { return workflowCold.showsFinished(*this); }, 120s)) << board().words(*this).toStdString();
    ASSERT_NO_FATAL_FAILURE(endRow());
    EXPECT_EQ(children.size(), 1);
    EXPECT_EQ(mostAtOnce, 1);
}

// Signing out from the sidebar ends the runs of the centre the shell works with (here the
// test's own): the record and the child go, and nothing of how the run went is kept.
TEST_F(OutreachRunNavigationTest, ASignOutEndsTheRunsOfTheShellsRunCentre)
{
    const OutreachKind boardCold = outreachKinds().at(1);
    ASSERT_NO_FATAL_FAILURE(start(boardCold));
    QPointer<QProcess> child = boardCold.child(bridge->bridge());
    HeldChildren held({child});

    click(shell.get(), QStringLiteral("signOutButton"));
    auto *alert = shell->findChild<QMessageBox *>(QStringLiteral("signOutAlert"));
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(alert->findChild<QAbstractButton *>(QStringLiteral("signOutConfirmButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return !AuthService::shared().isAuthenticated(); }, 30s));
    held.release();

    EXPECT_TRUE(waitFor([&] { return runs.runs().isEmpty(); }, 30s)) << "the run's record ended";
    EXPECT_TRUE(waitFor([&] { return ended(child); }, 30s)) << "its child ended";
    QCoreApplication::processEvents();
    EXPECT_FALSE(runs.hasOutcome(RunFlow::Outreach)) << "nothing is kept for the next account";
    EXPECT_TRUE(board().words(*this).isEmpty()) << board().words(*this).toStdString();
    EXPECT_TRUE(RunCenter::shared().runs().isEmpty());
    EXPECT_EQ(children.size(), 1);
}

// A password-recovery link for another account, opened while a run goes on, ends the session's
// runs as a sign-out does: nothing of the old account's run is kept or said for the new one.
TEST_F(OutreachRunNavigationTest, ARecoveryLinkForAnotherAccountEndsTheRunsAsASignOutDoes)
{
    const OutreachKind boardCold = outreachKinds().at(1);
    ASSERT_NO_FATAL_FAILURE(start(boardCold));
    QPointer<QProcess> child = boardCold.child(bridge->bridge());
    HeldChildren held({child});

    QTemporaryDir sessionFolder;
    ASSERT_TRUE(sessionFolder.isValid());
    BackendClient other(AuthService::shared().supabase()->baseUrl(), AuthService::shared().supabaseAnonKey());
    other.setSessionFilePath(sessionFolder.filePath(QStringLiteral("other-session.json")));
    const QString otherEmail = QStringLiteral("other-%1@example.com").arg(UuidText::random().toString(QUuid::Id128).left(12));
    ASSERT_TRUE(runTask(other.signUp(otherEmail, QStringLiteral("a long passphrase")))->ok());
    const Session recovery = *other.storedSession();
    AuthService::shared().handleIncomingURL(QStringLiteral("dorizozo://reset-password#type=recovery&access_token=%1&refresh_token=%2")
                                                .arg(recovery.accessToken, recovery.refreshToken));
    ASSERT_TRUE(waitFor([] { return AuthService::shared().showNewPasswordView(); }, 30s));
    EXPECT_EQ(AuthService::shared().currentUser()->email, otherEmail);
    held.release();

    EXPECT_TRUE(waitFor([&] { return runs.runs().isEmpty(); }, 30s)) << "the old account's run ended";
    EXPECT_TRUE(waitFor([&] { return ended(child); }, 30s));
    QCoreApplication::processEvents();
    EXPECT_FALSE(runs.hasOutcome(RunFlow::Outreach)) << "the old account's outcome waits for nobody";
    EXPECT_TRUE(board().words(*this).isEmpty()) << board().words(*this).toStdString();
    EXPECT_FALSE(board().showsRun(*this));
    EXPECT_EQ(children.size(), 1);
}

// The founder double-clicks "Start Outreach": the second click does not stop what the first
// started; the requests go out and the board says so.
TEST_F(OutreachRunNavigationTest, ADoubleClickOnStartOutreachSendsAndKeepsRunning)
{
    const QList<OutreachKind> kinds = outreachKinds();
    for (const OutreachKind &kind : {kinds.at(1), kinds.at(2)}) {
        SCOPED_TRACE(kind.name);
        QAbstractButton *button = prepare(kind);
        ASSERT_NE(button, nullptr);
        doubleClick(button);
        ASSERT_TRUE(waitFor([&] { return runs.runOf(kind.kind) != nullptr; }, 30s)) << "the run started";
        EXPECT_TRUE(waitFor([&] { return kind.showsFinished(*this); }, 120s)) << board().words(*this).toStdString();
        ASSERT_NO_FATAL_FAILURE(endRow());
        EXPECT_EQ(children.size(), 1);
    }
}
