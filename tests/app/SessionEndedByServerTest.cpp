// A session the server ended (a sign-out elsewhere, or it ran out) ends in the app at the first
// request it refuses, through the application's own shell: the sign-in screen comes and says so,
// the account's unsaved campaign edits and its typing are kept, and they come back when it signs
// in again, never to another account. The same holds when Sign Out's own save finds the session
// over, and for a stored session the server refuses when the app starts.
#include "app/ContentView.h"
#include "app/LoginView.h"
#include "app/MainWindow.h"
#include "app/SidebarRow.h"
#include "app/lumenvale_DorizozoApp.h"
#include "features/profile/campaign/OutreachCampaignView.h"
#include "features/profile/campaign/OutreachCampaignViewModel.h"
#include "features/profile/questionnaire/ProfileQuestionsViewModel.h"
#include "models/SidebarSelection.h"
#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "services/profile/ProfileDocument.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "ui/NoticeStrip.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString keptWords = QStringLiteral("Your session ended, so you were signed out. Your unsaved changes are kept: sign in again to get them back.");
const UnsavedWork::Place notePlace{QStringLiteral("test/note"), QStringLiteral("your note"), false};

class SessionEndedByServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DelayScale::setFactor(0.01);
        m_app.start();
    }
    void TearDown() override
    {
        SessionServices::currentProfileDocument().discardEdits();
        SessionServices::currentUnsavedWork().discardAll();
        AuthService::shared().setShowOnboarding(false);
        SessionHelpers::signOut();
        for (const QString &user : std::as_const(m_answered))
            Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(user), false);
        DelayScale::setFactor(1.0);
    }

    // A new founder who finished the onboarding and the questionnaire, at the main window.
    QString signUpFounder()
    {
        const QString email = SessionHelpers::uniqueEmail();
        EXPECT_TRUE(SessionHelpers::signUpFresh(email));
        EXPECT_TRUE(SessionHelpers::writeOnboardedProfile());
        const QString user = AuthService::shared().currentUser()->id;
        Defaults::standard().setFlag(ProfileQuestionsViewModel::completedKey(user), true);
        m_answered.append(user);
        // The new account's onboarding sheet, closed, leads back to the investor database first.
        ContentView *content = shell();
        EXPECT_NE(content, nullptr);
        if (!content)
            return email;
        QSignalSpy selected(content->viewModel()->selection(), &SidebarSelection::changed);
        AuthService::shared().setShowOnboarding(false);
        EXPECT_TRUE(waitFor([&] { return !selected.isEmpty(); }));
        return email;
    }

    ContentView *shell() const
    {
        ContentView *content = nullptr;
        waitFor([&] { return (content = qobject_cast<ContentView *>(m_app.window()->root())) != nullptr; });
        return content;
    }
    LoginView *signInScreen() const
    {
        LoginView *login = nullptr;
        waitFor([&] { return (login = qobject_cast<LoginView *>(m_app.window()->root())) != nullptr; });
        return login;
    }
    // The words the sign-in screen says of the ended session; empty while it says nothing.
    static QString sessionEndedWords(LoginView *login)
    {
        auto *notice = login ? login->findChild<NoticeStrip *>(QStringLiteral("sessionEndedNotice")) : nullptr;
        return notice && notice->isVisible() ? notice->message() : QString();
    }

    static void open(ContentView *content, const QString &row)
    {
        auto *sidebarRow = content->findChild<SidebarRow *>(QStringLiteral("sidebarRow_") + row);
        ASSERT_NE(sidebarRow, nullptr);
        QTest::mouseClick(sidebarRow, Qt::LeftButton);
    }
    static QLineEdit *firstStepTitle(QWidget *screen)
    {
        QList<QLineEdit *> titles = screen->findChildren<QLineEdit *>(QStringLiteral("stepTitle"));
        std::stable_sort(titles.begin(), titles.end(), [screen](const QLineEdit *a, const QLineEdit *b) {
            return a->mapTo(screen, QPoint()).y() < b->mapTo(screen, QPoint()).y();
        });
        return titles.isEmpty() ? nullptr : titles.first();
    }
    OutreachCampaignView *openCampaign()
    {
        ContentView *content = shell();
        if (!content)
            return nullptr;
        open(content, QStringLiteral("Outreach Campaign"));
        OutreachCampaignView *campaign = nullptr;
        waitFor([&] {
            campaign = qobject_cast<OutreachCampaignView *>(content->detailWidget());
            return campaign && !campaign->viewModel()->store()->isLoading() && firstStepTitle(campaign);
        });
        return campaign;
    }
    static void retype(QLineEdit *input, const QString &text)
    {
        input->setFocus();
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, text);
    }

    lumenvale_DorizozoApp m_app;
    QStringList m_answered;
};

// Typing held in the campaign and through the home of unsaved typing: the server ends the
// session, going to the Investor Database brings the sign-in screen with the words; another
// account sees none of it; the same account signed in again has all of it back.
TEST_F(SessionEndedByServerTest, TheNextRequestBringsTheSignInScreenAndTheTypingComesBackAtTheSignIn)
{
    struct Case
    {
        const char *label;
        bool campaign;
        bool held;
    };
    const QList<Case> cases{
        {"a step title typed over on the campaign", true, false},
        {"typing held through the home", false, true},
        {"both", true, true},
    };
    const QString other = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(other));
    SessionHelpers::signOut();
    const QString email = signUpFounder();
    int round = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        if (!AuthService::shared().isAuthenticated()) {
            ASSERT_TRUE(SessionHelpers::signIn(email));
        }
        const QString typed = QStringLiteral("Typed before the server ended it %1").arg(++round);
        if (test.campaign) {
            OutreachCampaignView *campaign = openCampaign();
            ASSERT_NE(campaign, nullptr);
            retype(firstStepTitle(campaign), typed);
            ASSERT_TRUE(SessionServices::currentProfileDocument().hasUnsavedChanges());
        }
        if (test.held)
            SessionServices::currentUnsavedWork().hold(notePlace, typed);

        ASSERT_TRUE(SessionHelpers::endSessionOnServer());
        ContentView *content = shell();
        ASSERT_NE(content, nullptr);
        open(content, QStringLiteral("Investor Database"));
        LoginView *login = signInScreen();
        ASSERT_NE(login, nullptr) << "the refused request ends the session in the app";
        EXPECT_TRUE(waitFor([&] { return sessionEndedWords(login) == keptWords; })) << sessionEndedWords(login).toStdString();
        EXPECT_FALSE(AuthService::shared().isAuthenticated());
        EXPECT_FALSE(AuthService::shared().currentUser().has_value());
        EXPECT_TRUE(Defaults::standard().text(QStringLiteral("CurrentUserId")).isEmpty());
        EXPECT_FALSE(AuthService::shared().supabase()->storedSession().has_value());

        ASSERT_TRUE(SessionHelpers::signIn(other));
        ASSERT_NE(shell(), nullptr);
        EXPECT_FALSE(SessionServices::currentProfileDocument().hasUnsavedChanges()) << "another account sees none of it";
        EXPECT_TRUE(SessionServices::currentUnsavedWork().isEmpty());
        EXPECT_EQ(SessionServices::currentUnsavedWork().held(notePlace.key), QJsonValue());
        // The other account has no profile: its onboarding is not what this test looks at.
        AuthService::shared().setShowOnboarding(false);
        SessionHelpers::signOut();
        ASSERT_NE(signInScreen(), nullptr);
        EXPECT_EQ(sessionEndedWords(signInScreen()), QString()) << "a sign-out here is no session the server ended";

        ASSERT_TRUE(SessionHelpers::signIn(email));
        if (test.campaign) {
            OutreachCampaignView *campaign = openCampaign();
            ASSERT_NE(campaign, nullptr);
            EXPECT_EQ(firstStepTitle(campaign)->text(), typed);
            EXPECT_TRUE(SessionServices::currentProfileDocument().hasUnsavedChanges());
        }
        EXPECT_EQ(SessionServices::currentUnsavedWork().heldText(notePlace.key), test.held ? typed : QString());
        SessionServices::currentProfileDocument().discardEdits();
        SessionServices::currentUnsavedWork().discardAll();
    }
}

// The founder presses Sign Out before any request noticed the ended session and answers Save: the
// save finds the session over, and the founder is at the sign-in screen with the edits kept, not
// at a save that cannot work.
TEST_F(SessionEndedByServerTest, SaveAtSignOutFindingTheSessionOverKeepsTheTypingForTheSignIn)
{
    const QString email = signUpFounder();
    OutreachCampaignView *campaign = openCampaign();
    ASSERT_NE(campaign, nullptr);
    const QString typed = QStringLiteral("Typed, then signed out elsewhere");
    retype(firstStepTitle(campaign), typed);
    ASSERT_TRUE(SessionHelpers::endSessionOnServer());

    QTest::mouseClick(shell()->findChild<QToolButton *>(QStringLiteral("signOutButton")), Qt::LeftButton);
    QPointer<QMessageBox> prompt;
    ASSERT_TRUE(waitFor([&] { return (prompt = m_app.window()->findChild<QMessageBox *>(QStringLiteral("unsavedEditsPrompt"))) && prompt->isVisible(); }));
    QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("unsavedSaveButton")), Qt::LeftButton);
    LoginView *login = signInScreen();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(waitFor([&] { return sessionEndedWords(login) == keptWords; })) << sessionEndedWords(login).toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_app.window()->findChild<QMessageBox *>(QStringLiteral("unsavedEditsNotSaved")), nullptr) << "no save to retry while signed out";

    ASSERT_TRUE(SessionHelpers::signIn(email));
    campaign = openCampaign();
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(firstStepTitle(campaign)->text(), typed);
}

// A stored session the server refuses when the app starts (it was ended while the app was closed)
// leads to the sign-in screen with the words, not to a main window that cannot load the profile.
TEST_F(SessionEndedByServerTest, AStoredSessionTheServerRefusesAtTheStartLeadsToTheSignInScreen)
{
    signUpFounder();
    ASSERT_NE(shell(), nullptr);
    ASSERT_TRUE(SessionHelpers::endSessionOnServer());
    // What the start does with the session it finds stored.
    ASSERT_TRUE(runVoidTask(AuthService::shared().checkSession()));
    LoginView *login = signInScreen();
    ASSERT_NE(login, nullptr) << "the profile load refused ends the session";
    EXPECT_TRUE(waitFor([&] { return !sessionEndedWords(login).isEmpty(); }));
    EXPECT_FALSE(AuthService::shared().isAuthenticated());
    EXPECT_EQ(AuthService::shared().profileLoadError(), QString());
}

} // namespace
