// Runs and navigation through the application's shell: a founder starts a run on its screen,
// looks at another screen, minimises and restores the window and comes back; the run went on,
// its screen shows it again with its Stop, a start elsewhere meanwhile is refused in words, and
// the run ends as it should (finished, or "Stopped") with exactly one automation process. Each
// kind of run is a row of the table below: a new kind adds a row.
#include "HeldChildren.h"
#include "ResearchRunFixture.h"
#include "ShellNavigationFixture.h"

#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVUploadView.h"
#include "features/shortlist/InvestorTableHeaderRow.h"
#include "features/shortlist/InvestorTableList.h"
#include "features/shortlist/InvestorTableView.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"
#include "ui/NoticeStrip.h"
#include "ui/OverlayHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace std::chrono_literals;

namespace run_navigation {

QCoro::Task<bool> pythonFound()
{
    co_return true;
}

} // namespace run_navigation

using namespace run_navigation;

class RunNavigationTest : public ResearchRunFixture, protected ShellNavigationFixture
{
protected:
    // One kind of run as the founder meets it on the screen that starts and shows it.
    struct RunRow
    {
        const char *name;
        ::RunKind record; // the kind of the run's record in the run centre
        QString screen; // the sidebar row of that screen
        // The founder's clicks that start a run of these links on the shown screen.
        std::function<void(RunNavigationTest &, const QStringList &)> start;
        // The shown screen shows the run going, with a Stop to end it.
        std::function<bool(RunNavigationTest &)> showsRun;
        std::function<void(RunNavigationTest &)> clickStop;
        // What the shown screen says once the run was stopped, and once it finished.
        std::function<bool(RunNavigationTest &)> showsStopped;
        std::function<bool(RunNavigationTest &)> showsFinished;
        // A founder's try to start a run of these links while another run goes on: true when
        // the screen offers no start (its start button is busy with the run under way) or
        // refuses it in words.
        std::function<bool(RunNavigationTest &, const QStringList &)> refusesStart;
    };

    void SetUp() override
    {
        ResearchRunFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Half the script's pace; a run's child is held still while the founder looks around.
        DelayScale::setFactor(0.5);
        writeFounderRow(founderColumns(10, 50));
        // The session's runs launch through the test's bridge, also a run that outlives the shell.
        showShell({.bridge = &bridge->bridge()});
        watchChildren(&CSVUploadViewModel::runningResearchChildren);
    }

    void TearDown() override
    {
        closeShell();
        ResearchRunFixture::TearDown();
    }

    // The founder's answers that a research start asks for, and the research limits.
    static QJsonObject founderColumns(int batchSize, int dailyLimit)
    {
        return {{QStringLiteral("business_details"), QStringLiteral("Quill Labs sells lab notebooks")},
                {QStringLiteral("product_description"), QStringLiteral("A notebook that files itself")},
                {QStringLiteral("achievements"), QStringLiteral("120 paying labs")},
                {QStringLiteral("billboard"), QStringLiteral("Seed round of 1.5 M")},
                {QStringLiteral("batch_size"), QString::number(batchSize)},
                {QStringLiteral("daily_limit"), QString::number(dailyLimit)}};
    }

    static QList<RunRow> runKinds()
    {
        return {
            {"long list",
             ::RunKind::LongListResearch,
             QStringLiteral("My Investor Longlist"),
             [](RunNavigationTest &t, const QStringList &links) {
                 t.queue(links);
                 CSVUploadView *screen = t.shown<CSVUploadView>();
                 ASSERT_NE(screen, nullptr);
                 screen->controller()->setPythonCheck(pythonFound);
                 ASSERT_TRUE(waitFor([&] { return t.visible(screen, QStringLiteral("runResearchAgentButton")); }));
                 t.click(screen, QStringLiteral("runResearchAgentButton"));
             },
             [](RunNavigationTest &t) {
                 CSVUploadView *screen = t.shown<CSVUploadView>();
                 return screen && t.visible(screen, QStringLiteral("processingStopButton"))
                     && t.buttonText(screen, QStringLiteral("runResearchAgentButton")) == u"Running...";
             },
             [](RunNavigationTest &t) { t.click(t.shown<CSVUploadView>(), QStringLiteral("processingStopButton")); },
             [](RunNavigationTest &t) {
                 CSVUploadView *screen = t.shown<CSVUploadView>();
                 return screen && !t.visible(screen, QStringLiteral("processingStopButton"))
                     && t.buttonText(screen, QStringLiteral("runResearchAgentButton")) == u"Run Research Agent"
                     && RunCenter::shared().researchProgress().currentPhase() == u"Stopped";
             },
             // A finished long list takes the founder to the shortlist when it ends while shown,
             // and shows itself idle when it ended while the founder looked elsewhere.
             [](RunNavigationTest &t) {
                 if (t.shell->shownScreenName() == CSVUploadController::shortlistName)
                     return true;
                 CSVUploadView *screen = t.shown<CSVUploadView>();
                 return screen && !t.visible(screen, QStringLiteral("processingStopButton"))
                     && t.buttonText(screen, QStringLiteral("runResearchAgentButton")) == u"Run Research Agent"
                     && RunCenter::shared().researchProgress().currentPhase() != u"Stopped";
             },
             [](RunNavigationTest &t, const QStringList &links) {
                 t.queue(links);
                 QPointer<CSVUploadView> screen = t.shown<CSVUploadView>();
                 if (!screen || !waitFor([&] { return screen && t.visible(screen, QStringLiteral("runResearchAgentButton")); }) || !screen)
                     return false;
                 auto *run = screen->findChild<QAbstractButton *>(QStringLiteral("runResearchAgentButton"));
                 if (!run->isEnabled())
                     return run->text() == u"Running...";
                 screen->controller()->setPythonCheck(pythonFound);
                 QTest::mouseClick(run, Qt::LeftButton);
                 QPointer<NoticeStrip> strip = screen ? screen->findChild<NoticeStrip *>(QStringLiteral("csvErrorAlert")) : nullptr;
                 return waitFor([&] { return strip && strip->isVisible() && strip->message() == CSVUploadViewModel::refusalWhileAnotherRuns(); }, 60s);
             }},
            shortlistKind("shortlist queue", ::RunKind::ShortlistResearch, &RunNavigationTest::startShortlistQueue,
                          [](RunNavigationTest &t, const QStringList &links) {
                              startShortlistQueue(t, links);
                              QPointer<InvestorTableView> screen = t.shown<InvestorTableView>();
                              // The start first asks the backend what is already researched: a slow
                              // machine takes its time, and the held run cannot end meanwhile.
                              return waitFor([&] { return screen && screen->processingQueue()->statusMessage() == CSVUploadViewModel::refusalWhileAnotherRuns(); },
                                             60s);
                          }),
            // A rerun is a run of the shortlist's pipeline: it shows, stops and ends as a batch does.
            shortlistKind("shortlist rerun", ::RunKind::ShortlistRerun, &RunNavigationTest::startShortlistRerun,
                          // While another run goes on the rerun is not offered.
                          [](RunNavigationTest &t, const QStringList &links) {
                              QAction *rerun = tickResearchedRows(t, links);
                              return rerun && !rerun->isEnabled();
                          }),
        };
    }

    // A run of the shortlist's pipeline: the shortlist shows it with its Stop, says "Stopped" once
    // stopped, and shows itself idle once it ended.
    static RunRow shortlistKind(const char *name, ::RunKind record, std::function<void(RunNavigationTest &, const QStringList &)> start,
                                 std::function<bool(RunNavigationTest &, const QStringList &)> refusesStart)
    {
        return {name,
                record,
                QStringLiteral("My Investor Shortlist"),
                std::move(start),
                [](RunNavigationTest &t) {
                    InvestorTableView *screen = t.shown<InvestorTableView>();
                    return screen && t.visible(screen, QStringLiteral("stopButton")) && screen->processingQueue()->isProcessing();
                },
                [](RunNavigationTest &t) { t.click(t.shown<InvestorTableView>(), QStringLiteral("stopButton")); },
                [](RunNavigationTest &t) {
                    InvestorTableView *screen = t.shown<InvestorTableView>();
                    return screen && screen->processingQueue()->statusMessage() == u"Stopped" && !t.visible(screen, QStringLiteral("stopButton"));
                },
                [](RunNavigationTest &t) {
                    InvestorTableView *screen = t.shown<InvestorTableView>();
                    return screen && !screen->processingQueue()->isProcessing() && !t.visible(screen, QStringLiteral("stopButton"))
                        && screen->processingQueue()->statusMessage() != u"Stopped";
                },
                std::move(refusesStart)};
    }

    // The shortlist's selection menu action that starts with text, freshly built as its button
    // opens it; none when the menu has no such action.
    static QAction *selectionAction(InvestorTableView *screen, const QString &text)
    {
        InvestorTableHeaderRow *header = screen->table()->headerRow();
        header->rebuildSelectionMenu();
        for (QAction *action : header->selectionMenu()->actions())
            if (action->text().startsWith(text))
                return action;
        return nullptr;
    }

    // The links researched once, shown on the shortlist, then all ticked and researched again.
    static void startShortlistRerun(RunNavigationTest &t, const QStringList &links)
    {
        QAction *rerun = nullptr;
        ASSERT_NO_FATAL_FAILURE(rerun = tickResearchedRows(t, links));
        ASSERT_TRUE(rerun->isEnabled());
        rerun->trigger();
    }

    // The links researched once and shown on the shortlist, all ticked: the selection menu's rerun.
    static QAction *tickResearchedRows(RunNavigationTest &t, const QStringList &links)
    {
        for (const QString &link : links)
            t.addResearchedRow(link, {{QStringLiteral("name"), link.section(QLatin1Char('/'), -1)},
                                      {QStringLiteral("reason"), QStringLiteral("Researched before")},
                                      {QStringLiteral("headline"), QStringLiteral("Angel investor")},
                                      {QStringLiteral("location"), QStringLiteral("Lisbon, Portugal")},
                                      {QStringLiteral("contact"), true}});
        InvestorTableView *screen = t.shown<InvestorTableView>();
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        NotificationCenter::shared().post(QStringLiteral("investorDataChanged"));
        EXPECT_TRUE(waitFor([&] { return screen->filteredInvestors().size() >= links.size(); }, 30s));
        if (QAction *selectAll = selectionAction(screen, QStringLiteral("Select All")))
            selectAll->trigger();
        QAction *rerun = selectionAction(screen, QStringLiteral("Rerun Investor Research"));
        EXPECT_NE(rerun, nullptr);
        return rerun;
    }

    // Queues the links on the shortlist and starts its research.
    static void startShortlistQueue(RunNavigationTest &t, const QStringList &links)
    {
        t.queue(links);
        InvestorTableView *screen = t.shown<InvestorTableView>();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitFor([&] { return t.visible(screen, QStringLiteral("researchQueuedButton")); }));
        t.click(screen, QStringLiteral("researchQueuedButton"));
    }

    // Starts a run of the kind on its screen with `count` links, with no child counted before it;
    // returns once it has researched a profile and its child rests before the next one.
    void startUntilAProfileIsDone(const RunRow &kind, int count)
    {
        forgetChildren();
        ASSERT_NO_FATAL_FAILURE(open(kind.screen));
        ASSERT_NO_FATAL_FAILURE(kind.start(*this, sourceLinks(count)));
        ASSERT_TRUE(waitFor([] { return !CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));
        ASSERT_TRUE(waitForProfileDone());
    }

    // The run has researched a profile and its child rests before the next one.
    static bool waitForProfileDone()
    {
        return waitFor([] { return RunCenter::shared().researchProgress().currentIndex() >= 1; }, 60s);
    }
};

TEST_F(RunNavigationTest, ARunGoesOnWhileTheFounderLooksElsewhereAndEndsOnItsScreen)
{
    const QList<RunRow> kinds = runKinds();
    for (const RunRow &kind : kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_NO_FATAL_FAILURE(startUntilAProfileIsDone(kind, 8));
        HeldChildren held(CSVUploadViewModel::runningResearchChildren());

        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(QStringLiteral("Investor Database"), kind.screen));
        EXPECT_TRUE(waitFor([&] { return kind.showsRun(*this); }, 60s)) << "the screen shows the run again";
        const RunRecord *record = RunCenter::shared().runIn(flowOf(kind.record));
        ASSERT_NE(record, nullptr) << "the run has its record in the run centre";
        EXPECT_EQ(record->kind(), kind.record);
        EXPECT_EQ(record, RunCenter::shared().runs().first()) << "and it is the session's only run";
        EXPECT_EQ(RunCenter::shared().runs().size(), 1);

        // Another research start meanwhile is refused, in words, on the screen it came from.
        for (const RunRow &other : kinds) {
            if (other.screen == kind.screen)
                continue;
            ASSERT_NO_FATAL_FAILURE(open(other.screen));
            const QStringList refused = sourceLinks(1);
            EXPECT_TRUE(other.refusesStart(*this, refused)) << "refused on " << other.name;
            ResearchQueueStore::shared().remove(refused.first());
            ASSERT_NO_FATAL_FAILURE(open(kind.screen));
        }

        held.release();
        ASSERT_TRUE(waitForRunToSettle(120s));
        EXPECT_TRUE(waitFor([&] { return kind.showsFinished(*this); }, 60s));
        EXPECT_TRUE(RunCenter::shared().runs().isEmpty()) << "the ended run left no record";
        EXPECT_EQ(children.size(), 1) << "exactly one automation process ran";
        EXPECT_EQ(mostAtOnce, 1);
        ResearchQueueStore::shared().clear();
    }
}

TEST_F(RunNavigationTest, StopOnTheScreenShownAgainEndsTheRunAsStopped)
{
    for (const RunRow &kind : runKinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_NO_FATAL_FAILURE(startUntilAProfileIsDone(kind, 6));
        HeldChildren held(CSVUploadViewModel::runningResearchChildren());
        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(QStringLiteral("Investor Database"), kind.screen));
        ASSERT_TRUE(waitFor([&] { return kind.showsRun(*this); }, 60s));

        held.release();
        ASSERT_NO_FATAL_FAILURE(kind.clickStop(*this));
        ASSERT_TRUE(waitForRunToSettle(30s));
        EXPECT_TRUE(waitFor([&] { return kind.showsStopped(*this); }, 60s)) << "the run ends as stopped, not as an error";
        EXPECT_EQ(children.size(), 1);
        ResearchQueueStore::shared().clear();
    }
}

// "Force Stop" in the queue popup ends the batch as stopped and keeps the queue: the links not
// yet researched wait for the next start ("Clear Queue & Stop" is the one that empties it).
TEST_F(RunNavigationTest, ForceStopInTheQueuePopupStopsTheBatchAndKeepsTheQueue)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(6)));
    ASSERT_TRUE(waitFor([] { return !CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));
    auto *screen = shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    const qsizetype queued = ResearchQueueStore::shared().entries().size();
    ASSERT_GT(queued, 0);

    click(screen, QStringLiteral("queueStatusButton"));
    ASSERT_TRUE(waitFor([&] { return screen->processingQueuePopup() && screen->processingQueuePopup()->isPresented(); }));
    click(screen->processingQueuePopup(), QStringLiteral("forceStopButton"));
    ASSERT_TRUE(waitForRunToSettle(30s));
    EXPECT_TRUE(waitFor([&] { return screen->processingQueue()->statusMessage() == u"Stopped"; }))
        << screen->processingQueue()->statusMessage().toStdString();
    EXPECT_TRUE(CSVUploadViewModel::runningResearchChildren().isEmpty());
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
    EXPECT_FALSE(ResearchQueueStore::shared().entries().isEmpty()) << "the queue is kept for the next start";
    ResearchQueueStore::shared().clear();
}

TEST_F(RunNavigationTest, AShortlistBatchThatCannotStartSaysWhyOnTheShortlist)
{
    ASSERT_TRUE(QFile::remove(bridge->bridge().scriptsFolder() + QStringLiteral("/linkedin_automation.py")));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(2)));
    ASSERT_TRUE(waitForRunToSettle());

    const QString why = QStringLiteral("Research failed: Could not find automation script");
    auto *screen = shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen->processingQueue()->isProcessing(); }));
    auto *notice = screen->findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(waitFor([&] { return notice->isVisible() && notice->message() == why; })) << notice->message().toStdString();
    click(screen, QStringLiteral("queueStatusButton"));
    ASSERT_TRUE(waitFor([&] { return screen->processingQueuePopup() && screen->processingQueuePopup()->isPresented(); }));
    auto *status = screen->processingQueuePopup()->findChild<QLabel *>(QStringLiteral("queueStatusLine"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), why) << "the queue's status line says it too, not \"Research agents running\"";
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
}

TEST_F(RunNavigationTest, TheDayLimitHaltsAShortlistBatchWithItsPopupAndContinueAnywayGoesOnWithTheSameRun)
{
    // The 300 s cooldown after "Continue Anyway" lasts 3 s here.
    DelayScale::setFactor(0.01);
    writeFounderRow({{QStringLiteral("daily_limit"), QStringLiteral("1")}});
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(2)));

    auto *screen = shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    OverlayHost *popup = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            popup = screen->findChild<OverlayHost *>(QStringLiteral("dailyLimitWarningPopup"));
            return popup && popup->isPresented();
        },
        60s));
    EXPECT_EQ(researchedToday(), 1);
    EXPECT_FALSE(RunCenter::shared().isResearchHeld()) << "the run waits for the founder's choice";
    EXPECT_EQ(screen->findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"))->message(), QStringLiteral("Today's research limit is reached"));

    click(popup, QStringLiteral("continueAnywayButton"));
    EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the paused run holds the flag through its cooldown";
    EXPECT_TRUE(screen->processingQueue()->isProcessing());
    ASSERT_TRUE(waitFor([&] { return researchedToday() == 2; }, 60s));
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_EQ(children.size(), 2) << "one child for each batch of the same run";
}

// A run that ends early while the founder looks elsewhere leaves how it ended for its own
// screen: the long list halted by the day's limit opens its daily-limit popup, a shortlist batch
// that could not start says why.
TEST_F(RunNavigationTest, AnEarlyEndWhileAwayIsShownWhenTheFounderComesBack)
{
    struct AwayCase
    {
        const char *name;
        QString screen;
        RunFlow flow;
        std::function<void()> prepare;
        std::function<bool()> showsEnd;
    };
    const QString script = bridge->bridge().scriptsFolder() + QStringLiteral("/linkedin_automation.py");
    const QList<AwayCase> cases = {
        {"long list halted by the day's limit", QStringLiteral("My Investor Longlist"), RunFlow::LongList,
         [this] { writeFounderRow(founderColumns(10, 1)); },
         [this] {
             CSVUploadView *screen = shown<CSVUploadView>();
             auto *popup = screen ? screen->findChild<OverlayHost *>(QStringLiteral("dailyLimitWarningPopup")) : nullptr;
             return popup && popup->isPresented();
         }},
        {"shortlist batch that cannot start", QStringLiteral("My Investor Shortlist"), RunFlow::Shortlist,
         [this, &script] {
             writeFounderRow(founderColumns(10, 50));
             ASSERT_TRUE(QFile::remove(script));
         },
         [this] {
             InvestorTableView *screen = shown<InvestorTableView>();
             return screen && screen->processingQueue()->statusMessage() == u"Research failed: Could not find automation script";
         }},
    };
    const QList<RunRow> kinds = runKinds();
    for (qsizetype index = 0; index < cases.size(); ++index) {
        const AwayCase &away = cases.at(index);
        SCOPED_TRACE(away.name);
        ASSERT_NO_FATAL_FAILURE(away.prepare());
        ASSERT_NO_FATAL_FAILURE(open(away.screen));
        ASSERT_NO_FATAL_FAILURE(kinds.at(index).start(*this, sourceLinks(2)));
        // The run has taken the research: the founder leaves before it ends.
        ASSERT_TRUE(waitFor([] { return RunCenter::shared().isResearchHeld(); }, 60s));
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Investor Database")));
        ASSERT_TRUE(waitFor([] { return !RunCenter::shared().isResearchHeld(); }, 120s));
        ASSERT_TRUE(waitForRunToSettle(120s));
        EXPECT_TRUE(RunCenter::shared().hasOutcome(away.flow)) << "the end waits for its screen";

        ASSERT_NO_FATAL_FAILURE(open(away.screen));
        EXPECT_TRUE(waitFor([&] { return away.showsEnd(); }, 30s))
            << (shown<InvestorTableView>() ? shown<InvestorTableView>()->processingQueue()->statusMessage().toStdString() : std::string());
        EXPECT_FALSE(RunCenter::shared().hasOutcome(away.flow)) << "shown once, then gone";
        ResearchQueueStore::shared().clear();
    }
}

// A screen that holds no run leaves alone the progress of a run going on elsewhere, and the
// run's own screen shows it going from its first picture, before anything has loaded.
TEST_F(RunNavigationTest, AnIdleLongListLookedAtDuringAShortlistBatchLeavesItsProgressAlone)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(6)));
    ASSERT_TRUE(waitFor([] { return !CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));
    ASSERT_TRUE(waitForProfileDone());
    HeldChildren held(CSVUploadViewModel::runningResearchChildren());

    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Longlist")));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Investor Database")));
    EXPECT_TRUE(RunCenter::shared().researchProgress().isProcessing()) << "leaving the idle long list reset the batch's progress";

    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    InvestorTableView *screen = shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->processingQueue()->isProcessing());
    EXPECT_NE(screen->processingQueue()->statusMessage(), QStringLiteral("Processing was interrupted - click Start Processing to resume"));
    EXPECT_TRUE(waitFor([&] { return visible(screen, QStringLiteral("stopButton")); }));

    held.release();
    ASSERT_TRUE(waitForRunToSettle(120s));
    ResearchQueueStore::shared().clear();
}

// Between two batches the shortlist says the run pauses and goes on by itself.
TEST_F(RunNavigationTest, AShortlistRunSaysWhenItPausesBetweenBatches)
{
    writeFounderRow(founderColumns(1, 50));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("My Investor Shortlist")));
    ASSERT_NO_FATAL_FAILURE(startShortlistQueue(*this, sourceLinks(2)));
    auto *screen = shown<InvestorTableView>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(waitFor([&] { return screen->processingQueue()->statusMessage().startsWith(QStringLiteral("Research paused between batches")); }, 60s))
        << screen->processingQueue()->statusMessage().toStdString();
    EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "the pause is part of the run";
    ASSERT_TRUE(waitForRunToSettle(120s));
    ResearchQueueStore::shared().clear();
}

// A sign-out ends every run of the account that went: the research stops, its record and the
// research flag go, and nothing of how it ended is kept for the next account's screens.
TEST_F(RunNavigationTest, ASignOutEndsTheRunItsRecordAndItsOutcome)
{
    const QList<RunRow> kinds = runKinds();
    const RunRow &longList = kinds.first();
    ASSERT_NO_FATAL_FAILURE(open(longList.screen));
    ASSERT_NO_FATAL_FAILURE(longList.start(*this, sourceLinks(6)));
    ASSERT_TRUE(waitFor([] { return !CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("Investor Database")));

    ASSERT_TRUE(runTask(AuthService::shared().signOut()).has_value());

    EXPECT_TRUE(waitFor([] { return RunCenter::shared().runs().isEmpty(); }, 60s)) << "the run's record ended";
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
    ASSERT_TRUE(waitForRunToSettle(60s));
    EXPECT_TRUE(CSVUploadViewModel::runningResearchChildren().isEmpty());
    EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::LongList)) << "nothing is kept for the next account";
}
