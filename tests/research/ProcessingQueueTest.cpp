// The research processing queue: a manual start runs one batch end to end with the real script
// and leaves the stored queue to the look-up; counts compare normalised links; a failed look-up
// keeps what was counted.
#include "ResearchRunFixture.h"

#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"

#include <functional>
#include <vector>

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
    // A second between profiles: time to look between them, even on a busy machine.
    DelayScale::setFactor(0.5);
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
    EXPECT_EQ(manager.statusMessage(), QStringLiteral("Ready to process 1 investor"));
    EXPECT_EQ(linksOf(manager.queuedInvestors()), QStringList{plain});

    ASSERT_TRUE(runTask(AuthService::shared().signOut()).has_value());
    ASSERT_TRUE(runVoidTask(manager.refreshProcessedCount()));
    EXPECT_EQ(manager.processedCount(), 1);
    EXPECT_EQ(manager.processedInvestors().size(), 1);
    ASSERT_TRUE(runVoidTask(manager.syncQueueWithDatabase()));
    EXPECT_EQ(store.entries().size(), 2);
}

namespace {

// The counts as a walk over the whole queue gives them: the different normalised links, and the
// different links as written whose normalised form is not researched.
struct Recount
{
    QSet<QString> queued;
    QSet<QString> pending;
    qsizetype pendingEntries = 0;

    Recount(const QList<InvestorData> &queue, const QSet<QString> &researched)
    {
        for (const InvestorData &entry : queue) {
            const QString normalized = normalizeLinkedInURL(entry.linkedinLink);
            queued.insert(normalized);
            if (researched.contains(normalized))
                continue;
            pending.insert(entry.linkedinLink);
            ++pendingEntries;
        }
    }
};

} // namespace

// The queue's counts are kept from the store's index, not by walking the queue: after imports and
// removals of every kind they must be what a walk over the whole queue gives.
TEST_F(ResearchFixture, QueueCountsAgreeWithAFullRecountAfterImportsAndRemovals)
{
    signUpFounder();
    const auto link = [](const QString &name) { return QStringLiteral("https://www.linkedin.com/in/") + name; };
    addResearchedRow(link(QStringLiteral("researched")), {{QStringLiteral("reason"), QStringLiteral("Fits.")}});
    ResearchQueueStore &store = ResearchQueueStore::shared();
    ProcessingQueueManager manager(store, nullptr);
    const QUrl file = writeCsv(QStringLiteral("people.csv"), "URL\nhttps://www.linkedin.com/in/researched\nhttps://www.linkedin.com/in/one\n"
                                                             "https://www.linkedin.com/in/two\nhttps://www.linkedin.com/in/one/\n");
    const auto importFile = [&] {
        auto viewModel = makeViewModel();
        ASSERT_TRUE(runVoidTask(viewModel->loadCSVHeaders(file)));
        ASSERT_TRUE(runVoidTask(viewModel->processCSVWithSelectedColumn(0)));
    };
    const auto lookUpResearched = [&] { ASSERT_TRUE(runVoidTask(manager.refreshProcessedCount())); };

    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"a file imported", importFile},
        {"the researched ones looked up", lookUpResearched},
        {"typed links, one another form of a queued link", [&] {
             store.update([&](QList<InvestorData> &entries) {
                 entries.append(InvestorData::pending(QStringLiteral("HTTPS://www.LinkedIn.com/in/Two/")));
                 entries.append(InvestorData::pending(link(QStringLiteral("three"))));
             });
         }},
        {"one removed", [&] { manager.removeFromQueue(link(QStringLiteral("one"))); }},
        {"the researched one removed", [&] { manager.removeFromQueue(link(QStringLiteral("researched"))); }},
        {"the same file again", importFile},
        {"the researched ones looked up again", lookUpResearched},
        {"everything but the researched taken out", [&] {
             store.update([](QList<InvestorData> &entries) {
                 entries.removeIf([](const InvestorData &entry) { return !entry.linkedinLink.endsWith(QLatin1String("researched")); });
             });
         }},
    };
    for (const auto &[name, change] : changes) {
        change();
        manager.updateQueueCounts();
        const Recount walked(store.entries(), manager.processedInvestors());
        EXPECT_EQ(manager.totalCount(), walked.queued.size()) << name;
        EXPECT_EQ(manager.processedCount(), manager.processedInvestors().size()) << name;
        EXPECT_TRUE(walked.queued.contains(manager.processedInvestors())) << name << ": only queued links count as researched";
        const QString status = walked.pending.isEmpty() ? QStringLiteral("All investors processed")
                                                        : QStringLiteral("Ready to process %1 %2")
                                                              .arg(walked.pending.size())
                                                              .arg(walked.pending.size() == 1 ? QStringLiteral("investor") : QStringLiteral("investors"));
        EXPECT_EQ(manager.statusMessage(), status) << name;
        EXPECT_EQ(manager.queuedInvestors().size(), walked.pendingEntries) << name;
    }
    EXPECT_EQ(manager.processedCount(), 1) << "the researched link was queued again and looked up";
}
