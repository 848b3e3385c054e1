#include "ResearchFixture.h"

#include "features/csv/CSVInvestorTableModel.h"
#include "features/csv/CSVInvestorTableView.h"
#include "features/csv/CSVUploadController.h"
#include "features/csv/CSVUploadView.h"
#include "models/SidebarSelection.h"
#include "services/research/ProcessingStateManager.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QHideEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace {

QCoro::Task<bool> csvViewTestPythonFound()
{
    co_return true;
}

// The screen over the signed-in founder's queue, shown in a window of its own.
class CSVUploadViewTest : public ResearchFixture
{
protected:
    void SetUp() override
    {
        ResearchFixture::SetUp();
        signUpFounder(false);
        writeFounderRow({{QStringLiteral("business_details"), QStringLiteral("Notebooks")},
                         {QStringLiteral("product_description"), QStringLiteral("A notebook")},
                         {QStringLiteral("achievements"), QStringLiteral("120 labs")},
                         {QStringLiteral("billboard"), QStringLiteral("Seed")}});
    }
    void TearDown() override
    {
        screen.reset();
        ResearchFixture::TearDown();
    }

    CSVUploadView &showScreen()
    {
        screen = std::make_unique<CSVUploadView>(&selection);
        screen->controller()->setPythonCheck(csvViewTestPythonFound);
        screen->resize(1200, 800);
        screen->show();
        return *screen;
    }

    bool shown(const char *name) const
    {
        auto *widget = screen->findChild<QWidget *>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(screen.get());
    }

    SidebarSelection selection;
    std::unique_ptr<CSVUploadView> screen;
};

TEST_F(CSVUploadViewTest, ShowsTheUploadAreaThenTheWorkingAreaThenTheProcessingCard)
{
    CSVUploadView &view = showScreen();
    EXPECT_TRUE(shown("uploadInterface"));
    EXPECT_FALSE(shown("csvWorkingArea"));
    EXPECT_FALSE(shown("topButtonSection"));

    ProcessingStateManager::shared().setIsProcessing(true);
    EXPECT_FALSE(shown("uploadInterface"));
    EXPECT_TRUE(shown("processingSection"));
    EXPECT_FALSE(shown("topButtonSection")) << "nothing imported yet";
    ProcessingStateManager::shared().setIsProcessing(false);

    ASSERT_TRUE(ResearchQueueStore::shared().replaceAll({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada"))}));
    EXPECT_FALSE(shown("uploadInterface"));
    EXPECT_TRUE(shown("csvWorkingArea"));
    EXPECT_TRUE(shown("topButtonSection"));
    EXPECT_FALSE(shown("processingSection"));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("csvFooterCount"))->text(), QStringLiteral("1 LinkedIn profiles found"));
}

TEST_F(CSVUploadViewTest, CancellingTheBrowserWarningGivesTheRunButtonBack)
{
    ASSERT_TRUE(ResearchQueueStore::shared().replaceAll({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada"))}));
    CSVUploadView &view = showScreen();
    auto *run = view.findChild<QAbstractButton *>(QStringLiteral("runResearchAgentButton"));
    ASSERT_NE(run, nullptr);
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_FALSE(run->isEnabled());
    EXPECT_EQ(run->text(), QStringLiteral("Running..."));
    ASSERT_TRUE(waitFor([&] { return shown("browserCloseWarning"); }));
    QTest::mouseClick(view.findChild<QWidget *>(QStringLiteral("browserCloseWarning"))->findChild<QAbstractButton *>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    EXPECT_FALSE(shown("browserCloseWarning"));
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(run->text(), QStringLiteral("Run Research Agent"));
}

TEST_F(CSVUploadViewTest, MinimisingTheWindowLeavesTheRunGoing)
{
    CSVUploadView &view = showScreen();
    ProcessingStateManager::shared().setIsProcessing(true);
    QHideEvent minimised;
    QSpontaneKeyEvent::setSpontaneous(&minimised);
    static_cast<QObject &>(view).event(&minimised);
    EXPECT_TRUE(ProcessingStateManager::shared().isProcessing());
    EXPECT_TRUE(view.controller()->isShown());

    view.hide();
    EXPECT_FALSE(ProcessingStateManager::shared().isProcessing()) << "leaving the screen ends its run";
    EXPECT_FALSE(view.controller()->isShown());
}

TEST_F(CSVUploadViewTest, ImportErrorsShowUntilDismissed)
{
    CSVUploadView &view = showScreen();
    view.controller()->handleFileImport(writeCsv(QStringLiteral("empty.csv"), ""));
    ASSERT_TRUE(waitFor([&] { return shown("csvErrorAlert"); }));
    QTest::mouseClick(view.findChild<QAbstractButton *>(QStringLiteral("csvErrorDismissButton")), Qt::LeftButton);
    EXPECT_FALSE(shown("csvErrorAlert"));
    EXPECT_FALSE(view.controller()->viewModel()->showError());
}

TEST(CSVInvestorTableTest, CellsShowResearchOrWhatIsMissing)
{
    SupabaseProfile researched;
    researched.name = QStringLiteral("N/A");
    researched.reason = QStringLiteral("Backs lab software");
    researched.contact = true;
    CombinedProfileData awaiting = CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("linkedin.com/in/ada")));
    CombinedProfileData partial = CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("HTTPS://www.linkedin.com/in/bo")), researched);
    CombinedProfileData unopenable = CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("javascript:alert(1)")));

    CSVInvestorTableView table;
    QList<QString> deleted;
    QObject::connect(&table, &CSVInvestorTableView::deleteRequested, [&deleted](const QString &link) { deleted << link; });
    table.setRows({awaiting, partial, unopenable});
    const CSVInvestorTableModel &model = *table.tableModel();
    const auto cell = [&model](int row, int column, int role = Qt::DisplayRole) { return model.data(model.index(row, column), role); };

    EXPECT_EQ(cell(0, CSVInvestorTableModel::LinkColumn).toString(), QStringLiteral("linkedin.com/in/ada"));
    EXPECT_EQ(cell(0, CSVInvestorTableModel::LinkColumn, CSVInvestorTableModel::LinkAddressRole).toUrl(), QUrl(QStringLiteral("https://linkedin.com/in/ada")));
    for (int column : {CSVInvestorTableModel::NameColumn, CSVInvestorTableModel::ReasonColumn, CSVInvestorTableModel::ShortReasonColumn}) {
        EXPECT_EQ(cell(0, column).toString(), CSVInvestorTableModel::awaitingResearchText);
        EXPECT_TRUE(cell(0, column, CSVInvestorTableModel::MutedRole).toBool());
    }
    EXPECT_EQ(cell(0, CSVInvestorTableModel::ContactColumn).toString(), QStringLiteral("No"));

    EXPECT_EQ(cell(1, CSVInvestorTableModel::LinkColumn, CSVInvestorTableModel::LinkAddressRole).toUrl(),
              QUrl(QStringLiteral("HTTPS://www.linkedin.com/in/bo")));
    EXPECT_EQ(cell(1, CSVInvestorTableModel::NameColumn).toString(), CSVInvestorTableModel::awaitingResearchText);
    EXPECT_EQ(cell(1, CSVInvestorTableModel::ReasonColumn).toString(), QStringLiteral("Backs lab software"));
    EXPECT_FALSE(cell(1, CSVInvestorTableModel::ReasonColumn, CSVInvestorTableModel::MutedRole).toBool());
    EXPECT_EQ(cell(1, CSVInvestorTableModel::ContactColumn).toString(), QStringLiteral("Yes"));

    EXPECT_FALSE(cell(2, CSVInvestorTableModel::LinkColumn, CSVInvestorTableModel::LinkAddressRole).isValid()) << "only http and https open";
    EXPECT_TRUE(cell(2, CSVInvestorTableModel::LinkColumn, CSVInvestorTableModel::MutedRole).toBool());

    table.resize(1200, 400);
    table.show();
    const QRect remove = table.visualRect(model.index(1, CSVInvestorTableModel::RemoveColumn));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, remove.center());
    EXPECT_EQ(deleted, QList<QString>{QStringLiteral("HTTPS://www.linkedin.com/in/bo")});
}

TEST(CSVInvestorTableTest, AResearchResultUpdatesItsRowInPlace)
{
    QList<CombinedProfileData> rows;
    for (int index = 0; index < 10000; ++index)
        rows << CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/investor-%1").arg(index)));
    CSVInvestorTableView table;
    table.resize(1200, 800);
    table.show();
    table.setRows(rows);
    EXPECT_EQ(table.tableModel()->rowCount(), 10000);

    QSignalSpy resets(table.tableModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(table.tableModel(), &QAbstractItemModel::dataChanged);
    SupabaseProfile result;
    result.name = QStringLiteral("Investor 42");
    rows[42].supabaseData = result;
    table.setRows(rows);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).value<QModelIndex>().row(), 42);
}

} // namespace
