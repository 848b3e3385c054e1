// The board screen offscreen: the empty guide, the columns with their counts, and the start
// button's two steps (prepared behind the browser warning, taken back by its cancel).
#include "OutreachFixture.h"

#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/InvestorOutreachView.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/detail/InvestorDetailView.h"
#include "features/outreach/KanbanColumn.h"
#include "services/automation/PythonBridgeService.h"
#include "services/research/ProcessingStateManager.h"
#include "support/RunTask.h"
#include "ui/BrowserCloseWarningView.h"
#include "ui/PillButton.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

class BoardScreenTest : public OutreachFixture
{
protected:
    void SetUp() override
    {
        OutreachFixture::SetUp();
        PythonBridgeService::Config config;
        config.scriptsSource = folders.filePath(QStringLiteral("scripts"));
        config.agentFolder = folders.filePath(QStringLiteral("agent"));
        bridge = std::make_unique<PythonBridgeService>(config);
        model = new InvestorOutreachViewModel(bridge.get(), &ProcessingStateManager::shared());
        view = std::make_unique<InvestorOutreachView>(model);
        model->setParent(view.get());
        view->resize(1400, 800);
    }
    void TearDown() override
    {
        view.reset();
        bridge.reset();
        OutreachFixture::TearDown();
    }
    QWidget *currentContent() const { return view->findChild<QStackedWidget *>()->currentWidget(); }

    QTemporaryDir folders;
    std::unique_ptr<PythonBridgeService> bridge;
    InvestorOutreachViewModel *model = nullptr;
    std::unique_ptr<InvestorOutreachView> view;
};

} // namespace

TEST_F(BoardScreenTest, AnEmptyBoardShowsOnlyTheGuide)
{
    signUpFounder();
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    EXPECT_EQ(currentContent()->objectName(), QStringLiteral("outreachEmptyGuide"));
    // No mode tabs and no start button while there is nobody to contact.
    EXPECT_FALSE(view->findChild<PillButton *>(QStringLiteral("outreachActionButton"))->isVisibleTo(view.get()));
}

TEST_F(BoardScreenTest, ColumnsCountTheirCardsAndStartWaitsForTheBrowserWarning)
{
    signUpFounder();
    addBoardRows({QJsonObject{}, QJsonObject{{QStringLiteral("contacted"), QStringLiteral("Won")}}, QJsonObject{}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    EXPECT_EQ(currentContent()->objectName(), QStringLiteral("outreachBoard"));
    const auto counts = view->findChildren<QLabel *>(QStringLiteral("kanbanColumnCount"));
    QStringList shown;
    for (const QLabel *count : counts)
        shown.append(count->text());
    EXPECT_EQ(shown, (QStringList{"2", "0", "0", "0", "0", "1", "0"}));

    auto *action = view->findChild<PillButton *>(QStringLiteral("outreachActionButton"));
    EXPECT_EQ(action->text(), QStringLiteral("Start Outreach"));
    action->click();
    auto *warning = view->findChild<BrowserCloseWarningView *>(QStringLiteral("browserCloseWarning"));
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->isPresented());
    EXPECT_EQ(action->text(), QStringLiteral("Stop Processing"));
    view->findChild<PillButton *>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(action->text(), QStringLiteral("Start Outreach"));
    EXPECT_FALSE(model->isShowingProgressUI());
    EXPECT_FALSE(ProcessingStateManager::shared().isEstimating());

    view->selectOutreachType(OutreachType::Warm);
    EXPECT_EQ(action->text(), QStringLiteral("Find Mutual Contacts"));
}

TEST_F(BoardScreenTest, AChosenCardOpensTheInvestorsDetailSheet)
{
    signUpFounder();
    addBoardRows({QJsonObject{}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    ASSERT_EQ(model->investors().size(), 1);
    Q_EMIT view->findChild<KanbanColumn *>()->investorSelected(model->investors().first());
    auto *sheet = view->findChild<InvestorDetailView *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(view->selectedInvestor()->name, model->investors().first().toInvestor().name);
    sheet->dismissSheet();
    EXPECT_FALSE(view->selectedInvestor().has_value());
}
