#include "app/AppDelegate.h"
#include "app/BannerCard.h"
#include "app/ContentView.h"
#include "app/FlagBinding.h"
#include "app/LoginView.h"
#include "app/MainWindow.h"
#include "app/lumenvale_DorizozoApp.h"

#include "SessionHelpers.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "services/auth/AuthService.h"
#include "services/infra/PopupManager.h"
#include "services/infra/UpdateManager.h"
#include "support/RunTask.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class AppSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DelayScale::setFactor(0.01);
        m_app.start();
    }
    void TearDown() override
    {
        AuthService::shared().setShowOnboarding(false);
        AuthService::shared().setShowNewPasswordView(false);
        SessionHelpers::signOut();
        DelayScale::setFactor(1.0);
    }

    template<typename Root>
    bool rootIs() const
    {
        return waitFor([this] { return qobject_cast<Root *>(m_app.window()->root()) != nullptr; });
    }

    lumenvale_DorizozoApp m_app;
};

TEST_F(AppSceneTest, TheRootFollowsTheSessionAndStartsFreshEachTime)
{
    ASSERT_TRUE(rootIs<LoginView>());
    EXPECT_GE(m_app.window()->minimumWidth(), 800);
    EXPECT_GE(m_app.window()->minimumHeight(), 600);

    ASSERT_TRUE(SessionHelpers::signUpFresh());
    AuthService::shared().setShowOnboarding(false);
    ASSERT_TRUE(rootIs<ContentView>());
    auto *content = qobject_cast<ContentView *>(m_app.window()->root());
    NotificationCenter::shared().post(QStringLiteral("NavigateToInvestorOutreach"));
    EXPECT_EQ(content->shownScreenName(), QStringLiteral("My Investor CRM"));

    SessionHelpers::signOut();
    ASSERT_TRUE(rootIs<LoginView>());
}

TEST_F(AppSceneTest, SigningInAgainBuildsANewMainWindowAtTheInvestorDatabase)
{
    const QString email = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(email));
    AuthService::shared().setShowOnboarding(false);
    ASSERT_TRUE(rootIs<ContentView>());
    NotificationCenter::shared().post(QStringLiteral("NavigateToInvestorOutreach"));
    SessionHelpers::signOut();
    ASSERT_TRUE(rootIs<LoginView>());

    ASSERT_TRUE(SessionHelpers::signIn(email));
    ASSERT_TRUE(rootIs<ContentView>());
    EXPECT_EQ(qobject_cast<ContentView *>(m_app.window()->root())->shownScreenName(), QStringLiteral("Investor Database"));
}

TEST_F(AppSceneTest, TheFileMenuOffersNoNewWindowAndQuitIsControlQ)
{
    QStringList items;
    for (QAction *menu : m_app.window()->menuBar()->actions()) {
        if (menu->menu() && menu->text().remove(QLatin1Char('&')) == QStringLiteral("File")) {
            for (QAction *item : menu->menu()->actions())
                items << item->text().remove(QLatin1Char('&'));
        }
    }
    EXPECT_EQ(items, QStringList{QStringLiteral("Quit")});
    EXPECT_EQ(m_app.window()->quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(AppSceneTest, ARecoveryLinkOpensTheNewPasswordSheetAndAForeignLinkDoesNot)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    AuthService::shared().setShowOnboarding(false);
    ASSERT_TRUE(rootIs<ContentView>());
    auto *content = qobject_cast<ContentView *>(m_app.window()->root());
    const auto sheet = [content] { return content->findChild<QDialog *>(QStringLiteral("ContentView_NewPassword")); };

    m_app.handleOpenedUrl(QUrl(QStringLiteral("https://example.com/pricing#section=plans")));
    m_app.handleOpenedUrl(QUrl(QStringLiteral("dorizozo://reset-password#type=signup&access_token=abc")));
    EXPECT_FALSE(waitFor([&] { return sheet() != nullptr; }, std::chrono::milliseconds(300)));
    EXPECT_FALSE(AuthService::shared().showNewPasswordView());

    // A real recovery link carries the session's tokens in its fragment.
    const auto session = AuthService::shared().storedSessionTokensForTesting();
    QUrl link(QStringLiteral("dorizozo://reset-password"));
    link.setFragment(QStringLiteral("access_token=%1&refresh_token=%2&type=recovery").arg(session.first, session.second));
    m_app.handleOpenedUrl(link);
    ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(PopupManager::shared().registeredPopups().contains(QStringLiteral("ContentView_NewPassword")));
}

TEST_F(AppSceneTest, TheBannersFollowTheUpdateServiceOneAtATime)
{
    m_app.updateAvailabilityChanged(true);
    EXPECT_TRUE(m_app.showUpdateBanner()->value());
    ASSERT_NE(m_app.updateBanner(), nullptr);

    // The later report wins.
    m_app.upToDateMessageChanged(true);
    EXPECT_TRUE(m_app.showUpToDateBanner()->value());
    EXPECT_FALSE(m_app.showUpdateBanner()->value());
    EXPECT_EQ(m_app.updateBanner(), nullptr);
    ASSERT_NE(m_app.upToDateBanner(), nullptr);

    // The up-to-date banner hides itself about four seconds later.
    EXPECT_TRUE(waitFor([this] { return !m_app.showUpToDateBanner()->value(); }));
    EXPECT_EQ(m_app.upToDateBanner(), nullptr);

    // A repeated value is no change: the dismissed banner stays hidden.
    m_app.upToDateMessageChanged(true);
    EXPECT_FALSE(m_app.showUpToDateBanner()->value());
}

TEST_F(AppSceneTest, ADismissedUpdateBannerReturnsOnlyAfterTheUpdateWasWithdrawn)
{
    m_app.updateAvailabilityChanged(true);
    m_app.showUpdateBanner()->setValue(false);
    m_app.updateAvailabilityChanged(true);
    EXPECT_FALSE(m_app.showUpdateBanner()->value());
    m_app.updateAvailabilityChanged(false);
    m_app.updateAvailabilityChanged(true);
    EXPECT_TRUE(m_app.showUpdateBanner()->value());
    m_app.updateAvailabilityChanged(false);
    EXPECT_FALSE(m_app.showUpdateBanner()->value());
}

TEST_F(AppSceneTest, AnUpdateFoundByTheServiceRaisesTheBanner)
{
    Q_EMIT UpdateManager::shared().updater().didFindValidUpdate(AppcastItem{QStringLiteral("999.0.0"), QStringLiteral("999.0.0"), QUrl(), QString()});
    EXPECT_TRUE(waitFor([this] { return m_app.showUpdateBanner()->value(); }));
}

TEST_F(AppSceneTest, QuittingClosesPopupsAnnouncesItAndEndsRunningChildren)
{
    auto *child = new QProcess(&m_app);
    child->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child->waitForStarted());
    ProcessRegistry::shared().track(child);

    bool popupClosed = false;
    PopupManager::shared().registerPopup(QStringLiteral("AppSceneTest_Popup"), [&popupClosed] { popupClosed = true; });
    int announcements = 0;
    QObject receiver;
    NotificationCenter::shared().observe(QStringLiteral("AppWillTerminate"), &receiver, [&announcements](const QVariantMap &) { ++announcements; });
    QSignalSpy replied(m_app.delegate(), &AppDelegate::terminationReplied);

    m_app.window()->quitAction()->trigger();
    EXPECT_TRUE(popupClosed);
    ASSERT_TRUE(waitFor([&replied] { return replied.count() == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(child->state(), QProcess::NotRunning);

    // A second request while shutting down starts nothing new.
    m_app.requestQuit();
    EXPECT_EQ(replied.count(), 1);
}

TEST_F(AppSceneTest, SigningOutEndsTheChildrenOfTheOldSession)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    AuthService::shared().setShowOnboarding(false);
    ASSERT_TRUE(rootIs<ContentView>());
    auto *child = new QProcess(&m_app);
    child->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child->waitForStarted());
    ProcessRegistry::shared().track(child);

    SessionHelpers::signOut();
    EXPECT_TRUE(waitFor([child] { return child->state() == QProcess::NotRunning; }, std::chrono::seconds(10)));
}

} // namespace
