#include "app/ContentView.h"

#include "EmbeddedBackend.h"
#include "app/SidebarRow.h"
#include "app/SidebarView.h"
#include "features/onboarding/OnboardingView.h"
#include "features/outreach/InvestorOutreachView.h"
#include "features/profile/campaign/OutreachCampaignView.h"
#include "features/search/ExploreInvestorsView.h"
#include "models/SidebarSelection.h"

#include "platform/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "ui/NoticeStrip.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ContentViewTest : public ::testing::Test
{
protected:
    void SetUp() override { DelayScale::setFactor(0.01); }
    void TearDown() override
    {
        AuthService::shared().setShowOnboarding(false);
        SessionHelpers::signOut();
        DelayScale::setFactor(1.0);
    }

    static QString shownTitle(const ContentView &view)
    {
        if (qobject_cast<ExploreInvestorsView *>(view.detailWidget()))
            return QStringLiteral("Investor Database");
        if (auto *label = qobject_cast<QLabel *>(view.detailWidget()))
            return label->text();
        return {};
    }
    static QStringList highlightedRows(const ContentView &view)
    {
        QStringList names;
        for (SidebarRow *row : view.findChildren<SidebarRow *>()) {
            if (row->isHighlighted())
                names << row->text();
        }
        return names;
    }
};

TEST_F(ContentViewTest, StartsOnTheInvestorDatabaseWithItsRowHighlighted)
{
    ContentView view;
    QSignalSpy appeared(&view, &ContentView::screenAppeared);
    view.show();
    EXPECT_EQ(shownTitle(view), QStringLiteral("Investor Database"));
    EXPECT_EQ(view.shownScreenName(), QStringLiteral("Investor Database"));
    EXPECT_EQ(highlightedRows(view), QStringList{QStringLiteral("Investor Database")});
    EXPECT_GE(view.minimumWidth(), 800);
    EXPECT_GE(view.minimumHeight(), 500);
}

TEST_F(ContentViewTest, NamesOutsideTheTableShowViewNotImplemented)
{
    ContentView view;
    view.show();
    QSignalSpy appeared(&view, &ContentView::screenAppeared);
    view.viewModel()->selection()->setItem(SidebarItem(QStringLiteral("Profile"), QStringLiteral("person.circle.fill"), ScreenType::ProfileView));
    EXPECT_EQ(shownTitle(view), QStringLiteral("View not implemented"));
    ASSERT_EQ(appeared.count(), 1);
    EXPECT_EQ(appeared.at(0).at(0).toString(), QStringLiteral("Unknown"));
}

TEST_F(ContentViewTest, TheSameNameKeepsTheShownScreenWhateverTheEntrysIdOrIcon)
{
    ContentView view;
    view.show();
    QWidget *shown = view.detailWidget();
    QSignalSpy appeared(&view, &ContentView::screenAppeared);
    NotificationCenter::shared().post(QStringLiteral("NavigateToInvestorDatabase"));
    EXPECT_EQ(view.viewModel()->selection()->item()->systemImage(), QStringLiteral("magnifyingglass"));
    EXPECT_EQ(view.detailWidget(), shown);
    EXPECT_EQ(appeared.count(), 0);
}

// Every row of the sidebar opens the screen built for it.
TEST_F(ContentViewTest, EverySidebarRowOpensItsScreen)
{
    ContentView view;
    view.show();
    const QList<QPair<QString, const char *>> rows = {
        {QStringLiteral("Auto-Wizard"), "DashboardView"},
        {QStringLiteral("Investor Database"), "ExploreInvestorsView"},
        {QStringLiteral("My Investor Longlist"), "CSVUploadView"},
        {QStringLiteral("My Investor Shortlist"), "InvestorTableView"},
        {QStringLiteral("My Investor CRM"), "InvestorOutreachView"},
        {QStringLiteral("Outreach Campaign"), "OutreachCampaignView"},
        {QStringLiteral("LinkedIn Inbox"), "LinkedInInboxView"},
    };
    for (const auto &[name, screenClass] : rows) {
        auto *row = view.findChild<SidebarRow *>(QStringLiteral("sidebarRow_") + name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        row->click();
        ASSERT_NE(view.detailWidget(), nullptr) << name.toStdString();
        EXPECT_STREQ(view.detailWidget()->metaObject()->className(), screenClass) << name.toStdString();
    }
}

TEST_F(ContentViewTest, NavigationNotificationsMoveTheWindow)
{
    ContentView view;
    view.show();
    NotificationCenter::shared().post(QStringLiteral("NavigateToInvestorOutreach"));
    EXPECT_EQ(view.shownScreenName(), QStringLiteral("My Investor CRM"));
    EXPECT_TRUE(qobject_cast<InvestorOutreachView *>(view.detailWidget()));
    EXPECT_EQ(view.viewModel()->selection()->item()->systemImage(), QStringLiteral("envelope"));
    EXPECT_EQ(highlightedRows(view), QStringList{QStringLiteral("My Investor CRM")});

    NotificationCenter::shared().post(QStringLiteral("ShowExploreInvestorsView"), {{QStringLiteral("step"), 2}});
    EXPECT_EQ(shownTitle(view), QStringLiteral("Investor Database"));
    EXPECT_EQ(highlightedRows(view), QStringList{QStringLiteral("Investor Database")});

    view.viewModel()->setSidebarVisible(false);
    EXPECT_FALSE(view.sidebar()->isVisible());
    NotificationCenter::shared().post(QStringLiteral("OutreachProcessComplete"));
    EXPECT_TRUE(view.viewModel()->isSidebarVisible());
    EXPECT_TRUE(view.sidebar()->isVisible());
}

TEST_F(ContentViewTest, ObserversLiveWhileTheWindowIsShownAndNeverTwice)
{
    ContentView view;
    view.show();
    view.hide();
    view.show();
    QSignalSpy writes(view.viewModel()->selection(), &SidebarSelection::changed);
    NotificationCenter::shared().post(QStringLiteral("NavigateToInvestorOutreach"));
    EXPECT_EQ(writes.count(), 1);

    view.hide();
    NotificationCenter::shared().post(QStringLiteral("NavigateToInvestorDatabase"));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(view.viewModel()->selection()->item()->name(), QStringLiteral("My Investor CRM"));
}

TEST_F(ContentViewTest, AppearingWithASignedInUserStoresTheUpperCaseUserId)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    AuthService::shared().setShowOnboarding(false);
    Defaults::standard().remove(QStringLiteral("CurrentUserId"));
    ContentView view;
    view.show();
    const QString stored = Defaults::standard().text(QStringLiteral("CurrentUserId"));
    EXPECT_EQ(stored, AuthService::shared().currentUser()->id.toUpper());
    EXPECT_FALSE(QUuid::fromString(stored).isNull());
}

TEST_F(ContentViewTest, ClosingTheOnboardingSheetReturnsToTheInvestorDatabase)
{
    ContentView view;
    view.show();
    view.viewModel()->selection()->setItem(SidebarItem(QStringLiteral("LinkedIn Inbox"), QStringLiteral("message"), ScreenType::LinkedInInboxView));
    AuthService::shared().setShowOnboarding(true);
    auto *sheet = view.findChild<QDialog *>(QStringLiteral("ContentView_Onboarding"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitFor([sheet] { return sheet->isVisible(); }));

    sheet->reject();
    EXPECT_TRUE(sheet->isVisible()) << "Escape does not close the onboarding";
    sheet->close();
    EXPECT_FALSE(AuthService::shared().showOnboarding());
    EXPECT_TRUE(waitFor([&view] { return view.viewModel()->selection()->item()->name() == QStringLiteral("Investor Database"); }));
    EXPECT_EQ(view.viewModel()->selection()->item()->systemImage(), QStringLiteral("globe"));
    EXPECT_EQ(shownTitle(view), QStringLiteral("Investor Database"));
}

} // namespace

TEST_F(ContentViewTest, TheOutreachCampaignRowShowsTheCampaignEditor)
{
    ContentView view;
    view.show();
    view.viewModel()->selection()->setItem(SidebarItem(QStringLiteral("Outreach Campaign"), QStringLiteral("paperplane.circle.fill"), ScreenType::OutreachCampaignView));
    EXPECT_NE(qobject_cast<OutreachCampaignView *>(view.detailWidget()), nullptr);
    EXPECT_EQ(highlightedRows(view), QStringList{QStringLiteral("Outreach Campaign")});
}

namespace {

// The founder closes the onboarding sheet while "Complete" still saves; the save then fails:
// the main window says so and offers the onboarding again, with the answers and the deck chosen.
TEST_F(ContentViewTest, ACompletionFailingAfterTheSheetClosedIsSaidOnTheMainWindow)
{
    QTemporaryDir folder;
    const QString deck = folder.filePath(QStringLiteral("deck.pdf"));
    QFile deckFile(deck);
    ASSERT_TRUE(deckFile.open(QIODevice::WriteOnly));
    deckFile.write(QByteArrayLiteral("%PDF-1.4\n1 0 obj <<>> endobj\n%%EOF\n"));
    deckFile.close();
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    ContentView view;
    view.show();
    auto *notice = view.findChild<NoticeStrip *>(QStringLiteral("onboardingFailureNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isHidden());
    AuthService::shared().setShowOnboarding(true);
    auto *sheet = view.findChild<QDialog *>(QStringLiteral("ContentView_Onboarding"));
    ASSERT_TRUE(waitFor([sheet] { return sheet->isVisible(); }));
    OnboardingViewModel *model = sheet->findChild<OnboardingView *>()->viewModel();
    model->setCompanyName(QStringLiteral("Nimbus Labs"));
    model->setFileChooser([deck] { return std::optional<QString>(deck); });
    model->selectPitchDeck();

    EmbeddedBackend *backend = AuthService::shared().embeddedBackend();
    const quint16 port = backend->port();
    backend->stop();
    model->runCompletionFlow();
    sheet->close();
    const bool said = waitFor([notice] { return !notice->isHidden(); });
    ASSERT_TRUE(backend->start(AppSettings::shared().dataDirectory(), port));
    ASSERT_TRUE(said);
    EXPECT_TRUE(notice->message().startsWith(QStringLiteral("Your onboarding could not be completed: "))) << notice->message().toStdString();

    QTest::mouseClick(notice->findChild<QPushButton *>(QStringLiteral("onboardingFailureReopen")), Qt::LeftButton);
    EXPECT_TRUE(AuthService::shared().showOnboarding());
    EXPECT_TRUE(notice->isHidden());
    // A new sheet, over the kept answers.
    ASSERT_TRUE(waitFor([&view] {
        auto *reopened = view.findChild<QDialog *>(QStringLiteral("ContentView_Onboarding"));
        return reopened && reopened->isVisible();
    }));
    auto *again = view.findChild<QDialog *>(QStringLiteral("ContentView_Onboarding"))->findChild<OnboardingView *>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<QLineEdit *>(QStringLiteral("companyNameField"))->text(), QStringLiteral("Nimbus Labs"));
    // Complete, tried again, stores the deck chosen before the failure with the answers.
    ASSERT_TRUE(runVoidTask(again->viewModel()->runCompletionFlow()));
    EXPECT_EQ(again->viewModel()->pitchDeckUploadState().kind, PitchDeckUploadState::Kind::Success);
    EXPECT_EQ(again->viewModel()->pitchDeckUploadState().value, QStringLiteral("deck.pdf"));
    ASSERT_TRUE(AuthService::shared().currentProfile().has_value());
    EXPECT_EQ(AuthService::shared().currentProfile()->companyName, QStringLiteral("Nimbus Labs"));
}

} // namespace
