// The three ways a research run starts (the long list, a shortlist batch, the workflow's run) on
// the embedded backend with the real research script: each reads today's count from the backend
// first, so the day's limit holds across them, and a run keeps itself and its flag while it goes;
// so does a rerun straight over the bridge whose owner goes first.
#include "ResearchRunFixture.h"

#include "platform/DelayScale.h"
#include "platform/ProcessRegistry.h"
#include "services/research/BridgeResearchRun.h"
#include "services/research/PipelineResearchRun.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ProcessingStateManager.h"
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
    ASSERT_TRUE(waitFor([&] { return !shortlist.isProcessing() && !ProcessingStateManager::isResearchRunActive(); }, 90s))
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
    ASSERT_TRUE(workflow.start(links.mid(6, 2), &refusal)) << refusal.toStdString();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 30s));
    EXPECT_EQ(ended.at(0).at(0).toString(), QStringLiteral("today's research limit is reached."));
    EXPECT_TRUE(waitFor([&] { return workflow.viewModel()->showDailyLimitWarningPopup(); }));
    EXPECT_FALSE(ProcessingStateManager::isResearchRunActive());
    EXPECT_EQ(statusOf(links[6]), ConnectionStatus::Pending);
    EXPECT_EQ(researchedToday(), 5) << "the backend counted each researched profile once";
}

TEST_F(ResearchRunFixture, TheWorkflowsRunMarksItsOwnEntriesAndOutlivesItsOwner)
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
    ASSERT_TRUE(workflow->start(links.mid(0, 2), &refusal)) << refusal.toStdString();
    ASSERT_TRUE(waitFor([] { return !CSVUploadViewModel::runningResearchChildren().isEmpty(); }, 60s));

    // The screen that started it goes; the run goes on and a new screen takes it up.
    owner.reset();
    EXPECT_TRUE(ProcessingStateManager::isResearchRunActive());
    QObject again;
    WorkflowResearchRun *attached = PipelineResearchRun::attach(&again);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->investorIds(), QStringList({QStringLiteral("id-1"), QStringLiteral("id-2")}));
    QSignalSpy ended(attached, &WorkflowResearchRun::ended);
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 90s));
    EXPECT_EQ(ended.at(0).at(0).toString(), QString());
    ASSERT_TRUE(waitForRunToSettle());

    EXPECT_EQ(statusOf(links[0]), ConnectionStatus::Connected);
    EXPECT_EQ(statusOf(links[1]), ConnectionStatus::Connected);
    EXPECT_EQ(statusOf(links[2]), ConnectionStatus::Pending);
    EXPECT_EQ(researchedToday(), 2);
    EXPECT_EQ(PipelineResearchRun::attach(&again), nullptr) << "nothing left to take up";
}

TEST_F(ResearchRunFixture, ARerunWhoseOwnerGoesFirstHoldsTheFlagUntilItsChildEnds)
{
    DelayScale::setFactor(0.25);
    const QStringList links = sourceLinks(2);
    auto owner = std::make_unique<QObject>();
    auto *rerun = new BridgeResearchRun(bridge->bridge(), owner.get());
    QSignalSpy started(rerun, &WorkflowResearchRun::started);
    QString refusal;
    ASSERT_TRUE(rerun->start(links, &refusal)) << refusal.toStdString();
    ASSERT_TRUE(waitFor([&] { return started.size() == 1; }, 60s));

    owner.reset();
    EXPECT_TRUE(ProcessingStateManager::isResearchRunActive()) << "its child still runs";
    ASSERT_TRUE(waitFor([] { return !ProcessingStateManager::isResearchRunActive(); }, 60s));
}

// The owner goes while the child is still being launched: the child that comes is ended at once,
// and the flag is let go only when it has.
TEST_F(ResearchRunFixture, ARerunWhoseOwnerGoesBeforeItsChildStartsLeavesNoChildRunning)
{
    DelayScale::setFactor(0.25);
    auto owner = std::make_unique<QObject>();
    auto *rerun = new BridgeResearchRun(bridge->bridge(), owner.get());
    QString refusal;
    ASSERT_TRUE(rerun->start(sourceLinks(3), &refusal)) << refusal.toStdString();
    owner.reset();
    EXPECT_TRUE(ProcessingStateManager::isResearchRunActive()) << "its child is on its way";
    ASSERT_TRUE(waitFor([] { return !ProcessingStateManager::isResearchRunActive(); }, 60s));
    EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty()) << "the flag went with the last child";
    EXPECT_EQ(researchedToday(), 0);
}

// Stop ends the child; the run ends when it has, saying it was stopped rather than done.
TEST_F(ResearchRunFixture, AStoppedRerunEndsInWordsOnceItsChildHasEnded)
{
    DelayScale::setFactor(0.25);
    QObject owner;
    auto *rerun = new BridgeResearchRun(bridge->bridge(), &owner);
    QSignalSpy started(rerun, &WorkflowResearchRun::started);
    QSignalSpy ended(rerun, &WorkflowResearchRun::ended);
    QString refusal;
    ASSERT_TRUE(rerun->start(sourceLinks(4), &refusal)) << refusal.toStdString();
    ASSERT_TRUE(waitFor([&] { return started.size() == 1; }, 60s));

    rerun->stop();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 60s));
    EXPECT_EQ(ended.first().first().toString(), QStringLiteral("The research run was stopped."));
    EXPECT_FALSE(ProcessingStateManager::isResearchRunActive());
    EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty());
}
