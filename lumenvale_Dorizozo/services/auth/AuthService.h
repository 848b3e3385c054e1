// The application's account session: it owns the one backend client, restores the stored
// session at start-up, signs founders up, in and out, loads the founder's profile row and
// decides whether the onboarding is shown, and runs the password change and recovery flows.
// With no backend address configured it starts the embedded backend on the user's data folder.
#pragma once

#include "models/Profile.h"
#include "platform/backend/BackendClient.h"
#include "services/failure/Failure.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class EmbeddedBackend;

class AuthService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<BackendUser> currentUser READ currentUser NOTIFY currentUserChanged)
    Q_PROPERTY(std::optional<Profile> currentProfile READ currentProfile NOTIFY currentProfileChanged)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    Q_PROPERTY(bool needsOnboarding READ needsOnboarding NOTIFY needsOnboardingChanged)
    Q_PROPERTY(bool showOnboarding READ showOnboarding WRITE setShowOnboarding NOTIFY showOnboardingChanged)
    Q_PROPERTY(bool showNewPasswordView READ showNewPasswordView WRITE setShowNewPasswordView NOTIFY showNewPasswordViewChanged)
    Q_PROPERTY(std::optional<QString> passwordResetError READ passwordResetError NOTIFY passwordResetErrorChanged)
    Q_PROPERTY(bool isFirstTimeUser READ isFirstTimeUser WRITE setIsFirstTimeUser NOTIFY isFirstTimeUserChanged)
    Q_PROPERTY(QString profileLoadError READ profileLoadError NOTIFY profileLoadErrorChanged)
    Q_PROPERTY(bool sessionEndedByServer READ sessionEndedByServer NOTIFY sessionEndedByServerChanged)

public:
    // The scheme of the links the desktop hands to the application (password recovery).
    static inline const QString urlScheme = QStringLiteral("dorizozo");
    // Where a password-recovery e-mail's link leads: back into this application, which opens it
    // with handleIncomingURL.
    static inline const QString recoveryRedirect = urlScheme + QStringLiteral("://reset-password");

    // The application's one account session (a test signs its founders in and out of it). The
    // services below the session's set reach it here; screens and the shell reach it through
    // SessionServices::currentSession().
    static AuthService &shared();

    // Builds the backend client (from the settings, or over a freshly started embedded backend)
    // and starts restoring the stored session without waiting for it.
    explicit AuthService(QObject *parent = nullptr);
    ~AuthService() override;

    BackendClient *supabase() const { return m_supabase; }
    // The signed-in account's way to the backend, for a run to hold from its start to its end;
    // no account while nobody is signed in.
    BackendAccount account() const;
    // The backend's address (no trailing slash) and anonymous key, as the client uses them;
    // the automation scripts get the same.
    QString supabaseURL() const;
    QString supabaseAnonKey() const { return m_anonKey; }

    std::optional<BackendUser> currentUser() const { return m_currentUser; }
    std::optional<Profile> currentProfile() const { return m_currentProfile; }
    bool isAuthenticated() const { return m_isAuthenticated; }
    bool needsOnboarding() const { return m_needsOnboarding; }
    bool showOnboarding() const { return m_showOnboarding; }
    void setShowOnboarding(bool show);
    bool showNewPasswordView() const { return m_showNewPasswordView; }
    void setShowNewPasswordView(bool show);
    std::optional<QString> passwordResetError() const { return m_passwordResetError; }
    bool isFirstTimeUser() const { return m_isFirstTimeUser; }
    void setIsFirstTimeUser(bool firstTime);
    // Why the founder's profile row could not be loaded; empty when the last load worked.
    QString profileLoadError() const { return m_profileLoadError; }
    // The founder was signed out because the server ended the session (elsewhere, or it ran
    // out), not by a sign-out here; until someone signs in again.
    bool sessionEndedByServer() const { return m_sessionEndedByServer; }
    // What the sign-in screen tells the founder when the built-in backend could not start, by
    // its cause (EmbeddedBackendProblem; the backend's words go to the log); empty when it runs
    // or a hosted backend is configured.
    QString embeddedBackendProblem() const { return m_embeddedBackendProblem; }
    // The built-in backend this service started, or null with a hosted backend.
    EmbeddedBackend *embeddedBackend() const { return m_embeddedBackend.get(); }

    // Restores the stored session; never fails (no usable session means signed out).
    QCoro::Task<> checkSession();
    QCoro::Task<BackendResult<void>> signUp(QString email, QString password);
    QCoro::Task<BackendResult<void>> signIn(QString email, QString password);
    QCoro::Task<BackendResult<void>> signOut();
    void markAppAsLaunched();

    // Loads the founder's row and shows the onboarding only when the founder has no row.
    QCoro::Task<> checkOnboardingStatus();
    // Reloads the founder's row into currentProfile; never touches the onboarding flags.
    QCoro::Task<> refreshProfile();
    QCoro::Task<std::optional<QString>> fetchOwnerLinkedInURL(QUuid userId);
    QCoro::Task<> createPerformanceIndexes();

    // Re-authenticates with the current password, then stores the new one. A refused sign-in
    // reads "Current password is incorrect"; other failures keep their own text.
    QCoro::Task<BackendResult<void>> changePassword(QString currentPassword, QString newPassword);
    // Takes a password-recovery session from a link of our own scheme, given as the text it
    // was opened with (a parsed URL would already have decoded some of the tokens' escapes);
    // returns at once.
    void handleIncomingURL(const QString &link);
    QCoro::Task<bool> updatePassword(QString newPassword);
    // Asks the backend to e-mail the address a recovery link that opens in this application. The
    // answer is the same whether or not an account has the address.
    QCoro::Task<BackendResult<void>> requestPasswordRecovery(QString email);
    // The folder the built-in backend writes its recovery e-mails to; empty with a hosted
    // backend, which sends them to the founder's inbox.
    QString recoveryOutbox() const;

Q_SIGNALS:
    void currentUserChanged();
    void currentProfileChanged();
    void isAuthenticatedChanged(bool isAuthenticated);
    void needsOnboardingChanged(bool needsOnboarding);
    void showOnboardingChanged(bool showOnboarding);
    void showNewPasswordViewChanged(bool showNewPasswordView);
    void passwordResetErrorChanged();
    void isFirstTimeUserChanged(bool isFirstTimeUser);
    void profileLoadErrorChanged(const QString &profileLoadError);
    void sessionEndedByServerChanged(bool ended);
    // A session check (the start-up restore included) has finished.
    void sessionChecked();

private:
    // The founder's row, no row at all, or a load that failed (failure says why).
    struct ProfileLoad
    {
        enum class Outcome { Found, NoRow, Failed };
        Outcome outcome = Outcome::Failed;
        std::optional<Profile> profile;
        Failure failure;
    };

    void connectBackend();
    void setCurrentUser(std::optional<BackendUser> user);
    void setCurrentProfile(std::optional<Profile> profile);
    void setIsAuthenticated(bool authenticated);
    void setNeedsOnboarding(bool needs);
    void setPasswordResetError(const QString &message);
    void setProfileLoadError(const QString &message);
    void setSessionEndedByServer(bool ended);
    // The one place where a session the server ended ends in the app: the account's runs end and
    // nobody is signed in, as at a sign-out, but nothing is discarded: the profile document and
    // the home of unsaved typing keep the account's work for its next sign-in.
    void endSessionTheServerEnded();
    void storeCurrentUserId(const QString &logPrefix);
    void clearCurrentUserId(const QString &logLine);
    // A session for another account replaces the signed-in one: what belonged to it goes, its
    // runs end as at a sign-out.
    void forgetPreviousAccount(const QString &newUserId);
    // The signed-in account's session ends (sign-out, a recovery link for another account).
    void endAccountRuns();
    bool isSignedInAs(const QString &lowerUserId) const;
    QCoro::Task<ProfileLoad> loadProfile(QString lowerUserId, bool logResponse);
    QCoro::Task<> takeRecoverySession(QString accessToken, QString refreshToken);

    std::unique_ptr<EmbeddedBackend> m_embeddedBackend;
    QPointer<BackendClient> m_supabase;
    QString m_anonKey;
    std::optional<BackendUser> m_currentUser;
    std::optional<Profile> m_currentProfile;
    bool m_isAuthenticated = false;
    bool m_needsOnboarding = false;
    bool m_showOnboarding = false;
    bool m_showNewPasswordView = false;
    std::optional<QString> m_passwordResetError;
    bool m_isFirstTimeUser = false;
    QString m_profileLoadError;
    bool m_sessionEndedByServer = false;
    QString m_embeddedBackendProblem;
};
