#include "app/LoginTextField.h"
#include "app/LoginView.h"
#include "app/LoginViewModel.h"

#include "support/SessionHelpers.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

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

TEST_F(LoginViewTest, AFailedSignInShowsTheErrorAlertAndGivesTheFormBack)
{
    type("emailField", SessionHelpers::uniqueEmail());
    type("passwordField", QStringLiteral("wrong password"));
    QTest::mouseClick(child<QAbstractButton>("submitButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QWidget>("loginProgress")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>("submitButton")->isVisible());

    auto *alert = child<QMessageBox>("loginErrorAlert");
    ASSERT_TRUE(waitFor([alert] { return alert->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(alert->text(), m_view.viewModel()->errorMessage());
    EXPECT_FALSE(alert->text().isEmpty());
    EXPECT_TRUE(child<QAbstractButton>("submitButton")->isVisible());

    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("loginErrorOkButton")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([alert] { return !alert->isVisible(); }));
    EXPECT_FALSE(m_view.viewModel()->showError());
    EXPECT_EQ(child<QLineEdit>("passwordField")->text(), QStringLiteral("wrong password"));
}

TEST_F(LoginViewTest, ABuiltInBackendThatDidNotStartIsNamedOnTheCardAndAtEverySignIn)
{
    auto *notice = child<QWidget>("backendProblemNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible()); // the test's backend runs

    const QString problem = AuthService::embeddedBackendFailureText();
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

} // namespace
