// The research processing queue: a manual start runs one batch end to end with the real script
// and leaves the stored queue to the look-up; counts compare normalised links; a failed look-up
// keeps what was counted.
#include "ResearchRunFixture.h"

#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST_F(ResearchRunFixture, QueueManualStartRunsOneBatchAndLeavesTheStoredQueueToTheLookUp)
{
    const QStringList links = sourceLinks(2);
    queue(links);
    ProcessingQueueManager manager;
    manager.setAutomationBridge(&bridge->bridge());

    ASSERT_TRUE(runVoidTask(manager.startManualProcessing()));
    // The batch runs on its own copy: the stored queue is as the user left it.
    EXPECT_EQ(linksOf(ResearchQueueStore::shared().entries()), links);
    EXPECT_EQ(statusOf(links[1]), ConnectionStatus::Pending);
    ASSERT_NE(manager.batchViewModel(), nullptr);
    EXPECT_EQ(linksOf(manager.batchViewModel()->investors()), links);
    EXPECT_EQ(manager.currentBatchSize(), 2);
    EXPECT_TRUE(manager.isProcessing());
    EXPECT_TRUE(Defaults::standard().flag(ResearchQueueStore::shared().userKey(ProcessingQueueManager::isProcessingKey)));
    EXPECT_FALSE(manager.autoStartEnabled());

    // The completion marker ends the batch and the look-up takes the researched links out.
    ASSERT_TRUE(waitFor([&] { return ResearchQueueStore::shared().entries().isEmpty(); }, 60s));
    ASSERT_TRUE(waitForRunToSettle());
    EXPECT_FALSE(manager.isProcessing());
    EXPECT_EQ(researchedToday(), 2);
    EXPECT_FALSE(manager.autoStartEnabled());
}

// The founder leaves the shortlist mid-run and comes back: the sync takes researched links out of
// the stored queue, yet the counter goes on counting the run's four links, those taken out done.
TEST_F(ResearchRunFixture, QueueCounterKeepsTheRunsLinksWhenTheSyncTakesResearchedOnesOut)
{
    // Half a second between profiles: time to look between them.
    DelayScale::setFactor(0.25);
    const QStringList links = sourceLinks(4);
    queue(links);
    {
        ProcessingQueueManager left;
        left.setAutomationBridge(&bridge->bridge());
        ASSERT_TRUE(runVoidTask(left.startManualProcessing()));
    }
    ProcessingQueueManager returned;
    ASSERT_TRUE(returned.isProcessing());
    QList<std::pair<qint64, qint64>> shown;
    for (qint64 researched = 1; researched < links.size(); ++researched) {
        ASSERT_TRUE(waitFor([&] { return researchedToday() >= researched || !returned.isProcessing(); }, 60s));
        ASSERT_TRUE(runVoidTask(returned.syncQueueWithDatabase()));
        ASSERT_TRUE(runVoidTask(returned.refreshProcessedCount()));
        if (!returned.isProcessing())
            break;
        EXPECT_LT(ResearchQueueStore::shared().entries().size(), links.size()) << "the sync took the researched links out";
        shown.append({returned.processedCount(), returned.totalCount()});
    }
    ASSERT_FALSE(shown.isEmpty());
    for (const auto &[processed, total] : shown) {
        EXPECT_EQ(total, links.size()) << processed << "/" << total;
        EXPECT_GE(processed, 1) << processed << "/" << total;
    }
    ASSERT_TRUE(waitForRunToSettle());
}

TEST_F(ResearchFixture, QueueCountsNormalisedLinksAndAFailedLookUpKeepsThem)
{
    signUpFounder();
    const QString mixed = QStringLiteral("HTTPS://www.LinkedIn.com/in/Mixed-Case/");
    const QString plain = QStringLiteral("https://www.linkedin.com/in/plain-link");
    ResearchQueueStore::shared().append({InvestorData::pending(mixed), InvestorData::pending(plain)});
    addResearchedRow(QStringLiteral("https://www.linkedin.com/in/mixed-case"), {{QStringLiteral("reason"), QStringLiteral("Fits.")}});
    // A store that keeps naming this account after it signs out.
    const std::optional<QUuid> user = ResearchQueueStore::shared().user();
    ResearchQueueStore store([user] { return user; });
    ProcessingQueueManager manager(store, nullptr);

    ASSERT_TRUE(runVoidTask(manager.refreshProcessedCount()));
    EXPECT_EQ(manager.processedCount(), 1);
    EXPECT_EQ(manager.totalCount(), 2);
    EXPECT_EQ(manager.processedInvestors(), QSet<QString>{QStringLiteral("www.linkedin.com/in/mixed-case")});
    manager.updateQueueCounts();
    EXPECT_EQ(manager.statusMessage(), QStringLiteral("Ready to process 1 investors"));
    EXPECT_EQ(linksOf(manager.queuedInvestors()), QStringList{plain});

    ASSERT_TRUE(runTask(AuthService::shared().signOut()).has_value());
    ASSERT_TRUE(runVoidTask(manager.refreshProcessedCount()));
    EXPECT_EQ(manager.processedCount(), 1);
    EXPECT_EQ(manager.processedInvestors().size(), 1);
    ASSERT_TRUE(runVoidTask(manager.syncQueueWithDatabase()));
    EXPECT_EQ(store.entries().size(), 2);
}
