/*
 * Drives the new-password form's view model through its public setters, submit call and state
 * getters, from local validation up to a real password update. Rejected entries are checked right
 * after the submit call, while accepted ones start asynchronous work that the tests wait out
 * through the loading flag. The delay factor and the signed-in session are process-wide, so the
 * fixture resets both after each test.
 */
#include "app/NewPasswordViewModel.h"

#include "support/SessionHelpers.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class NewPasswordViewModelTest : public ::testing::Test
{
protected:
    void SetUp() override { DelayScale::setFactor(0.01); }
    void TearDown() override
    {
        SessionHelpers::signOut();
        DelayScale::setFactor(1.0);
    }

    // GoogleTest builds a new fixture per test, so no entries or messages carry over between
    // tests; the loops inside a test do reuse this one model.
    NewPasswordViewModel m_model;
};

TEST_F(NewPasswordViewModelTest, ValidationReportsOneReasonInOrder)
{
    struct Case
    {
        QString password, confirm, error;
    };
    // Rows pin the precedence of mismatch, then empty, then length: "abc"/"abd" is also too short
    // yet reports the mismatch. Three accented letters take six UTF-8 bytes, so counting bytes
    // would wrongly let them pass.
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abd"), QStringLiteral("Passwords do not match.")},
        {QStringLiteral("abcdef"), QStringLiteral("abcdefg"), QStringLiteral("Passwords do not match.")},
        {QString(), QString(), QStringLiteral("Password cannot be empty.")},
        {QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("Password must be at least 6 characters long.")},
        {QStringLiteral("\u00E9\u00E9\u00E9"), QStringLiteral("\u00E9\u00E9\u00E9"), QStringLiteral("Password must be at least 6 characters long.")},
        {QStringLiteral("abcde"), QStringLiteral("abcde"), QStringLiteral("Password must be at least 6 characters long.")},
    };
    for (const Case &c : cases) {
        m_model.setNewPassword(c.password);
        m_model.setConfirmPassword(c.confirm);
        m_model.validateAndSubmit();
        EXPECT_EQ(m_model.errorMessage(), c.error) << c.password.toStdString();
        EXPECT_TRUE(m_model.successMessage().isEmpty());
        EXPECT_FALSE(m_model.isLoading());
    }
}

TEST_F(NewPasswordViewModelTest, TheButtonFollowsTheEntriesNotTheirLength)
{
    struct Case
    {
        QString password, confirm;
        bool accented;
    };
    // Matching "abc" enables the button although submitting it fails on length. The last row
    // spells é as one code point and as e plus a combining accent, so the comparison must honour
    // Unicode canonical equivalence.
    const Case cases[] = {
        {QString(), QString(), false},
        {QStringLiteral("abc"), QStringLiteral("abc"), true},
        {QStringLiteral("abcdefgh"), QStringLiteral("abcdefgX"), false},
        {QStringLiteral("caf\u00E9!!"), QStringLiteral("cafe\u0301!!"), true},
    };
    for (const Case &c : cases) {
        m_model.setNewPassword(c.password);
        m_model.setConfirmPassword(c.confirm);
        EXPECT_EQ(m_model.isSubmitAccented(), c.accented) << c.password.toStdString();
        EXPECT_EQ(m_model.isSubmitEnabled(), c.accented) << c.password.toStdString();
    }
}

TEST_F(NewPasswordViewModelTest, SixCharactersOfSeveralBytesEachPass)
{
    // The expected failure depends on there being no session, so a leftover sign-in must stop the
    // test here.
    ASSERT_FALSE(AuthService::shared().isAuthenticated());
    const QString password = QStringLiteral("\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9");
    m_model.setNewPassword(password);
    m_model.setConfirmPassword(password);
    m_model.validateAndSubmit();
    EXPECT_NE(m_model.errorMessage(), QStringLiteral("Password must be at least 6 characters long."));
    // Without a recovery session the update itself then fails, with the one fixed text.
    ASSERT_TRUE(waitFor([this] { return !m_model.isLoading(); }));
    EXPECT_EQ(m_model.errorMessage(), QStringLiteral("Failed to update password. Please try again or request a new reset link if this one has expired."));
    // A failed update keeps the entries, so the user can retry at once.
    EXPECT_EQ(m_model.newPassword(), password);
    EXPECT_TRUE(m_model.isSubmitEnabled());
}

TEST_F(NewPasswordViewModelTest, ASuccessfulUpdateReportsItAndAsksTheSheetToClose)
{
    const QString email = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(email));
    // Attached before submitting so that no early dismissal goes unrecorded.
    QSignalSpy dismissals(&m_model, &NewPasswordViewModel::dismissRequested);

    m_model.setNewPassword(QStringLiteral("a brand new password"));
    m_model.setConfirmPassword(QStringLiteral("a brand new password"));
    m_model.validateAndSubmit();
    EXPECT_TRUE(m_model.isLoading());
    EXPECT_FALSE(m_model.isSubmitEnabled());
    ASSERT_TRUE(waitFor([this] { return !m_model.isLoading(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(m_model.errorMessage().isEmpty());
    EXPECT_EQ(m_model.successMessage(), QStringLiteral("Password updated successfully! You can now log in with your new password."));
    // The success text must appear before the close request. A signal already emitted would also
    // make the wait below time out, since it counts only new emissions.
    EXPECT_EQ(dismissals.count(), 0);
    EXPECT_TRUE(dismissals.wait(5000));
    // The recovery session ends with the update; the new password is the one that works now.
    EXPECT_FALSE(AuthService::shared().isAuthenticated());
    // The rejected sign-in comes first, while no session exists that could mask its result.
    EXPECT_FALSE(SessionHelpers::signIn(email));
    EXPECT_TRUE(SessionHelpers::signIn(email, QStringLiteral("a brand new password")));
}

} // namespace
