#include "app/AppDelegate.h"
#include "app/BannerCard.h"
#include "app/ContentView.h"
#include "app/FlagBinding.h"
#include "app/LoginView.h"
#include "app/MainWindow.h"
#include "app/NewPasswordView.h"
#include "app/lumenvale_DorizozoApp.h"
#include "features/profile/campaign/OutreachCampaignView.h"
#include "features/profile/campaign/OutreachCampaignViewModel.h"
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "models/SidebarSelection.h"

#include "services/runs/RunCenter.h"
#include "ui/NoticeStrip.h"
#include "support/SessionHelpers.h"
#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "platform/SoftwareUpdater.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "services/infra/PopupManager.h"
#include "services/infra/UpdateManager.h"
#include "support/RunTask.h"
#include "ui/FloatingPanel.h"
#include "support/TestProfileTables.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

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

    // The update service is shared by the whole test run; the scene starts from "nothing reported".
    void forgetEarlierUpdateReports()
    {
        m_app.updateAvailabilityChanged(false);
        m_app.upToDateMessageChanged(false);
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

TEST_F(AppSceneTest, ASignOutTakesTheAccountsFloatingPanelsOffTheScreen)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    AuthService::shared().setShowOnboarding(false);
    ASSERT_TRUE(rootIs<ContentView>());
    FloatingPanel review(QSize(300, 200));
    review.present(false);
    ASSERT_TRUE(review.isVisible());

    SessionHelpers::signOut();
    ASSERT_TRUE(rootIs<LoginView>());
    EXPECT_FALSE(review.isVisible()) << "the last founder's panel is gone with the session";
    EXPECT_TRUE(review.isIntentionallyHidden());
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
    const QString email = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(email));
    AuthService::shared().setShowOnboarding(false);
    SessionHelpers::signOut();
    ASSERT_TRUE(rootIs<LoginView>());

    m_app.handleOpenedUrl(QStringLiteral("https://example.com/pricing#type=recovery&access_token=abc"));
    m_app.handleOpenedUrl(QStringLiteral("dorizozo://reset-password#type=signup&access_token=abc"));
    EXPECT_FALSE(AuthService::shared().showNewPasswordView());
    EXPECT_TRUE(rootIs<LoginView>());

    // The founder asks for a recovery e-mail; the embedded backend leaves it in its outbox.
    const auto requested = runTask(AuthService::shared().supabase()->requestPasswordRecovery(email));
    ASSERT_TRUE(requested && bool(*requested));
    const QString link = SessionHelpers::newestRecoveryLink();
    ASSERT_FALSE(link.isEmpty());
    m_app.handleOpenedUrl(link);
    ASSERT_TRUE(waitFor([] { return AuthService::shared().showNewPasswordView(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(rootIs<ContentView>());
    // Sheets belong to the window, whatever screen presents them.
    const auto sheet = [this] { return m_app.window()->findChild<QDialog *>(QStringLiteral("ContentView_NewPassword")); };
    ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->isVisible(); }));
    EXPECT_NE(sheet()->findChild<NewPasswordView *>(), nullptr);
    EXPECT_TRUE(PopupManager::shared().registeredPopups().contains(QStringLiteral("ContentView_NewPassword")));
}

// A recovery link for another founder, opened while one is signed in, signs that founder in
// over the window: the last founder's screens and panels go as at a sign-out, and the new
// password sheet stands on a shell of the new founder's own, which stays when it is cancelled.
TEST_F(AppSceneTest, ARecoveryLinkForAnotherFounderReplacesTheLastFoundersScreens)
{
    const QString second = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(second));
    SessionHelpers::signOut();
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    const QString first = AuthService::shared().currentUser()->id;
    AuthService::shared().setShowOnboarding(false);
    ASSERT_TRUE(rootIs<ContentView>());
    const QPointer<QWidget> firstShell = m_app.window()->root();
    FloatingPanel review(QSize(300, 200));
    review.present(false);
    ASSERT_TRUE(review.isVisible());

    const auto requested = runTask(AuthService::shared().supabase()->requestPasswordRecovery(second));
    ASSERT_TRUE(requested && bool(*requested));
    const QString link = SessionHelpers::newestRecoveryLink();
    ASSERT_FALSE(link.isEmpty());
    m_app.handleOpenedUrl(link);
    const auto sheet = [this] { return m_app.window()->findChild<QDialog *>(QStringLiteral("ContentView_NewPassword")); };
    ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->isVisible(); }, std::chrono::seconds(20)));
    ASSERT_NE(AuthService::shared().currentUser()->id, first);

    EXPECT_TRUE(firstShell.isNull() || m_app.window()->root() != firstShell.data()) << "the first founder's screens are gone";
    EXPECT_TRUE(qobject_cast<ContentView *>(m_app.window()->root()) != nullptr);
    EXPECT_FALSE(review.isVisible()) << "the first founder's panel is off the screen";
    QTest::mouseClick(sheet()->findChild<QPushButton *>(QStringLiteral("cancelNewPasswordButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !sheet() || !sheet()->isVisible(); }));
    const QPointer<QWidget> secondShell = m_app.window()->root();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_app.window()->root(), secondShell.data()) << "the second founder's shell stays";
}

TEST_F(AppSceneTest, TheBannersFollowTheUpdateServiceOneAtATime)
{
    forgetEarlierUpdateReports();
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
    forgetEarlierUpdateReports();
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
    // A manual check starts from "no update"; with no feed set up it then fails quietly.
    UpdateManager::shared().checkForUpdates(false);
    ASSERT_FALSE(m_app.showUpdateBanner()->value());
    Q_EMIT UpdateManager::shared().updater().didFindValidUpdate(AppcastItem{QStringLiteral("999.0.0"), QStringLiteral("999.0.0"), QUrl(), QString()});
    EXPECT_TRUE(waitFor([this] { return m_app.showUpdateBanner()->value(); }));
}

TEST_F(AppSceneTest, ClickingTheUpdateBannerRequestsTheInstallOnceAndHidesIt)
{
    Q_EMIT UpdateManager::shared().updater().didFindValidUpdate(AppcastItem{QStringLiteral("999.0.0"), QStringLiteral("999.0.0"), QUrl(), QString()});
    ASSERT_TRUE(waitFor([] { return UpdateManager::shared().isUpdateAvailable(); }));
    forgetEarlierUpdateReports();
    m_app.updateAvailabilityChanged(true);
    QPointer<BannerCard> banner = m_app.updateBanner();
    ASSERT_NE(banner, nullptr);
    const auto installRequests = [] {
        int count = 0;
        for (const LogEntry &entry : SystemLog::shared().entries())
            count += entry.message.contains(QStringLiteral("INSTALL: Starting installUpdate()")) ? 1 : 0;
        return count;
    };
    const int before = installRequests();

    QTest::mouseClick(banner, Qt::LeftButton, {}, banner->rect().center());
    EXPECT_EQ(installRequests(), before + 1);
    EXPECT_FALSE(m_app.showUpdateBanner()->value());
    // On its way out the banner takes no more clicks.
    ASSERT_NE(banner, nullptr);
    QTest::mouseClick(banner, Qt::LeftButton, {}, banner->rect().center());
    EXPECT_EQ(installRequests(), before + 1);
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
    // The registry ignores a close-all that follows an earlier one too closely.
    ASSERT_TRUE(waitFor([] { return !PopupManager::shared().isClosingAllPopups(); }));

    m_app.window()->quitAction()->trigger();
    EXPECT_TRUE(popupClosed);
    ASSERT_TRUE(waitFor([&replied] { return replied.count() == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(child->state(), QProcess::NotRunning);

    // A second request while shutting down starts nothing new.
    m_app.requestQuit();
    EXPECT_EQ(replied.count(), 1);
}

// Quitting while research runs ends the run: the window says so, and what is kept, while the
// shutdown runs.
TEST_F(AppSceneTest, QuittingWhileResearchRunsSaysTheRunStopsAndWhatIsKept)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    AuthService::shared().setShowOnboarding(false);
    ASSERT_TRUE(rootIs<ContentView>());
    auto *content = qobject_cast<ContentView *>(m_app.window()->root());
    auto *notice = content->findChild<NoticeStrip *>(QStringLiteral("quitResearchNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisibleTo(content));

    QObject research;
    ASSERT_NE(RunCenter::shared().beginRun(RunKind::LongListResearch, &research, [] {}), nullptr);
    QSignalSpy replied(m_app.delegate(), &AppDelegate::terminationReplied);
    ASSERT_TRUE(waitFor([] { return !PopupManager::shared().isClosingAllPopups(); }));
    m_app.window()->quitAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return notice->isVisibleTo(content) || replied.count() > 0; }));
    EXPECT_EQ(replied.count(), 0) << "the words show before the shutdown ends";
    EXPECT_TRUE(notice->isVisibleTo(content));
    EXPECT_EQ(notice->message(), ContentView::researchStopsOnQuitText());
    ASSERT_TRUE(waitFor([&replied] { return replied.count() == 1; }, std::chrono::seconds(20)));
    RunCenter::shared().endRun(&research);
}

// Quitting with unsaved campaign edits asks first: Cancel keeps the application running with the
// edits, Save stores them and then quits.
TEST_F(AppSceneTest, QuittingWithUnsavedEditsAsksFirstAndSaveStoresThemBeforeQuitting)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    ASSERT_TRUE(SessionHelpers::writeOnboardedProfile());
    const QString user = AuthService::shared().currentUser()->id;
    Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(user), true);
    const auto forgetFlag = qScopeGuard([&user] { Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(user), false); });
    ASSERT_TRUE(rootIs<ContentView>());
    auto *content = qobject_cast<ContentView *>(m_app.window()->root());
    // The new account's onboarding sheet, closed, leads back to the investor database first.
    QSignalSpy selected(content->viewModel()->selection(), &SidebarSelection::changed);
    AuthService::shared().setShowOnboarding(false);
    ASSERT_TRUE(waitFor([&] { return !selected.isEmpty(); }));
    QTest::mouseClick(content->findChild<QWidget *>(QStringLiteral("sidebarRow_Outreach Campaign")), Qt::LeftButton);
    OutreachCampaignView *campaign = nullptr;
    ASSERT_TRUE(waitFor([&] {
        campaign = qobject_cast<OutreachCampaignView *>(content->detailWidget());
        return campaign && !campaign->findChildren<QLineEdit *>(QStringLiteral("stepTitle")).isEmpty();
    }));
    QLineEdit *title = campaign->findChildren<QLineEdit *>(QStringLiteral("stepTitle")).first();
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Warm opener"));
    ASSERT_TRUE(campaign->viewModel()->store()->hasUnsavedChanges()) << title->text().toStdString();
    QSignalSpy replied(m_app.delegate(), &AppDelegate::terminationReplied);
    ASSERT_TRUE(waitFor([] { return !PopupManager::shared().isClosingAllPopups(); }));

    const auto answer = [this](const char *button) {
        m_app.window()->quitAction()->trigger();
        QPointer<QMessageBox> prompt;
        EXPECT_TRUE(waitFor([&] { return (prompt = m_app.window()->findChild<QMessageBox *>(QStringLiteral("unsavedEditsPrompt"))) && prompt->isVisible(); }));
        if (!prompt)
            return;
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Quit"));
        QTest::mouseClick(prompt->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        // Gone once the answer has been taken.
        EXPECT_TRUE(waitFor([&] { return prompt.isNull(); }));
    };
    answer("unsavedCancelButton");
    EXPECT_EQ(replied.count(), 0) << "Cancel keeps the application running";
    EXPECT_EQ(title->text(), QStringLiteral("Warm opener"));

    answer("unsavedSaveButton");
    ASSERT_TRUE(waitFor([&replied] { return replied.count() == 1; }, std::chrono::seconds(20)));
    const auto rows = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("outreach_sequences")).select().eq(QStringLiteral("user_id"), user).eq(QStringLiteral("sequence_order"), qint64(0)).execute());
    ASSERT_TRUE(rows && *rows && !(*rows)->rows().isEmpty());
    EXPECT_EQ((*rows)->rows().first()[QStringLiteral("message_title")].toString(), QStringLiteral("Warm opener"));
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
    EXPECT_TRUE(waitFor([child] { return child->state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
}

} // namespace
