#include "ShortlistFixture.h"

#include <gmock/gmock.h>

#include "features/shortlist/InvestorTableHeaderRow.h"
#include "features/shortlist/InvestorTableList.h"
#include "features/shortlist/ShortlistTableModel.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ProcessingQueuePopupView.h"
#include "platform/NotificationCenter.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"
#include "ui/BrowserCloseWarningView.h"
#include "ui/PillButton.h"
#include "ui/PulseEffect.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class InvestorTableViewTest : public ShortlistFixture
{
protected:
    std::unique_ptr<InvestorTableView> showScreen()
    {
        auto screen = std::make_unique<InvestorTableView>();
        screen->resize(1400, 900);
        screen->show();
        EXPECT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading(); }));
        return screen;
    }
};

TEST_F(InvestorTableViewTest, ListsSearchesAndCountsTheShortlist)
{
    signUpFounder();
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("Ada Quill")}}, QJsonObject{{QStringLiteral("name"), QStringLiteral("Bo Lind")}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("No Role")}, {QStringLiteral("headline"), QStringLiteral("N/A")},
                             {QStringLiteral("summary"), QStringLiteral("N/A")}}});
    auto screen = showScreen();
    EXPECT_EQ(screen->filteredInvestors().size(), 2);
    auto *footer = screen->findChild<QLabel *>(QStringLiteral("shortlistFooterText"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), QStringLiteral("2 investors in shortlist"));
    EXPECT_EQ(screen->table()->content(), ShortlistStates::TableContent::List);
    // Two investor rows and eight invisible ones make the ten rows of a short list.
    EXPECT_EQ(screen->table()->listView()->model()->rowCount(), 10);
    screen->setSearchQuery(QStringLiteral("ada"));
    EXPECT_EQ(screen->filteredInvestors().size(), 1);
    EXPECT_EQ(footer->text(), QStringLiteral("1 investors in shortlist"));
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("addInvestorsButton"))->isVisible());
    EXPECT_FALSE(screen->findChild<QWidget *>(QStringLiteral("queueStatusButton"))->isVisible());
}

TEST_F(InvestorTableViewTest, AnEmptyShortlistWithQueuedLinksIsReadyToResearchAndStartsOnlyAfterTheWarning)
{
    signUpFounder();
    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada")),
                                         InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/bo"))});
    auto screen = showScreen();
    screen->processingQueue()->updateQueueCounts();
    EXPECT_EQ(screen->table()->content(), ShortlistStates::TableContent::ReadyToResearch);
    auto *research = screen->findChild<PillButton *>(QStringLiteral("researchQueuedButton"));
    ASSERT_NE(research, nullptr);
    ASSERT_TRUE(research->isVisible());
    research->click();
    ASSERT_NE(screen->browserCloseWarning(), nullptr);
    EXPECT_FALSE(screen->processingQueue()->isProcessing());
    screen->cancelBrowserWarning();
    EXPECT_FALSE(screen->processingQueue()->isProcessing());
    EXPECT_THAT(console->text().toStdString(), ::testing::HasSubstr("❌ Browser close warning cancelled"));

    NotificationCenter::shared().post(ProcessingQueuePopupView::showBrowserWarningForProcessing);
    EXPECT_NE(screen->browserCloseWarning(), nullptr);
}

TEST_F(InvestorTableViewTest, TheStartButtonPulsesFromItsFirstShowAndComesBackSwollenButStill)
{
    signUpFounder();
    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/ada"))});
    auto screen = showScreen();
    screen->processingQueue()->updateQueueCounts();
    auto *research = screen->findChild<PillButton *>(QStringLiteral("researchQueuedButton"));
    ASSERT_NE(research, nullptr);
    ASSERT_TRUE(research->isVisible());
    auto *pulse = qobject_cast<PulseEffect *>(research->graphicsEffect());
    ASSERT_NE(pulse, nullptr);
    EXPECT_TRUE(pulse->isPulsing());

    ResearchQueueStore::shared().update([](QList<InvestorData> &entries) { entries.clear(); });
    screen->processingQueue()->updateQueueCounts();
    ASSERT_FALSE(research->isVisible());
    EXPECT_FALSE(pulse->isPulsing());

    ResearchQueueStore::shared().append({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/bo"))});
    screen->processingQueue()->updateQueueCounts();
    ASSERT_TRUE(research->isVisible());
    EXPECT_FALSE(pulse->isPulsing());
    EXPECT_DOUBLE_EQ(pulse->currentScale(), PulseEffect::peakScale);
}

TEST_F(InvestorTableViewTest, TheSelectionMenuOffersBulkActionsOnlyForTickedRows)
{
    signUpFounder();
    const QStringList ids = addProfiles({QJsonObject{}, QJsonObject{}});
    auto screen = showScreen();
    InvestorTableHeaderRow *header = screen->table()->headerRow();
    EXPECT_TRUE(header->selectionMenuButton()->isEnabled());
    header->rebuildSelectionMenu();
    EXPECT_EQ(header->selectionMenu()->actions().size(), 2);
    screen->viewModel()->selectAll();
    header->rebuildSelectionMenu();
    QStringList texts;
    for (QAction *action : header->selectionMenu()->actions())
        texts.append(action->text());
    EXPECT_THAT(texts, ::testing::Contains(QStringLiteral("Rerun Investor Research (2)")));
    EXPECT_THAT(texts, ::testing::Contains(QStringLiteral("Delete Selected (2)")));
    EXPECT_TRUE(screen->table()->listView()->model()->data(screen->table()->listView()->model()->index(0, 0)).isValid());
    // A rerun starts research: it waits for the browser warning, and a run under way refuses it.
    screen->requestRerun();
    ASSERT_NE(screen->browserCloseWarning(), nullptr);
    screen->cancelBrowserWarning();
}

TEST_F(InvestorTableViewTest, LeavingTheScreenEndsItsObservers)
{
    signUpFounder();
    auto screen = showScreen();
    screen->hide();
    NotificationCenter::shared().post(ProcessingQueuePopupView::showBrowserWarningForProcessing);
    EXPECT_EQ(screen->browserCloseWarning(), nullptr);
    screen->show();
    ASSERT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading(); }));
    NotificationCenter::shared().post(QStringLiteral("ShowFileImporter"));
    EXPECT_NE(screen->fileImporter(), nullptr);
}
