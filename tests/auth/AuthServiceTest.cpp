/*
 * Drives an AuthService against an embedded backend through sign-up, restarts, onboarding checks,
 * password changes and recovery links. SetUp points the data folder at a temporary one, start()
 * builds the service and waits for its session check, and runTask then runs each of its tasks to
 * the end. A second start() in a test acts as a restart of the application, because the session
 * file and the rows stay in the same folder. std::cout is captured for the whole test, so tests
 * can check what is logged and also that passwords and tokens are not.
 */
#include "models/OnboardingProfile.h"
#include "platform/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"
#include "services/auth/EmbeddedBackendProblem.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

const QString email = QStringLiteral("ada@example.com");
const QString password = QStringLiteral("first-Secret-42");

// Every test gets its own data folder, so its own embedded backend and session file.
class AuthServiceTest : public testing::Test
{
protected:
    // Prepares the surroundings only; no service exists until a test calls start(). The two
    // defaults are removed by hand because an earlier test may have left them, and both change
    // what a first start looks like.
    void SetUp() override
    {
        ASSERT_TRUE(m_dataDir.isValid());
        qputenv("DORIZOZO_DATA_DIR", m_dataDir.path().toUtf8());
        // Read again after the variable is set, so that the service built later works in this
        // test's folder.
        AppSettings::shared().reload();
        Defaults::standard().remove(QStringLiteral("CurrentUserId"));
        Defaults::standard().remove(QStringLiteral("HasLaunchedBefore"));
        // Shortens the scaled waits a thousandfold: one second becomes about a millisecond.
        DelayScale::setFactor(0.001);
        // From here std::cout writes into m_output. The former buffer is kept because it has to be
        // back in place before m_output is destroyed.
        m_previousOutput = std::cout.rdbuf(m_output.rdbuf());
    }

    void TearDown() override
    {
        // The service goes first, while the captured stream and its data folder are still there
        // for anything it does on its way out.
        m_service.reset();
        std::cout.rdbuf(m_previousOutput);
        // std::cerr was not redirected, so the captured text reaches the console, and only for a
        // test that failed.
        if (HasFailure())
            std::cerr << "Service output:\n" << m_output.str();
        DelayScale::setFactor(1.0);
        qunsetenv("DORIZOZO_DATA_DIR");
        // Follows the unsetting, so that the settings no longer point to a folder about to be
        // deleted.
        AppSettings::shared().reload();
    }

    // Starts the service as the application does and waits for its start-up restore.
    AuthService &start()
    {
        // The old service must be gone before the new one is built. The assignment below would
        // otherwise construct the new service first, and two would share one data folder for a
        // moment.
        m_service.reset();
        m_service = std::make_unique<AuthService>();
        // The spy can be attached only once the service exists, so this relies on sessionChecked
        // being sent later, from the event loop that wait() turns.
        QSignalSpy checked(m_service.get(), &AuthService::sessionChecked);
        EXPECT_TRUE(checked.wait(20000));
        return *m_service;
    }

    // Needs start() first. An ASSERT in here leaves only this helper: the test is marked as failed
    // but carries on with its next line.
    void signUpFounder()
    {
        const auto result = runTask(m_service->signUp(email, password));
        ASSERT_TRUE(result.has_value());
        ASSERT_TRUE(result->ok()) << result->error().description().toStdString();
    }

    // Reads currentUser() without a check, so it may be called only while somebody is signed in.
    // The id comes back as the service holds it, not in the upper case of the stored default.
    QString userId() const { return m_service->currentUser()->id; }

    // A session of a signed-up founder, then a fresh start that finds no stored session: the
    // founder is signed out when a recovery link with that session's tokens arrives.
    Session foundersSessionAfterASignedOutRestart()
    {
        start();
        signUpFounder();
        const Session session = m_service->supabase()->storedSession().value_or(Session());
        // Only the local file goes. signOut() is not called, so the backend is not asked to end
        // the session whose tokens the recovery link will carry.
        EXPECT_TRUE(QFile::remove(m_service->supabase()->sessionFilePath()));
        start();
        return session;
    }

    // Writes to the table directly through the service's client. AuthService is not told, so it
    // knows of the row only after its next load: a check, a refresh, a sign-in or a restart.
    void insertRow(const QJsonObject &row)
    {
        const BackendQuery insert = TestProfileTables::from(m_service->supabase(), QStringLiteral("onboarding_profiles")).insert(row);
        const auto result = runTask(insert.execute());
        ASSERT_TRUE(result.has_value() && result->ok()) << (result ? result->error().description().toStdString() : "timeout");
    }

    // Reads the signed-in user's row back from the backend, past any profile the service keeps in
    // memory. An empty object means a failed query or no row; only the failed query fails the
    // test.
    QJsonObject storedRow()
    {
        BackendQuery select = TestProfileTables::from(m_service->supabase(), QStringLiteral("onboarding_profiles"));
        select.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), userId());
        const auto result = runTask(select.execute());
        EXPECT_TRUE(result.has_value() && result->ok());
        if (!result || !result->ok() || result->value().rows().isEmpty())
            return {};
        return result->value().rows().first().toObject();
    }

    // A completed profile for the signed-in user, with the fields not named here taken from the
    // empty profile. Tests that need another state change single fields of the result before
    // inserting it.
    QJsonObject founderRow()
    {
        OnboardingProfile profile = OnboardingProfile::emptyProfile();
        profile.userId = userId();
        profile.firstName = QStringLiteral("Ada");
        profile.lastName = QStringLiteral("Quill");
        profile.companyName = QStringLiteral("Quill Labs");
        profile.onboardingCompleted = true;
        return profile.toJson();
    }

    // Everything captured since SetUp, across all restarts of the service, so a line found here
    // may come from an earlier start in the same test.
    QString output() const { return QString::fromStdString(m_output.str()); }

    QTemporaryDir m_dataDir;
    // Reset in TearDown rather than left to the destructor: members are destroyed in reverse
    // order, so m_output would be gone before the service.
    std::unique_ptr<AuthService> m_service;
    std::ostringstream m_output;
    std::streambuf *m_previousOutput = nullptr;
};

TEST_F(AuthServiceTest, FirstStartIsSignedOutAndFirstTime)
{
    // An id that no session backs. The start-up check has to clear it, or the application would go
    // on with an account nobody is signed in to.
    Defaults::standard().setText(QStringLiteral("CurrentUserId"), QStringLiteral("stale"));
    AuthService &auth = start();
    EXPECT_FALSE(auth.isAuthenticated());
    EXPECT_FALSE(auth.currentUser().has_value());
    EXPECT_TRUE(auth.isFirstTimeUser());
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("CurrentUserId")));
    EXPECT_TRUE(output().contains(QStringLiteral("No active session found: ")));
}

TEST_F(AuthServiceTest, SignUpPublishesTheUserAndShowsOnboarding)
{
    AuthService &auth = start();
    signUpFounder();
    EXPECT_TRUE(auth.isAuthenticated());
    EXPECT_EQ(auth.currentUser()->email, email);
    EXPECT_FALSE(auth.isFirstTimeUser());
    EXPECT_TRUE(Defaults::standard().flag(QStringLiteral("HasLaunchedBefore")));
    // A new account has no profile row yet, so the onboarding is both needed and shown.
    EXPECT_TRUE(auth.needsOnboarding());
    EXPECT_TRUE(auth.showOnboarding());
    const QString stored = Defaults::standard().text(QStringLiteral("CurrentUserId"));
    // The default holds the id in upper case. Its 36 characters are the 32 hexadecimal digits and
    // four hyphens of a UUID, without braces.
    EXPECT_EQ(stored, userId().toUpper());
    EXPECT_EQ(stored.size(), 36);
}

TEST_F(AuthServiceTest, WrongPasswordChangesNothing)
{
    AuthService &auth = start();
    signUpFounder();
    // Signed out first, so that the checks below show the failed sign-in leaving a signed-out
    // state as it was.
    ASSERT_TRUE(runTask(auth.signOut())->ok());
    const auto result = runTask(auth.signIn(email, QStringLiteral("wrong-password")));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->ok());
    const BackendError::Kind kind = result->error().kind;
    // Either kind passes; the test does not fix which of the two a wrong password gives.
    EXPECT_TRUE(kind == BackendError::Kind::BadRequest || kind == BackendError::Kind::Unauthorized)
        << result->error().description().toStdString();
    EXPECT_FALSE(auth.isAuthenticated());
    EXPECT_FALSE(auth.currentUser().has_value());
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("CurrentUserId")));
    EXPECT_FALSE(output().contains(QStringLiteral("wrong-password")));
}

TEST_F(AuthServiceTest, RestoresTheStoredSessionAtStartUp)
{
    start();
    signUpFounder();
    insertRow(founderRow());
    // Copied now, because start() destroys the service that userId() reads from.
    const QString id = userId();

    AuthService &restarted = start();
    EXPECT_TRUE(restarted.isAuthenticated());
    ASSERT_TRUE(restarted.currentUser().has_value());
    EXPECT_EQ(restarted.currentUser()->id, id);
    EXPECT_EQ(Defaults::standard().text(QStringLiteral("CurrentUserId")), id.toUpper());
    ASSERT_TRUE(restarted.currentProfile().has_value());
    EXPECT_EQ(restarted.currentProfile()->firstName, QStringLiteral("Ada"));
    // The stored row says the onboarding is completed, so the restored founder is not asked again.
    EXPECT_FALSE(restarted.showOnboarding());
}

TEST_F(AuthServiceTest, SignOutClearsTheAccountButNotTheOnboardingFlags)
{
    AuthService &auth = start();
    signUpFounder();
    ASSERT_TRUE(runTask(auth.signOut())->ok());
    EXPECT_FALSE(auth.isAuthenticated());
    EXPECT_FALSE(auth.currentUser().has_value());
    EXPECT_FALSE(auth.currentProfile().has_value());
    // Still raised from the sign-up: signing out clears the user, the profile and the stored id,
    // but leaves this flag alone.
    EXPECT_TRUE(auth.showOnboarding());
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("CurrentUserId")));

    // A restart shows that the stored session is gone too, not just the user in memory.
    AuthService &restarted = start();
    EXPECT_FALSE(restarted.isAuthenticated());
}

TEST_F(AuthServiceTest, OnboardingShownUntilTheFounderCompletedIt)
{
    AuthService &auth = start();
    signUpFounder();
    // Lowered by hand, so that only the check itself can have raised it again.
    auth.setShowOnboarding(false);
    runVoidTask(auth.checkOnboardingStatus());
    EXPECT_TRUE(auth.needsOnboarding());
    EXPECT_TRUE(auth.showOnboarding());
    EXPECT_FALSE(auth.currentProfile().has_value());
    EXPECT_TRUE(output().contains(QStringLiteral("❌ No valid profile found or profile is empty")));

    // A row that exists but never completed (the questionnaire's, or a failed completion's) is
    // offered the onboarding again; its data is loaded.
    QJsonObject row = founderRow();
    row.insert(QStringLiteral("onboarding_completed"), false);
    insertRow(row);
    // Signing in again loads the profile, which is how the service learns of the row just
    // inserted.
    ASSERT_TRUE(runTask(auth.signIn(email, password))->ok());
    EXPECT_TRUE(auth.needsOnboarding());
    EXPECT_TRUE(auth.showOnboarding());
    ASSERT_TRUE(auth.currentProfile().has_value());
    EXPECT_EQ(auth.currentProfile()->companyName, QStringLiteral("Quill Labs"));
    EXPECT_TRUE(auth.profileLoadError().isEmpty());

    // Completes the row directly in the table; the service still holds the old state until its
    // next check.
    BackendQuery complete = TestProfileTables::from(auth.supabase(), QStringLiteral("onboarding_profiles"));
    complete.update(QJsonObject{{QStringLiteral("onboarding_completed"), true}}).eq(QStringLiteral("user_id"), userId());
    ASSERT_TRUE(runTask(complete.execute())->ok());
    // Lowered first, so the check must leave it down, while needsOnboarding() has to fall through
    // the check's own reading of the row.
    auth.setShowOnboarding(false);
    runVoidTask(auth.checkOnboardingStatus());
    EXPECT_FALSE(auth.needsOnboarding());
    EXPECT_FALSE(auth.showOnboarding());
}

TEST_F(AuthServiceTest, BrokenRowIsAnErrorAndNeverLeadsToTheOnboarding)
{
    AuthService &auth = start();
    signUpFounder();
    ASSERT_TRUE(auth.showOnboarding()); // raised by the sign-up, lowered by the failed load
    QJsonObject row = founderRow();
    // The table accepts a null here but the profile cannot be decoded from it, which makes the
    // load fail although the row exists.
    row.insert(QStringLiteral("competition"), QJsonValue::Null);
    insertRow(row);
    const QJsonObject before = storedRow();

    runVoidTask(auth.checkOnboardingStatus());
    EXPECT_FALSE(auth.showOnboarding());
    EXPECT_FALSE(auth.currentProfile().has_value());
    // Told in words; the decoder's field and row stay in the log.
    EXPECT_EQ(auth.profileLoadError().toStdString(),
              "Your profile could not be loaded: your stored data is in a form this version of Dorizozo cannot read. Install the "
              "newest version of Dorizozo, then press Retry.");
    EXPECT_FALSE(auth.profileLoadError().contains(QStringLiteral("competition")));
    // A failed load must not write either: the founder's data stays as it was, field by field.
    EXPECT_EQ(storedRow(), before);
}

TEST_F(AuthServiceTest, SavingTheEmptyProfileKeepsTheRowsIdentity)
{
    AuthService &auth = start();
    signUpFounder();
    insertRow(founderRow());
    const QJsonObject before = storedRow();

    OnboardingProfile fresh = OnboardingProfile::emptyProfile();
    fresh.userId = userId();
    fresh.firstName = QStringLiteral("Ada");
    // The conflict column is user_id, so this meets the founder's row instead of adding one. The
    // new profile's own id and creation time must not reach that row.
    const BackendQuery upsert = TestProfileTables::from(auth.supabase(), QStringLiteral("onboarding_profiles"))
                                    .upsert(fresh.toUpsertJson(), QStringLiteral("user_id"));
    ASSERT_TRUE(runTask(upsert.execute())->ok());

    const QJsonObject after = storedRow();
    EXPECT_EQ(after.value("id"), before.value("id"));
    EXPECT_EQ(after.value("created_at"), before.value("created_at"));
    // The empty name did replace "Quill Labs", which shows that the upsert wrote to the row and
    // that the kept id is no sign of a write that never happened.
    EXPECT_EQ(after.value("company_name"), QJsonValue(""));
}

TEST_F(AuthServiceTest, RefreshProfileFollowsTheRowButNeverTheOnboardingFlags)
{
    AuthService &auth = start();
    // Without a user a refresh only logs its reason.
    runVoidTask(auth.refreshProfile());
    EXPECT_TRUE(output().contains(QStringLiteral("Cannot refresh profile: No authenticated user")));

    signUpFounder();
    insertRow(founderRow());
    runVoidTask(auth.refreshProfile());
    ASSERT_TRUE(auth.currentProfile().has_value());
    EXPECT_EQ(auth.currentProfile()->firstName, QStringLiteral("Ada"));
    // The row just loaded is a completed one, yet the flag raised by the sign-up stays: a refresh
    // replaces the profile and nothing else.
    EXPECT_TRUE(auth.showOnboarding());

    BackendQuery remove = TestProfileTables::from(auth.supabase(), QStringLiteral("onboarding_profiles")).deleteRows();
    remove.eq(QStringLiteral("user_id"), userId());
    ASSERT_TRUE(runTask(remove.execute())->ok());
    runVoidTask(auth.refreshProfile());
    // A refresh that finds no row keeps the last profile, unlike a sign-out, which clears it.
    ASSERT_TRUE(auth.currentProfile().has_value());
    EXPECT_EQ(auth.currentProfile()->firstName, QStringLiteral("Ada"));
}

TEST_F(AuthServiceTest, PasswordChange)
{
    AuthService &auth = start();
    // Nobody is signed in yet, so the change is refused with the service's own error, whatever the
    // passwords are.
    const auto signedOut = runTask(auth.changePassword(password, QStringLiteral("x")));
    ASSERT_TRUE(signedOut.has_value());
    EXPECT_EQ(signedOut->error().httpStatus, 400);
    EXPECT_EQ(signedOut->error().description(), QStringLiteral("No user is currently logged in"));

    signUpFounder();
    const auto wrong = runTask(auth.changePassword(QStringLiteral("not-it"), QStringLiteral("second-Secret-42")));
    EXPECT_EQ(wrong->error().httpStatus, 401);
    EXPECT_EQ(wrong->error().description(), QStringLiteral("Current password is incorrect"));

    const auto changed = runTask(auth.changePassword(password, QStringLiteral("second-Secret-42")));
    ASSERT_TRUE(changed.has_value());
    EXPECT_TRUE(changed->ok()) << changed->error().description().toStdString();
    EXPECT_TRUE(auth.isAuthenticated());
    ASSERT_TRUE(runTask(auth.signOut())->ok());
    // The old password must fail as well as the new one work; otherwise the change would have
    // added a password, not replaced it.
    EXPECT_FALSE(runTask(auth.signIn(email, password))->ok());
    EXPECT_TRUE(runTask(auth.signIn(email, QStringLiteral("second-Secret-42")))->ok());
    EXPECT_FALSE(output().contains(QStringLiteral("second-Secret-42")));
}

TEST_F(AuthServiceTest, RecoveryLinkOfOurSchemeOpensTheNewPasswordScreen)
{
    const Session recovery = foundersSessionAfterASignedOutRestart();
    AuthService &auth = *m_service;
    ASSERT_FALSE(auth.isAuthenticated());

    auth.handleIncomingURL(QStringLiteral("dorizozo://reset-password#access_token=%1&refresh_token=%2&type=recovery")
                               .arg(recovery.accessToken, recovery.refreshToken));
    // handleIncomingURL returns before the outcome is known. The wait also ends on an error, so a
    // refused link fails at the next check and not at the time limit.
    ASSERT_TRUE(waitFor([&] { return auth.showNewPasswordView() || auth.passwordResetError().has_value(); }));
    EXPECT_TRUE(auth.showNewPasswordView());
    EXPECT_EQ(auth.currentUser()->email, email);

    const auto updated = runTask(auth.updatePassword(QStringLiteral("recovered-Secret-42")));
    ASSERT_TRUE(updated.has_value());
    EXPECT_TRUE(*updated);
    // Setting the new password ends the recovery session, so the founder has to sign in with that
    // password.
    EXPECT_FALSE(auth.isAuthenticated());
    EXPECT_FALSE(auth.currentUser().has_value());
    EXPECT_TRUE(runTask(auth.signIn(email, QStringLiteral("recovered-Secret-42")))->ok());

    const QString log = output();
    EXPECT_FALSE(log.contains(recovery.accessToken));
    EXPECT_FALSE(log.contains(recovery.refreshToken));
}

TEST_F(AuthServiceTest, ForeignOrBrokenRecoveryLinksAreRefused)
{
    const Session recovery = foundersSessionAfterASignedOutRestart();
    AuthService &auth = *m_service;
    const QString fragment = QStringLiteral("access_token=%1&refresh_token=%2&type=recovery").arg(recovery.accessToken, recovery.refreshToken);

    // This link carries valid tokens, so only its foreign scheme can be the reason for refusing
    // it. The next two fail on their type and on a missing fragment, as the log lines below tell;
    // the fourth has the right type but an empty token and gives the error compared next.
    auth.handleIncomingURL(QStringLiteral("https://evil.example/reset#") + fragment);
    auth.handleIncomingURL(QStringLiteral("dorizozo://reset-password#type=signup&access_token=") + recovery.accessToken);
    auth.handleIncomingURL(QStringLiteral("dorizozo://reset-password"));
    auth.handleIncomingURL(QStringLiteral("dorizozo://reset-password#type=recovery&access_token="));
    EXPECT_EQ(auth.passwordResetError().value_or(QString()).toStdString(),
              "Invalid password reset link: Missing token. Ask for a new password reset link, then open the link in the newest e-mail.");
    // Lets work queued by the refused links run before the checks that nothing was opened or
    // stored.
    QCoreApplication::processEvents();
    EXPECT_FALSE(auth.showNewPasswordView());
    EXPECT_FALSE(auth.isAuthenticated());
    EXPECT_FALSE(auth.supabase()->storedSession().has_value());

    auth.handleIncomingURL(QStringLiteral("dorizozo://reset-password#type=recovery&access_token=forged.token.value"));
    // Waits for this exact text, because the error of the link before is still set and a wait for
    // just any error would end at once.
    ASSERT_TRUE(waitFor([&] { return auth.passwordResetError() == QStringLiteral("Invalid or expired password reset link."); }));
    EXPECT_FALSE(auth.showNewPasswordView());
    EXPECT_FALSE(auth.isAuthenticated());

    const QString log = output();
    EXPECT_TRUE(log.contains(QStringLiteral("URL is not a link of this application; ignored.")));
    EXPECT_TRUE(log.contains(QStringLiteral("URL is not for password recovery or type is missing/incorrect.")));
    EXPECT_TRUE(log.contains(QStringLiteral("URL does not contain a fragment.")));
    EXPECT_FALSE(log.contains(recovery.accessToken));
    EXPECT_FALSE(log.contains(QStringLiteral("forged.token.value")));
}

TEST_F(AuthServiceTest, RecoveryLinkForAnotherAccountLeavesThePreviousAccountsState)
{
    AuthService &auth = start();
    signUpFounder();
    insertRow(founderRow());
    runVoidTask(auth.checkOnboardingStatus());
    ASSERT_TRUE(auth.currentProfile().has_value());
    const QString founderId = userId().toUpper();

    // A second client of the same backend with its own session file, so that its sign-ins leave
    // the service's stored session untouched.
    BackendClient other(auth.supabase()->baseUrl(), auth.supabaseAnonKey());
    other.setSessionFilePath(m_dataDir.filePath(QStringLiteral("other-session.json")));
    // Takes the tokens from the other client's current session, so that client must have signed in
    // first. The flag is lowered before each link; left raised by the one before, it would end the
    // wait at once.
    const auto openRecoveryLink = [&] {
        const Session recovery = *other.storedSession();
        auth.setShowNewPasswordView(false);
        auth.handleIncomingURL(QStringLiteral("dorizozo://reset-password#type=recovery&access_token=%1&refresh_token=%2")
                                   .arg(recovery.accessToken, recovery.refreshToken));
        return waitFor([&] { return auth.showNewPasswordView(); });
    };

    // A link for the signed-in founder keeps what belongs to the founder.
    ASSERT_TRUE(runTask(other.signIn(email, password))->ok());
    ASSERT_TRUE(openRecoveryLink());
    EXPECT_EQ(auth.currentUser()->email, email);
    EXPECT_TRUE(auth.currentProfile().has_value());
    EXPECT_EQ(Defaults::standard().text(QStringLiteral("CurrentUserId")), founderId);

    // A link for another account takes the founder's profile and id away with the session.
    ASSERT_TRUE(runTask(other.signUp(QStringLiteral("bea@example.com"), password))->ok());
    ASSERT_TRUE(openRecoveryLink());
    EXPECT_EQ(auth.currentUser()->email, QStringLiteral("bea@example.com"));
    EXPECT_FALSE(auth.currentProfile().has_value());
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("CurrentUserId")));
    // The second account has no profile row, yet the onboarding stays down: a recovery link leads
    // to the new password only.
    EXPECT_FALSE(auth.showOnboarding());
}

TEST_F(AuthServiceTest, PercentEscapesInARecoveryTokenReachTheBackendUnchanged)
{
    const Session recovery = foundersSessionAfterASignedOutRestart();
    AuthService &auth = *m_service;
    // Without a dot the replacement below would change nothing, and the link would carry a valid
    // token.
    ASSERT_TRUE(recovery.accessToken.contains(QLatin1Char('.')));

    // "%2E" is an escaped "." that a parsed URL would decode, turning the written token back
    // into the valid one; passed on as written, it is a different token that the backend refuses.
    QString escaped = recovery.accessToken;
    escaped.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    auth.handleIncomingURL(QStringLiteral("dorizozo://reset-password#type=recovery&access_token=") + escaped);
    ASSERT_TRUE(waitFor([&] { return auth.showNewPasswordView() || auth.passwordResetError().has_value(); }));
    EXPECT_EQ(auth.passwordResetError(), QStringLiteral("Invalid or expired password reset link."));
    EXPECT_FALSE(auth.isAuthenticated());
}

TEST_F(AuthServiceTest, ABuiltInBackendThatCannotStartTellsTheFounderWhatToDoAndLogsWhyAndWhere)
{
    // The usual folder gives no problem, so the text found later comes from the unusable one.
    EXPECT_TRUE(start().embeddedBackendProblem().isEmpty());

    // A path below a plain file cannot be created as a folder, whatever rights the test runs with.
    QFile blocker(m_dataDir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unusable = blocker.fileName() + QStringLiteral("/data");
    qputenv("DORIZOZO_DATA_DIR", unusable.toUtf8());
    AppSettings::shared().reload();
    AuthService &auth = start();
    EXPECT_FALSE(auth.isAuthenticated());
    // The founder reads the cause's sentence, which names the folder to mend; the backend's words
    // go to the log.
    EXPECT_EQ(auth.embeddedBackendProblem(), EmbeddedBackendProblem::textFor(EmbeddedBackendProblem::Cause::NoPermission, unusable));
    EXPECT_FALSE(auth.embeddedBackendProblem().contains(QStringLiteral("cannot create the data folder")));
    const QList<LogEntry> logged = SystemLog::shared().entries();
    // The log is shared by the process and may hold other entries, so one match is enough; the
    // temporary path in it ties the line to this test.
    EXPECT_TRUE(std::any_of(logged.cbegin(), logged.cend(), [&](const LogEntry &entry) {
        return entry.level == LogLevel::Error && entry.message.contains(QStringLiteral("cannot create the data folder"))
               && entry.message.contains(unusable);
    }));
}

TEST_F(AuthServiceTest, UpdatePasswordWithoutUserFailsAtOnce)
{
    AuthService &auth = start();
    const auto updated = runTask(auth.updatePassword(QStringLiteral("whatever-42")));
    ASSERT_TRUE(updated.has_value());
    // The task ends with false, not with an error value; the reason for the founder is in
    // passwordResetError().
    EXPECT_FALSE(*updated);
    EXPECT_EQ(auth.passwordResetError(), QStringLiteral("Password reset session expired or link was invalid. Please try again."));
}

TEST_F(AuthServiceTest, OwnerLinkAndPerformanceIndexes)
{
    AuthService &auth = start();
    signUpFounder();
    const QUuid id = QUuid::fromString(userId());
    // The founder is signed in but has no row yet, so there is no link to give and the failure is
    // logged.
    EXPECT_FALSE(runTask(auth.fetchOwnerLinkedInURL(id))->has_value());
    EXPECT_TRUE(output().contains(QStringLiteral("❌ [AuthService] Failed to fetch owner LinkedIn URL: ")));

    QJsonObject row = founderRow();
    row.insert(QStringLiteral("linkedin_profile_url"), QStringLiteral("https://www.linkedin.com/in/ada"));
    insertRow(row);
    EXPECT_EQ(*runTask(auth.fetchOwnerLinkedInURL(id)), QString("https://www.linkedin.com/in/ada"));

    runVoidTask(auth.createPerformanceIndexes());
    // The task returns nothing, so this log line is the sign of success.
    EXPECT_TRUE(output().contains(QStringLiteral("Performance indexes created successfully")));
}

} // namespace
