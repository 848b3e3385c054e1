// The "Auto-Wizard" end to end on its screen: demo investors in the directory, the fake AI service
// behind the matching, the real research script on a demo source folder writing to the embedded
// backend. The founder qualifies, refines, sees the research run end and step two complete, and
// step three holds the researched investors with their messages.
#include "DashboardFixture.h"

#include "DemoInvestorGenerator.h"
#include "automation/AutomationTestSupport.h"
#include "features/dashboard/BridgeResearchRun.h"
#include "features/dashboard/DashboardView.h"
#include "platform/SystemLog.h"
#include "services/research/ProcessingStateManager.h"
#include "support/RunTask.h"
#include "ui/OverlayHost.h"

#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace automation_test;
using namespace std::chrono_literals;

class WorkflowEndToEndTest : public DashboardFixture
{
protected:
    static constexpr int demoInvestors = 6;

    void SetUp() override
    {
        DashboardFixture::SetUp();
        if (!QFileInfo::exists(realScriptsFolder() + QStringLiteral("/generate_demo_source.py")))
            GTEST_SKIP() << "the automation scripts are not in this tree";
        SystemLog::shared().setCapacity(200000);
        updateProfile({{QStringLiteral("business_details"), QStringLiteral("Solar batteries for farms")},
                       {QStringLiteral("product_description"), QStringLiteral("A battery that follows the harvest")},
                       {QStringLiteral("achievements"), QStringLiteral("40 farms in pilots")}});
        QJsonArray investors;
        QList<QJsonObject> rows = DemoInvestorGenerator().generate(demoInvestors);
        for (const QJsonObject &row : rows)
            investors.append(row);
        addInvestors(rows);
        const QString source = dir.filePath(QStringLiteral("linkedin"));
        ASSERT_TRUE(writeDemoSource(investors, source, dir));
        for (const QJsonObject &row : std::as_const(rows))
            demoByLink.insert(row.value(QStringLiteral("linkedin")).toString(), row);

        bridge = std::make_unique<BridgeFixture>();
        ASSERT_TRUE(prepareFounderBridge(*bridge, source));
    }

    void TearDown() override
    {
        screen.reset();
        bridge.reset();
        ProcessingStateManager::setResearchRunActive(false);
        SystemLog::shared().setCapacity(SystemLog::defaultCapacity);
        DashboardFixture::TearDown();
    }

    void showDashboard()
    {
        WorkflowContext workflow = workflowContext();
        PythonBridgeService *automation = &bridge->bridge();
        workflow.makeResearchRun = [automation](QObject *parent) -> WorkflowResearchRun * { return new BridgeResearchRun(*automation, parent); };
        showDashboardOn(workflow);
    }


    std::unique_ptr<BridgeFixture> bridge;
    QHash<QString, QJsonObject> demoByLink;
};

TEST_F(WorkflowEndToEndTest, QualifyRefineResearchAndReviewTheResearchedInvestorsWithTheirMessages)
{
    enqueueAnalyses(demoInvestors);
    showDashboard();
    ASSERT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Qualify Investors")); }, 30s)) << control()->text().toStdString();

    control()->click();
    ASSERT_TRUE(waitFor([&] { return model().currentStep() == 1 && model().step2LoadingState() == Step2LoadingState::Completed; }, 60s));
    const QStringList selected = model().step2InvestorsToResearch();
    ASSERT_FALSE(selected.isEmpty()) << "no demo investor qualified";
    ASSERT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Refine Selection")); }));

    control()->click();
    ASSERT_TRUE(waitFor([&] { return model().showBrowserCloseWarning(); }, 30s));
    auto *go = screen->findChild<QPushButton *>(QStringLiteral("goButton"));
    ASSERT_NE(go, nullptr);
    go->click();
    ASSERT_TRUE(waitFor([&] { return model().step2IsResearching(); }));
    ASSERT_TRUE(waitFor([&] { return !model().step2IsResearching(); }, 180s)) << model().step2ResearchStatus().toStdString();
    EXPECT_TRUE(model().step2ResearchCompleted()) << model().step2ResearchStatus().toStdString();
    EXPECT_EQ(model().step2ResearchStatus(), QStringLiteral("Research completed successfully!"));
    ASSERT_TRUE(waitFor([&] { return controlReads(QStringLiteral("Next")); }));

    control()->click();
    ASSERT_TRUE(waitFor([&] { return model().currentStep() == 2 && !model().investorsForReview().isEmpty(); }, 60s));
    QStringList reviewedLinks;
    for (const Investor &investor : model().investorsForReview()) {
        reviewedLinks.append(investor.linkedInUrl);
        const QJsonObject demo = demoByLink.value(investor.linkedInUrl);
        EXPECT_EQ(investor.name, demo.value(QStringLiteral("name")).toString()) << investor.linkedInUrl.toStdString();
        EXPECT_FALSE(investor.linkedinConnectionMessage.trimmed().isEmpty()) << investor.name.toStdString();
        EXPECT_FALSE(investor.linkedinColdMessage.trimmed().isEmpty()) << investor.name.toStdString();
    }
    EXPECT_EQ(reviewedLinks.size(), selected.size()) << reviewedLinks.join(' ').toStdString();

    // The review opens on the first card by itself.
    ASSERT_TRUE(waitFor([&] { return !shown(QStringLiteral("reviewName")).isEmpty(); }));
    const Investor &first = model().investorsForReview().at(model().currentReviewIndex());
    EXPECT_EQ(shown(QStringLiteral("reviewName")), first.name);
    const QString message = shown(QStringLiteral("reviewMessage"));
    EXPECT_TRUE(message == first.linkedinConnectionMessage || message == first.linkedinColdMessage) << message.toStdString();
}
