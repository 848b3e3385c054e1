/*
 * Exercises the login form's view model in both its sign-in and registration modes, from local
 * validation to complete attempts through AuthService. The validation tests only set fields and
 * read the result, while the account tests submit and then wait for the asynchronous outcome.
 * Authentication state lives in the shared AuthService and the first-launch flag in Defaults, so
 * both outlast a single view model. Tests that need an existing account therefore create one under
 * a unique address and sign out before they start.
 */
#include "app/LoginViewModel.h"

#include "support/SessionHelpers.h"
#include "platform/Defaults.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class LoginViewModelTest : public ::testing::Test
{
protected:
    // AuthService is shared by all tests in the process, so a session left open would break later
    // checks that nobody is authenticated.
    void TearDown() override { SessionHelpers::signOut(); }

    // Leaving out confirm clears that field, so no confirmation from an earlier call remains.
    void fill(const QString &email, const QString &password, const QString &confirm = {})
    {
        m_model.setEmail(email);
        m_model.setPassword(password);
        m_model.setConfirmPassword(confirm);
    }

    LoginViewModel m_model;
};

TEST_F(LoginViewModelTest, FormValidityFollowsTheModeAndTheEntriesExactlyAsTyped)
{
    struct Case
    {
        bool registering;
        QString email, password, confirm;
        bool valid;
    };
    // The two spellings of "café" differ in code units, 4 against 5, because one uses a combining
    // accent. They must still match, so a plain QString comparison would fail that row, while case
    // and trailing spaces must count.
    const Case cases[] = {
        {false, {}, QStringLiteral("secret"), {}, false},
        {false, QStringLiteral("a@b.c"), {}, {}, false},
        {false, QStringLiteral("a@b.c"), QStringLiteral("secret"), {}, true},
        {false, QStringLiteral("   "), QStringLiteral("x"), {}, true}, // spaces count as an entry
        {false, QStringLiteral("a@b.c"), QStringLiteral("secret"), QStringLiteral("other"), true},
        {true, QStringLiteral("a@b.c"), QStringLiteral("secret"), {}, false},
        {true, QStringLiteral("a@b.c"), QStringLiteral("secret"), QStringLiteral("secret"), true},
        {true, QStringLiteral("a@b.c"), QStringLiteral("secret"), QStringLiteral("Secret"), false},
        {true, QStringLiteral("a@b.c"), QStringLiteral("secret"), QStringLiteral("secret "), false},
        {true, QStringLiteral("a@b.c"), QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301"), true},
        {true, {}, QStringLiteral("secret"), QStringLiteral("secret"), false},
    };
    // One model serves all rows, so each pass sets the mode and all three fields to keep the
    // previous row from leaking in.
    for (const Case &c : cases) {
        m_model.setIsRegistering(c.registering);
        fill(c.email, c.password, c.confirm);
        EXPECT_EQ(m_model.isFormValid(), c.valid) << c.registering << " '" << c.email.toStdString() << "' '" << c.password.toStdString()
                                                  << "' '" << c.confirm.toStdString() << "'";
    }
}

TEST_F(LoginViewModelTest, SwitchingModesKeepsEntriesAndRevalidates)
{
    m_model.setIsRegistering(true);
    fill(QStringLiteral("a@b.c"), QStringLiteral("secret"), QStringLiteral("different"));
    EXPECT_FALSE(m_model.isFormValid());
    // Signing in ignores the confirmation, so the same entries become valid, then invalid again
    // after the second toggle.
    m_model.toggleMode();
    EXPECT_FALSE(m_model.isRegistering());
    EXPECT_TRUE(m_model.isFormValid());
    m_model.toggleMode();
    EXPECT_FALSE(m_model.isFormValid());
    EXPECT_EQ(m_model.confirmPassword(), QStringLiteral("different"));
}

TEST_F(LoginViewModelTest, SubmitRefusesDifferentPasswordsWithoutARequest)
{
    m_model.setIsRegistering(true);
    fill(SessionHelpers::uniqueEmail(), QStringLiteral("secret1"), QStringLiteral("secret2"));
    // The results are read without waiting, so the mismatch has to be reported before submit()
    // returns.
    m_model.submit();
    EXPECT_TRUE(m_model.showError());
    EXPECT_EQ(m_model.errorMessage(), QStringLiteral("Passwords do not match"));
    EXPECT_FALSE(m_model.isLoading());
    EXPECT_FALSE(AuthService::shared().isAuthenticated());
}

TEST_F(LoginViewModelTest, ReturnInAFieldSubmitsOnlyAValidForm)
{
    fill(QStringLiteral("a@b.c"), QString());
    // An invalid form is ignored silently here, whereas submit() called directly raises an error
    // for mismatched passwords.
    m_model.submitFromField();
    EXPECT_FALSE(m_model.isLoading());
    EXPECT_FALSE(m_model.showError());
}

TEST_F(LoginViewModelTest, OpensInRegistrationModeUntilARegistrationSucceeded)
{
    // Starts from the opposite of the expected mode, so a prepareForDisplay() that did nothing
    // would fail. This holds whether or not an earlier test has already registered.
    m_model.setIsRegistering(!AuthService::shared().isFirstTimeUser());
    m_model.prepareForDisplay();
    EXPECT_EQ(m_model.isRegistering(), AuthService::shared().isFirstTimeUser());

    m_model.setIsRegistering(true);
    const QString email = SessionHelpers::uniqueEmail();
    fill(email, QString::fromLatin1(SessionHelpers::password), QString::fromLatin1(SessionHelpers::password));
    m_model.submit();
    // Loading must begin inside submit(); otherwise the later wait for it to end could pass before
    // the attempt had started.
    EXPECT_TRUE(m_model.isLoading());
    ASSERT_TRUE(waitFor([] { return AuthService::shared().isAuthenticated(); }, std::chrono::seconds(20)));
    // Authentication can be visible before the model has finished, so the end of loading is
    // awaited separately before the error state is read.
    ASSERT_TRUE(waitFor([this] { return !m_model.isLoading(); }));
    EXPECT_FALSE(m_model.showError());
    EXPECT_TRUE(Defaults::standard().flag(QStringLiteral("HasLaunchedBefore")));

    SessionHelpers::signOut();
    // A new model has no memory of the registration, so its mode must come from state that
    // survives both the old model and the sign-out.
    LoginViewModel nextScreen;
    nextScreen.prepareForDisplay();
    EXPECT_FALSE(nextScreen.isRegistering());
}

TEST_F(LoginViewModelTest, RefusedSignInShowsTheBackendsReasonAndKeepsTheEntries)
{
    const QString email = SessionHelpers::uniqueEmail();
    // The account must exist so that the password is the reason for refusal. Signing up also opens
    // a session, which has to be closed for the later isAuthenticated() check to mean anything.
    ASSERT_TRUE(SessionHelpers::signUpFresh(email));
    SessionHelpers::signOut();

    m_model.setIsRegistering(false);
    fill(email, QStringLiteral("not the password"));
    m_model.submit();
    ASSERT_TRUE(waitFor([this] { return !m_model.isLoading(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(m_model.showError());
    EXPECT_FALSE(m_model.errorMessage().isEmpty());
    // The message is shown on screen, so it must not repeat the password that was typed.
    EXPECT_FALSE(m_model.errorMessage().contains(QStringLiteral("not the password")));
    EXPECT_EQ(m_model.email(), email);
    EXPECT_EQ(m_model.password(), QStringLiteral("not the password"));
    EXPECT_FALSE(AuthService::shared().isAuthenticated());

    // The same form then signs in once the password is right.
    m_model.setShowError(false);
    m_model.setPassword(QString::fromLatin1(SessionHelpers::password));
    m_model.submit();
    ASSERT_TRUE(waitFor([] { return AuthService::shared().isAuthenticated(); }, std::chrono::seconds(20)));
    // The flag was cleared by hand before this attempt, so finding it still false means that no
    // new error was raised.
    EXPECT_FALSE(m_model.showError());
}

TEST_F(LoginViewModelTest, RegisteringATakenAddressSaysSoAtTheAddress)
{
    const QString email = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(email));
    SessionHelpers::signOut();

    m_model.setIsRegistering(true);
    fill(email, QString::fromLatin1(SessionHelpers::password), QString::fromLatin1(SessionHelpers::password));
    m_model.submit();
    // Waits on loading rather than authentication, since a refused registration never signs in.
    ASSERT_TRUE(waitFor([this] { return !m_model.isLoading(); }, std::chrono::seconds(20)));
    // Unlike a wrong password, a taken address is reported through emailError and leaves showError
    // unset.
    EXPECT_FALSE(m_model.showError()) << "no window";
    EXPECT_EQ(m_model.emailError(), QStringLiteral("This e-mail address has an account already: sign in instead."));
    EXPECT_FALSE(AuthService::shared().isAuthenticated());
}

} // namespace
