// The three ways a research run starts (the long list, a shortlist batch, the workflow's run) on
// the embedded backend with the real research script: each reads today's count from the backend
// first, so the day's limit holds across them, and a run keeps itself and its flag while it goes;
// so does the shortlist's rerun, which goes through the same pipeline.
#include "ResearchRunFixture.h"

#include "platform/DelayScale.h"
#include "platform/ProcessRegistry.h"
#include "services/research/PipelineResearchRun.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST_F(ResearchRunFixture, TheDailyLimitHoldsAcrossTheLongListTheShortlistAndTheWorkflow)
{
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("10")},
                     {QStringLiteral("daily_limit"), QStringLiteral("5")},
                     {QStringLiteral("research_investors_processed"), 0}});
    const QStringList links = sourceLinks(8);

    // The long list researches three.
    queue(links.mid(0, 3));
    std::unique_ptr<CSVUploadViewModel> longList = makeRunViewModel();
    longList->startProcessing();
    ASSERT_TRUE(waitFor([&] { return !longList->isRunInProgress(); }, 90s));
    ASSERT_TRUE(waitForRunToSettle());
    ASSERT_TRUE(waitFor([&] { return researchedToday() == 3; }));

    // A shortlist batch of three more is cut to the two the day has left, and says why it stopped.
    ResearchQueueStore::shared().clear();
    queue(links.mid(3, 3));
    ProcessingQueueManager shortlist;
    shortlist.setAutomationBridge(&bridge->bridge());
    ASSERT_TRUE(runVoidTask(shortlist.startManualProcessing()));
    ASSERT_TRUE(waitFor([&] { return !shortlist.isProcessing() && !RunCenter::shared().isResearchHeld(); }, 90s))
        << shortlist.statusMessage().toStdString();
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_EQ(shortlist.statusMessage(), QStringLiteral("Today's research limit is reached"));
    ASSERT_NE(shortlist.batchViewModel(), nullptr);
    EXPECT_TRUE(waitFor([&] { return shortlist.batchViewModel()->showDailyLimitWarningPopup(); }));
    ASSERT_TRUE(waitFor([&] { return researchedToday() == 5; }));

    // The workflow's run is refused by the day's limit, with the popup on its own view model.
    queue(links.mid(6, 2));
    PipelineResearchRun workflow(ResearchQueueStore::shared(), &bridge->bridge(), nullptr);
    QSignalSpy ended(&workflow, &WorkflowResearchRun::ended);
    QString refusal;
    ASSERT_TRUE(workflow.start(links.mid(6, 2), nullptr, &refusal)) << refusal.toStdString();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 30s));
    EXPECT_EQ(ended.at(0).at(0).toString(), QStringLiteral("today's research limit is reached."));
    EXPECT_TRUE(waitFor([&] { return workflow.viewModel()->showDailyLimitWarningPopup(); }));
    EXPECT_FALSE(RunCenter::shared().isResearchHeld());
    EXPECT_EQ(statusOf(links[6]), ConnectionStatus::Pending);
    EXPECT_EQ(researchedToday(), 5) << "the backend counted each researched profile once";
}

TEST_F(ResearchRunFixture, TheWorkflowsRunWorksOnItsOwnListAndOutlivesItsOwner)
{
    DelayScale::setFactor(0.25);
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("10")}, {QStringLiteral("daily_limit"), QStringLiteral("10")}});
    const QStringList links = sourceLinks(3);
    // An entry of the long list waits beside the workflow's: the workflow's run leaves it alone.
    queue(links);
    auto owner = std::make_unique<QObject>();
    auto *workflow = new PipelineResearchRun(ResearchQueueStore::shared(), &bridge->bridge(), owner.get());
    workflow->setInvestorIds({QStringLiteral("id-1"), QStringLiteral("id-2")});
    QString refusal;
    ASSERT_TRUE(workflow->start(links.mid(0, 2), nullptr, &refusal)) << refusal.toStdString();
    ASSERT_TRUE(waitFor([] { return !CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));

    // The screen that started it goes; the run goes on and a new screen takes it up.
    owner.reset();
    EXPECT_TRUE(RunCenter::shared().isResearchHeld());
    QObject again;
    WorkflowResearchRun *attached = PipelineResearchRun::attach(&again);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->investorIds(), QStringList({QStringLiteral("id-1"), QStringLiteral("id-2")}));
    QSignalSpy ended(attached, &WorkflowResearchRun::ended);
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 90s));
    EXPECT_EQ(ended.at(0).at(0).toString(), QString());
    ASSERT_TRUE(waitForRunToSettle());

    // The run worked on a list of its own: the long list's queue is as the founder left it.
    for (const QString &link : links)
        EXPECT_EQ(statusOf(link), ConnectionStatus::Pending) << link.toStdString();
    // The last profile's count may still be on its way to the backend when the run has ended.
    EXPECT_TRUE(waitFor([this] { return researchedToday() == 2; }, 30s)) << researchedToday();
    EXPECT_EQ(PipelineResearchRun::attach(&again), nullptr) << "nothing left to take up";
}

namespace {

// The shortlist's queue as its screen makes it, launching through the test's bridge.
std::unique_ptr<ProcessingQueueManager> shortlistQueue(PythonBridgeService &bridge)
{
    auto queue = std::make_unique<ProcessingQueueManager>(ResearchQueueStore::shared(), nullptr);
    queue->setAutomationBridge(&bridge);
    return queue;
}

} // namespace

// A rerun goes through the research pipeline: the screen that started it may go at once (before
// its child is up); it researches every profile, counts them and leaves its outcome for the
// shortlist's next screen.
TEST_F(ResearchRunFixture, ARerunLeftBeforeItsChildStartsGoesOnAndLeavesItsOutcome)
{
    DelayScale::setFactor(0.25);
    const QStringList links = sourceLinks(2);
    auto queue = shortlistQueue(bridge->bridge());
    ASSERT_TRUE(queue->startRerun(links)) << queue->statusMessage().toStdString();
    queue.reset();
    EXPECT_TRUE(RunCenter::shared().isResearchHeld()) << "its child is on its way";
    ASSERT_TRUE(waitForRunToSettle(90s));
    EXPECT_EQ(researchedToday(), 2);
    const std::optional<RunOutcome> outcome = RunCenter::shared().takeOutcome(RunFlow::Shortlist);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->end, RunEnd::Finished);
    EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty());
}

// More profiles than the day has left: the rerun researches what is left and says why it stopped.
TEST_F(ResearchRunFixture, ARerunIsCutToWhatTheDayHasLeft)
{
    DelayScale::setFactor(0.25);
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("10")}, {QStringLiteral("daily_limit"), QStringLiteral("2")}});
    auto queue = shortlistQueue(bridge->bridge());
    ASSERT_TRUE(queue->startRerun(sourceLinks(4)));
    ASSERT_TRUE(waitFor([&] { return !queue->isProcessing() && !RunCenter::shared().isResearchHeld(); }, 90s))
        << queue->statusMessage().toStdString();
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_EQ(researchedToday(), 2);
    EXPECT_EQ(queue->statusMessage(), QStringLiteral("Today's research limit is reached"));
}

// The queue's Stop ends a rerun like a batch: its child ends, then the flag goes.
TEST_F(ResearchRunFixture, TheQueuesStopEndsARerun)
{
    DelayScale::setFactor(0.25);
    auto queue = shortlistQueue(bridge->bridge());
    ASSERT_TRUE(queue->startRerun(sourceLinks(4)));
    ASSERT_NE(queue->batchViewModel(), nullptr);
    QSignalSpy launched(queue->batchViewModel(), &CSVUploadViewModel::batchLaunched);
    ASSERT_TRUE(waitFor([&] { return launched.size() == 1; }, 60s));
    queue->stopProcessing();
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_EQ(queue->statusMessage(), QStringLiteral("Stopped"));
    EXPECT_LT(researchedToday(), 4);
}

// A launch that fails after the screen went (here: the session is gone) lets the flag go, and
// the next screen of the shortlist reads why.
TEST_F(ResearchRunFixture, AFailedLaunchWithItsScreenGoneLetsTheFlagGoAndSaysWhy)
{
    bridge->bridge().setCredentialsProvider([]() -> QCoro::Task<AutomationCredentials> { co_return AutomationCredentials{}; });
    auto queue = shortlistQueue(bridge->bridge());
    ASSERT_TRUE(queue->startRerun(sourceLinks(2)));
    queue.reset();
    ASSERT_TRUE(waitFor([] { return !RunCenter::shared().isResearchHeld(); }, 60s));
    const std::optional<RunOutcome> outcome = RunCenter::shared().takeOutcome(RunFlow::Shortlist);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->end, RunEnd::Failed);
    EXPECT_FALSE(outcome->message.isEmpty());

    // The next start is not refused by a flag nobody holds.
    bridge->bridge().setCredentialsProvider({});
    auto next = shortlistQueue(bridge->bridge());
    EXPECT_TRUE(next->startRerun(sourceLinks(1))) << next->statusMessage().toStdString();
    ASSERT_TRUE(waitForRunToSettle(90s));
}

// A rerun of more links than one batch holds researches every one of them again, batch after
// batch: the links it has researched already are its own list, not links to settle away.
TEST_F(ResearchRunFixture, ARerunOfMoreThanOneBatchResearchesEveryLinkAgain)
{
    DelayScale::setFactor(0.05);
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("2")}, {QStringLiteral("daily_limit"), QStringLiteral("50")}});
    const QStringList links = sourceLinks(3);
    for (const QString &link : links)
        addResearchedRow(link, {{QStringLiteral("name"), QStringLiteral("Known Investor")},
                                {QStringLiteral("reason"), QStringLiteral("Researched before")},
                                {QStringLiteral("linkedin_connection_request"), QStringLiteral("Hello there")}});
    auto queue = shortlistQueue(bridge->bridge());
    ASSERT_TRUE(queue->startRerun(links));
    ASSERT_TRUE(waitFor([&] { return !queue->isProcessing() && !RunCenter::shared().isResearchHeld(); }, 120s))
        << queue->statusMessage().toStdString();
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_EQ(queue->batchConfirmation(), QStringLiteral("Research finished: 3 investors researched."));
    EXPECT_TRUE(waitFor([&] { return researchedToday() == 3; })) << researchedToday();
}
