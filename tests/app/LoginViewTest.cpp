#include "app/LoginTextField.h"
#include "app/LoginView.h"
#include "app/LoginViewModel.h"

#include "support/SessionHelpers.h"
#include "services/auth/AuthService.h"
#include "services/auth/EmbeddedBackendProblem.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

class LoginViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_view.resize(1280, 800);
        m_view.show();
        m_view.viewModel()->setIsRegistering(false);
    }
    void TearDown() override { SessionHelpers::signOut(); }

    template<typename T>
    T *child(const char *name) const
    {
        return m_view.findChild<T *>(QString::fromLatin1(name));
    }

    void type(const char *field, const QString &text) { QTest::keyClicks(child<QLineEdit>(field), text); }

    LoginView m_view;
};

TEST_F(LoginViewTest, TheButtonIsOnlyAvailableForAValidFormAndReturnDoesNothingOtherwise)
{
    auto *submit = child<QAbstractButton>("submitButton");
    ASSERT_NE(submit, nullptr);
    EXPECT_FALSE(submit->isEnabled());

    type("emailField", QStringLiteral("someone@example.com"));
    QTest::keyClick(child<QLineEdit>("emailField"), Qt::Key_Return);
    EXPECT_FALSE(m_view.viewModel()->isLoading());
    EXPECT_FALSE(submit->isEnabled());

    type("passwordField", QStringLiteral("pw"));
    EXPECT_TRUE(submit->isEnabled());
}

TEST_F(LoginViewTest, TheModeSwitchChangesTextsAndTheConfirmationField)
{
    auto *title = child<QLabel>("loginTitle");
    auto *modeSwitch = child<QPushButton>("modeSwitchButton");
    auto *confirm = child<QLineEdit>("confirmPasswordField");
    EXPECT_EQ(title->text(), QStringLiteral("Welcome back"));
    EXPECT_EQ(child<QLabel>("loginSubtitle")->text(), QStringLiteral("Sign in to your account"));
    EXPECT_EQ(modeSwitch->text(), QStringLiteral("Don't have an account? Sign up"));
    EXPECT_EQ(child<QAbstractButton>("submitButton")->text(), QStringLiteral("Sign In"));
    EXPECT_FALSE(confirm->isVisibleTo(&m_view));

    QTest::mouseClick(modeSwitch, Qt::LeftButton);
    EXPECT_EQ(title->text(), QStringLiteral("Create your account"));
    EXPECT_EQ(child<QLabel>("loginSubtitle")->text(), QStringLiteral("Start your fundraising journey"));
    EXPECT_EQ(modeSwitch->text(), QStringLiteral("Already have an account? Sign in"));
    EXPECT_EQ(child<QAbstractButton>("submitButton")->text(), QStringLiteral("Sign Up"));
    EXPECT_TRUE(confirm->isVisibleTo(&m_view));
}

TEST_F(LoginViewTest, TheOutlineFollowsThePointerNotTheKeyboardFocus)
{
    auto *field = qobject_cast<LoginTextField *>(child<QLineEdit>("passwordField")->parentWidget());
    ASSERT_NE(field, nullptr);
    child<QLineEdit>("passwordField")->setFocus();
    EXPECT_FALSE(field->isHovered());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(field, &enter);
    EXPECT_TRUE(field->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(field, &leave);
    EXPECT_FALSE(field->isHovered());
}

// The alert says what went wrong and what to press, in the app's words; the server's own refusal
// is in the log.
TEST_F(LoginViewTest, AFailedSignInShowsTheErrorAlertAndGivesTheFormBack)
{
    type("emailField", SessionHelpers::uniqueEmail());
    type("passwordField", QStringLiteral("wrong password"));
    QTest::mouseClick(child<QAbstractButton>("submitButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QWidget>("loginProgress")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>("submitButton")->isVisible());

    auto *alert = child<QMessageBox>("loginErrorAlert");
    ASSERT_TRUE(waitFor([alert] { return alert->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Sign-In Failed"));
    EXPECT_EQ(alert->text().toStdString(), "Could not sign in: the e-mail address or the password is not right. Check both, then press Sign In again.");
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Could not sign in: bad request (HTTP 400): Invalid login credentials")));
    EXPECT_TRUE(child<QAbstractButton>("submitButton")->isVisible());

    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("loginErrorOkButton")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([alert] { return !alert->isVisible(); }));
    EXPECT_FALSE(m_view.viewModel()->showError());
    EXPECT_EQ(child<QLineEdit>("passwordField")->text(), QStringLiteral("wrong password"));
}

// Each refused sign-in's alert stands in the middle of the window, where the app's sheets stand;
// its OK gives the typing back to the password, so the founder types it again and presses Return.
TEST_F(LoginViewTest, TheErrorAlertStandsOverTheWindowsMiddleAndOkGivesThePasswordBack)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_view));
    const QString email = SessionHelpers::uniqueEmail();
    type("emailField", email);
    auto *password = child<QLineEdit>("passwordField");
    QTest::mouseClick(password, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), password);
    QTest::keyClicks(password, QStringLiteral("wrong password 0"));
    auto *alert = child<QMessageBox>("loginErrorAlert");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(QApplication::focusWidget(), password);
        QTest::keyClick(password, Qt::Key_Return);
        ASSERT_TRUE(waitFor([alert] { return alert->isVisible(); }, std::chrono::seconds(20)));
        const QPointF middle = QRectF(m_view.window()->geometry()).center();
        const auto offMiddle = [&] { return QRectF(alert->geometry()).center() - middle; };
        // Within the pixel that halving an odd size leaves.
        EXPECT_TRUE(waitFor([&] { return std::abs(offMiddle().x()) <= 1 && std::abs(offMiddle().y()) <= 1; }))
            << "alert off the window's middle by " << offMiddle().x() << "," << offMiddle().y();

        QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("loginErrorOkButton")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([alert] { return !alert->isVisible(); }));
        ASSERT_TRUE(waitFor([password] { return QApplication::focusWidget() == password; }));
        EXPECT_EQ(child<QLineEdit>("emailField")->text(), email);
        // The refused password is selected: what is typed now replaces it.
        QTest::keyClicks(password, QStringLiteral("wrong password %1").arg(attempt));
        EXPECT_EQ(password->text(), QStringLiteral("wrong password %1").arg(attempt));
    }
    EXPECT_FALSE(AuthService::shared().isAuthenticated());
}

TEST_F(LoginViewTest, ABuiltInBackendThatDidNotStartIsNamedOnTheCardAndAtEverySignIn)
{
    auto *notice = child<QWidget>("backendProblemNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible()); // the test's backend runs

    const QString problem = EmbeddedBackendProblem::textFor(EmbeddedBackendProblem::Cause::DiskFull, QDir::tempPath());
    m_view.viewModel()->setBackendProblem(problem);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->findChild<QLabel *>(QStringLiteral("noticeMessage"))->text(), problem);

    type("emailField", SessionHelpers::uniqueEmail());
    type("passwordField", QString::fromLatin1(SessionHelpers::password));
    QTest::mouseClick(child<QAbstractButton>("submitButton"), Qt::LeftButton);
    auto *alert = child<QMessageBox>("loginErrorAlert");
    ASSERT_TRUE(waitFor([alert] { return alert->isVisible(); }));
    EXPECT_EQ(alert->text(), problem);
    EXPECT_FALSE(m_view.viewModel()->isLoading());
    EXPECT_FALSE(AuthService::shared().isAuthenticated());
    alert->close();
}

TEST_F(LoginViewTest, RegisteringThroughTheFormSignsTheFounderIn)
{
    QTest::mouseClick(child<QPushButton>("modeSwitchButton"), Qt::LeftButton);
    type("emailField", SessionHelpers::uniqueEmail());
    type("passwordField", QString::fromLatin1(SessionHelpers::password));
    type("confirmPasswordField", QString::fromLatin1(SessionHelpers::password));
    QTest::keyClick(child<QLineEdit>("confirmPasswordField"), Qt::Key_Return);
    EXPECT_TRUE(waitFor([] { return AuthService::shared().isAuthenticated(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(AuthService::shared().showOnboarding());
}

// A registration the backend refuses says why at the field it refuses, not in a window; the
// words go when the founder changes that field, and the fields never move for them.
TEST_F(LoginViewTest, ASignUpRefusalIsSaidAtItsFieldUntilTheFieldChanges)
{
    const QString taken = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(taken));
    SessionHelpers::signOut();
    QTest::mouseClick(child<QPushButton>("modeSwitchButton"), Qt::LeftButton);
    struct Case
    {
        const char *what;
        QString email;
        QString password;
        const char *field;
        const char *errorLine;
        QString words;
    };
    const Case cases[] = {
        {"not an address", QStringLiteral("ada-at-example"), QString::fromLatin1(SessionHelpers::password), "emailField", "emailError",
         QStringLiteral("Enter a whole e-mail address, such as name@example.com.")},
        {"an address with an account", taken, QString::fromLatin1(SessionHelpers::password), "emailField", "emailError",
         QStringLiteral("This e-mail address has an account already: sign in instead.")},
        {"a short password", SessionHelpers::uniqueEmail(), QStringLiteral("abc"), "passwordField", "passwordError",
         QStringLiteral("This password is too short: choose one of at least 6 characters, then press Sign Up again.")},
    };
    auto *alert = child<QMessageBox>("loginErrorAlert");
    auto *confirmField = child<QLineEdit>("confirmPasswordField");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *field : {"emailField", "passwordField", "confirmPasswordField"})
            child<QLineEdit>(field)->clear();
        m_view.viewModel()->setEmail(QString());
        m_view.viewModel()->setPassword(QString());
        m_view.viewModel()->setConfirmPassword(QString());
        type("emailField", c.email);
        type("passwordField", c.password);
        type("confirmPasswordField", c.password);
        const int confirmTop = confirmField->mapTo(&m_view, QPoint(0, 0)).y();
        QTest::mouseClick(child<QAbstractButton>("submitButton"), Qt::LeftButton);
        auto *line = child<QLabel>(c.errorLine);
        ASSERT_TRUE(waitFor([&] { return !m_view.viewModel()->isLoading(); }));
        EXPECT_TRUE(waitFor([&] { return line->text() == c.words; })) << line->text().toStdString();
        EXPECT_TRUE(line->isVisible());
        EXPECT_FALSE(alert->isVisible()) << "no window to dismiss";
        EXPECT_EQ(confirmField->mapTo(&m_view, QPoint(0, 0)).y(), confirmTop) << "nothing moved";
        EXPECT_FALSE(AuthService::shared().isAuthenticated());
        type(c.field, QStringLiteral("x"));
        EXPECT_TRUE(line->text().isEmpty()) << "the words go with the next change of the field";
    }
}

// Sign Up waits for a confirmation that matches, and says so once typing on cannot make it match.
TEST_F(LoginViewTest, AConfirmationThatCannotMatchSaysWhySignUpWaits)
{
    QTest::mouseClick(child<QPushButton>("modeSwitchButton"), Qt::LeftButton);
    type("emailField", SessionHelpers::uniqueEmail());
    type("passwordField", QStringLiteral("first-Secret-42"));
    auto *submit = child<QAbstractButton>("submitButton");
    auto *why = child<QLabel>("confirmPasswordError");
    type("confirmPasswordField", QStringLiteral("first-Sec"));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_TRUE(why->text().isEmpty()) << "still typing the password again";
    type("confirmPasswordField", QStringLiteral("x"));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(why->text(), QStringLiteral("The passwords do not match."));
    QLineEdit *confirm = child<QLineEdit>("confirmPasswordField");
    QTest::keyClick(confirm, Qt::Key_Backspace);
    type("confirmPasswordField", QStringLiteral("ret-42"));
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_TRUE(why->text().isEmpty());
}

} // namespace
