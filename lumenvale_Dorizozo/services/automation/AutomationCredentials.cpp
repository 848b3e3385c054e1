/*
 * Gathers what a script needs to reach the backend and the AI service. Settings give the base
 * values, and the account service then replaces the backend address and key and adds the session.
 * A missing client or session does not throw: the credentials come back without tokens and with
 * sessionError filled.
 */
#include "services/automation/AutomationCredentials.h"

#include "platform/AppSettings.h"
#include "services/auth/AuthService.h"

#include <QPointer>

AutomationCredentials AutomationCredentials::fromSettings()
{
    const AppSettings &settings = AppSettings::shared();
    AutomationCredentials credentials;
    credentials.backendUrl = settings.backendUrl();
    credentials.anonKey = settings.value(AppSettings::BackendAnonKey);
    credentials.openAiApiKey = settings.value(AppSettings::OpenAiApiKey);
    credentials.openAiBaseUrl = settings.openAiBaseUrl();
    credentials.linkedInSource = settings.value(AppSettings::LinkedInSource);
    // Set from the start, so credentials that never get a session still carry a reason.
    credentials.sessionError = AutomationError{{}, -1, QStringLiteral("Nobody is signed in")};
    return credentials;
}

QCoro::Task<AutomationCredentials> AutomationCredentials::fromAuthService()
{
    AuthService &auth = AuthService::shared();
    AutomationCredentials credentials = fromSettings();
    credentials.backendUrl = auth.supabaseURL();
    credentials.anonKey = auth.supabaseAnonKey();
    const QPointer<BackendClient> client = auth.supabase();
    if (!client) {
        credentials.sessionError = AutomationError{{}, -1, QStringLiteral("The backend client is not available")};
        co_return credentials;
    }
    const BackendResult<Session> session = co_await client->currentSession();
    if (!session) {
        credentials.sessionError = AutomationError{{}, -1, session.error().description()};
        co_return credentials;
    }
    // Read after the wait, so it is the user at the time the session arrives. Without one, userId
    // stays empty although hasSession is true.
    const std::optional<BackendUser> user = auth.currentUser();
    credentials.accessToken = session->accessToken;
    credentials.refreshToken = session->refreshToken;
    credentials.userId = user ? user->id.toUpper() : QString();
    credentials.account = client->account();
    // Cleared only here, once the tokens are in place.
    credentials.sessionError = {};
    co_return credentials;
}

// The by-value parameter lives in the coroutine frame, which keeps a lambda's captures alive until
// the inner task ends.
QCoro::Task<AutomationCredentials> fetchCredentials(AutomationCredentialsProvider provider)
{
    co_return co_await provider();
}
