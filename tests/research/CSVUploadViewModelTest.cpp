#include "ResearchFixture.h"

#include "models/SidebarSelection.h"
#include "platform/NotificationCenter.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

class CSVUploadViewModelTest : public ResearchFixture
{
};

TEST_F(CSVUploadViewModelTest, InstancesAreNumberedRegisteredAndUnregistered)
{
    CSVUploadViewModel::cleanupInvalidInstances();
    const qint64 countBefore = CSVUploadViewModel::instanceCount();
    auto first = makeViewModel();
    auto second = makeViewModel();
    EXPECT_EQ(second->instanceId(), first->instanceId() + 1);
    EXPECT_EQ(CSVUploadViewModel::instanceCount(), countBefore + 2);
    EXPECT_TRUE(console->text().contains(QStringLiteral("⚠️ WARNING: Multiple CSVUploadViewModel instances created. Current count: %1")
                                             .arg(countBefore + 2)));

    first.reset();
    EXPECT_EQ(CSVUploadViewModel::instanceCount(), countBefore + 1);
    auto third = makeViewModel();
    EXPECT_EQ(third->instanceId(), second->instanceId()) << "numbers are reused";

    third->prepareForDismissal();
    QList<CSVUploadViewModel *> live;
    for (const QPointer<CSVUploadViewModel> &entry : CSVUploadViewModel::activeInstances())
        live.append(entry.data());
    EXPECT_TRUE(live.contains(second.get()));
    EXPECT_FALSE(live.contains(third.get())) << "a dismissed instance is not offered again";
}

TEST_F(CSVUploadViewModelTest, TheBrowserLogKeepsTheNewestThousandLinesAndRedirectsToTheShortlist)
{
    const auto viewModel = makeViewModel();
    for (int line = 0; line < 1001; ++line)
        NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate"), {{QStringLiteral("log"), QStringLiteral("line %1").arg(line)}});
    ASSERT_EQ(viewModel->browserLogs().size(), 1000);
    EXPECT_TRUE(viewModel->browserLogs().first().endsWith(QStringLiteral("] line 1")));
    EXPECT_TRUE(viewModel->browserLogs().first().startsWith(QLatin1Char('[')));
    NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate"), {{QStringLiteral("log"), 42}});
    EXPECT_TRUE(viewModel->browserLogs().last().endsWith(QStringLiteral("] line 1000"))) << "a log that is not text is dropped";

    viewModel->addBrowserLog(QStringLiteral("PROGRESS:REDIRECT:INVESTOR_TABLE"));
    EXPECT_TRUE(console->text().contains(QStringLiteral("❌ Failed to redirect from log message: selection binding is nil")));
    SidebarSelection selection;
    viewModel->setSelection(&selection);
    viewModel->addBrowserLog(QStringLiteral("Finished processing all profiles"));
    ASSERT_TRUE(selection.item().has_value());
    EXPECT_EQ(selection.item()->name(), QStringLiteral("My Investor Shortlist"));
    EXPECT_EQ(selection.item()->viewType(), ScreenType::InvestorTableView);
    EXPECT_TRUE(viewModel->browserLogs().last().endsWith(QStringLiteral("] Finished processing all profiles")));
}

TEST_F(CSVUploadViewModelTest, AStopChangesOnlyItsOwnEntriesAndKeepsWhatTheShortlistAddedMeanwhile)
{
    signUpFounder();
    InvestorData researching = InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/researching"));
    researching.status = ConnectionStatus::Processing;
    ResearchQueueStore::shared().replaceAll({researching});
    const auto viewModel = makeViewModel();
    ASSERT_TRUE(waitFor([&] { return !viewModel->isCheckingSupabase(); }));
    QObject otherRun;
    ASSERT_TRUE(RunCenter::shared().beginRun(RunKind::LongListResearch, &otherRun));

    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/from-shortlist"))});
    const QString phaseOfTheOtherRun = RunCenter::shared().researchProgress().currentPhase();
    NotificationCenter::shared().post(QStringLiteral("StopAllProcessing"));

    EXPECT_EQ(queuedLinks(), QStringList({researching.linkedinLink, QStringLiteral("https://www.linkedin.com/in/from-shortlist")}));
    for (const InvestorData &entry : ResearchQueueStore::shared().entries())
        EXPECT_EQ(entry.status, ConnectionStatus::Pending);
    // The flag and the progress belong to a run this view model did not start: its stop leaves
    // them alone.
    EXPECT_TRUE(RunCenter::shared().isResearchHeld());
    EXPECT_EQ(RunCenter::shared().researchProgress().currentPhase(), phaseOfTheOtherRun);
    ASSERT_TRUE(waitFor([&] { return !viewModel->browserLogs().isEmpty(); }));
    EXPECT_TRUE(viewModel->browserLogs().last().endsWith(QStringLiteral("Processing stopped by user")));

    // Made and dropped again, a view model writes nothing over the stored queue.
    const QList<InvestorData> before = ResearchQueueStore::shared().entries();
    makeViewModel().reset();
    EXPECT_EQ(queuedLinks().size(), before.size());
    EXPECT_EQ(ResearchQueueStore::shared().entries().first().id, before.first().id);

    viewModel->deleteAllInvestors();
    EXPECT_TRUE(queuedLinks().isEmpty());
    EXPECT_TRUE(viewModel->combinedProfiles().isEmpty());
}
