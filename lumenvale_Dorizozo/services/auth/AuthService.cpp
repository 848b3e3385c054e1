/*
 * Keeps the signed-in state of the application and drives the backend client that changes it. The
 * constructor connects to a configured backend or starts an embedded one, then queues a session
 * check. Sign-up, sign-in, sign-out, recovery links and a session ended by the server all go
 * through the same setters, which store a value and then emit its signal. Once the account is
 * known, its profile row decides whether onboarding is shown. Backend calls are awaited in
 * coroutines, so the service may be gone or the account changed on resuming, which is why many of
 * them check a guarded pointer before touching members.
 */
#include "services/auth/AuthService.h"

#include "services/failure/FailureLog.h"
#include "EmbeddedBackend.h"
#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/ConsoleOutput.h"
#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessRegistry.h"
#include "platform/SystemLog.h"
#include "services/auth/EmbeddedBackendProblem.h"
#include "services/failure/FailureWords.h"
#include "services/runs/RunCenter.h"

#include <QDir>

using namespace std::chrono_literals;

namespace {

// Holds the id in upper case, as storeCurrentUserId() writes it, while the backend filters use
// lower case.
const QString currentUserIdKey = QStringLiteral("CurrentUserId");
const QString hasLaunchedBeforeKey = QStringLiteral("HasLaunchedBefore");

const Logger &authLog()
{
    static const Logger logger(QStringLiteral("com.lumenvale.Dorizozo"), QStringLiteral("AuthService"));
    return logger;
}

// The service's progress lines go to standard output; none of them carries a token.
void printLine(const QString &line)
{
    ConsoleOutput::printLine(line);
}

// Gives the spelling used for the stored setting and the log lines. Text that is no UUID is still
// converted, so "user-a1" becomes "USER-A1" instead of being dropped.
QString upperId(const QString &id)
{
    const std::optional<QUuid> uuid = UuidText::parse(id);
    return uuid ? UuidText::upper(*uuid) : id.toUpper();
}

// Gives the spelling used in backend filters and for comparing ids. Ids that differ only in case
// come out equal here, so compare them through this function and not as they arrive.
QString lowerId(const QString &id)
{
    const std::optional<QUuid> uuid = UuidText::parse(id);
    return uuid ? UuidText::lower(*uuid) : id.toLower();
}

// Builds an error for a refusal worded here and not by the server. The caller picks a status that
// suits the kind, such as 400 with BadRequest.
BackendError authError(BackendError::Kind kind, int code, const QString &message)
{
    return BackendError{.kind = kind, .httpStatus = code, .message = message, .code = QStringLiteral("AuthError")};
}

// Does not call single(), so loadProfile() decodes a list and can tell a missing row, an empty
// list, from a failed request.
BackendQuery profileQuery(BackendClient *client, const QString &lowerUserId)
{
    BackendQuery query = client->from(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), lowerUserId);
    return query;
}

// Uses single(), so fetchOwnerLinkedInURL() reads the body as one object and not as a list.
BackendQuery ownerLinkQuery(BackendClient *client, const QString &lowerUserId)
{
    BackendQuery query = client->from(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("linkedin_profile_url")).eq(QStringLiteral("user_id"), lowerUserId).single();
    return query;
}

// The fragment of a recovery link as key/value pairs: segments split at "&", each at its
// first "=" after any leading "="; empty keys or values are dropped, later keys win. Nothing
// is percent-decoded, so tokens pass through exactly as they came.
QHash<QString, QString> fragmentParameters(const QString &fragment)
{
    QHash<QString, QString> parameters;
    // For "type=recovery&=x=1&flag" the result holds type with "recovery" and x with "1". In
    // "=x=1" the start moves to 1 and the separator is found at 2; "flag" has no separator and is
    // skipped.
    for (const QString &segment : fragment.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        while (start < segment.size() && segment.at(start) == QLatin1Char('='))
            ++start;
        // Only this first separator splits the segment, so padding at the end of a token survives:
        // "access_token=ab==" gives the value "ab==".
        const qsizetype separator = segment.indexOf(QLatin1Char('='), start);
        if (separator < 0)
            continue;
        const QString key = segment.mid(start, separator - start);
        const QString value = segment.mid(separator + 1);
        if (!key.isEmpty() && !value.isEmpty())
            parameters.insert(key, value);
    }
    return parameters;
}

// The backend's procedures that create the investor directory's search indexes, in call order.
QStringList indexProcedures()
{
    return {QStringLiteral("create_name_index_if_not_exists"), QStringLiteral("create_relevant_experiences_index_if_not_exists")};
}

} // namespace

AuthService &AuthService::shared()
{
    // Created on first use and not deleted here, so it takes no part in static destruction at
    // exit. The first call decides the thread the object belongs to, and that thread's event loop
    // runs its queued calls.
    static AuthService *instance = new AuthService();
    return *instance;
}

// The client has to exist before the session check uses it, so connectBackend() runs first. The
// check itself is queued until control returns to the event loop, which gives the creator time to
// connect to the signals.
AuthService::AuthService(QObject *parent)
    : QObject(parent)
{
    connectBackend();
    m_isFirstTimeUser = !Defaults::standard().flag(hasLaunchedBeforeKey);
    QPointer<AuthService> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->checkSession();
        },
        Qt::QueuedConnection);
}

// The client is a child of this object, so Qt would delete it only after this body has run, when
// the backend is already stopped. Deleting it here puts the two in the right order.
AuthService::~AuthService()
{
    // The client goes first, so that no request is left talking to a stopped backend.
    delete m_supabase;
    if (m_embeddedBackend)
        m_embeddedBackend->stop();
}

// Leaves m_supabase set on every path, even when the address is bad or the embedded backend fails
// to start. Requests then fail one by one as ordinary errors, and callers need no separate case
// for a missing client.
void AuthService::connectBackend()
{
    AppSettings &settings = AppSettings::shared();
    QUrl baseUrl;
    QString anonKey;
    if (settings.isSet(AppSettings::BackendUrl)) {
        // StrictMode makes a malformed address invalid instead of letting Qt correct it quietly.
        baseUrl = QUrl(settings.backendUrl(), QUrl::StrictMode);
        anonKey = settings.value(AppSettings::BackendAnonKey);
        // Validity alone is not enough: "localhost:8000" parses with "localhost" as the scheme and
        // no host. The problem is only logged, and the client is still built with this address.
        if (!baseUrl.isValid() || baseUrl.scheme().isEmpty() || baseUrl.host().isEmpty())
            authLog().error(QStringLiteral("The backend address in %1 is not a valid URL; requests will fail")
                                .arg(AppSettings::BackendUrl));
    } else {
        // Without a configured address the service owns its backend. A failed start leaves the
        // address and key empty and keeps a text for the founder in m_embeddedBackendProblem,
        // beside the technical line in the log.
        m_embeddedBackend = std::make_unique<EmbeddedBackend>();
        QString error;
        if (m_embeddedBackend->start(settings.dataDirectory(), 0, &error)) {
            baseUrl = m_embeddedBackend->url();
            anonKey = m_embeddedBackend->anonKey();
        } else {
            authLog().error(QStringLiteral("The embedded backend could not start: %1 (data folder %2)")
                                .arg(error, QDir::toNativeSeparators(settings.dataDirectory())));
            m_embeddedBackendProblem = EmbeddedBackendProblem::textFor(EmbeddedBackendProblem::causeOf(settings.dataDirectory(), error),
                                                                       settings.dataDirectory());
        }
    }
    m_anonKey = anonKey;
    m_supabase = new BackendClient(baseUrl, anonKey, this);
    // Connected once per client, so a session the server ends during any later request clears the
    // state here as well.
    connect(m_supabase, &BackendClient::sessionEndedByServer, this, &AuthService::endSessionTheServerEnded);
}

// Gives an empty account unless a user is published, so nobody gets the client's account while
// this service counts as signed out.
BackendAccount AuthService::account() const
{
    return m_supabase && m_currentUser ? m_supabase->account() : BackendAccount();
}

QString AuthService::supabaseURL() const
{
    return m_supabase ? m_supabase->baseUrl().toString(QUrl::StripTrailingSlash) : QString();
}

// Emits on every call, even for the same user, unlike the setters that compare first. A new user
// lowers the ended-by-server flag before currentUserChanged goes out, so its listeners already see
// the flag down.
void AuthService::setCurrentUser(std::optional<BackendUser> user)
{
    m_currentUser = std::move(user);
    if (m_currentUser)
        setSessionEndedByServer(false);
    Q_EMIT currentUserChanged();
}

void AuthService::setCurrentProfile(std::optional<Profile> profile)
{
    m_currentProfile = std::move(profile);
    Q_EMIT currentProfileChanged();
}

// Emits only on a real change, and stores the value first, so a slot that reads it back gets the
// new one. The other flag setters below follow the same pattern.
void AuthService::setIsAuthenticated(bool authenticated)
{
    if (m_isAuthenticated == authenticated)
        return;
    m_isAuthenticated = authenticated;
    Q_EMIT isAuthenticatedChanged(authenticated);
}

void AuthService::setNeedsOnboarding(bool needs)
{
    if (m_needsOnboarding == needs)
        return;
    m_needsOnboarding = needs;
    Q_EMIT needsOnboardingChanged(needs);
}

void AuthService::setShowOnboarding(bool show)
{
    if (m_showOnboarding == show)
        return;
    m_showOnboarding = show;
    Q_EMIT showOnboardingChanged(show);
}

void AuthService::setShowNewPasswordView(bool show)
{
    if (m_showNewPasswordView == show)
        return;
    m_showNewPasswordView = show;
    Q_EMIT showNewPasswordViewChanged(show);
}

void AuthService::setIsFirstTimeUser(bool firstTime)
{
    if (m_isFirstTimeUser == firstTime)
        return;
    m_isFirstTimeUser = firstTime;
    Q_EMIT isFirstTimeUserChanged(firstTime);
}

// Emits even when the text is the same, so a second failure with the same words is announced
// again.
void AuthService::setPasswordResetError(const QString &message)
{
    m_passwordResetError = message;
    Q_EMIT passwordResetErrorChanged();
}

void AuthService::setProfileLoadError(const QString &message)
{
    if (m_profileLoadError == message)
        return;
    m_profileLoadError = message;
    Q_EMIT profileLoadErrorChanged(message);
}

void AuthService::setSessionEndedByServer(bool ended)
{
    if (m_sessionEndedByServer == ended)
        return;
    m_sessionEndedByServer = ended;
    Q_EMIT sessionEndedByServerChanged(ended);
}

// Clears the local state without calling signOut() on the client, since the session is already
// over on the server.
void AuthService::endSessionTheServerEnded()
{
    printLine(QStringLiteral("The server ended the session: signed out, the unsaved work kept for the account"));
    // With no user published there are no runs of an account to end, which also covers the signal
    // arriving twice.
    if (m_currentUser)
        endAccountRuns();
    // Said before the sign-in screen comes, so that it comes with the words. The user goes before
    // the signed-in state, as at a session check that finds none: the account's work is kept
    // while its screens still stand.
    setSessionEndedByServer(true);
    setCurrentUser(std::nullopt);
    setIsAuthenticated(false);
    setCurrentProfile(std::nullopt);
    setProfileLoadError({});
    setNeedsOnboarding(false);
    setShowOnboarding(false);
    clearCurrentUserId(QStringLiteral("Clearing CurrentUserId from UserDefaults - the server ended the session"));
}

// Writes the published user's id, so setCurrentUser() has to run first. With no user or an empty
// id the stored value stays as it was.
void AuthService::storeCurrentUserId(const QString &logPrefix)
{
    if (!m_currentUser || m_currentUser->id.isEmpty())
        return;
    const QString id = upperId(m_currentUser->id);
    printLine(logPrefix + id);
    Defaults::standard().setText(currentUserIdKey, id);
}

void AuthService::clearCurrentUserId(const QString &logLine)
{
    printLine(logLine);
    Defaults::standard().remove(currentUserIdKey);
}

// Emits sessionChecked on both outcomes, so whoever waits for the start-up check can go on whether
// or not someone is signed in.
QCoro::Task<> AuthService::checkSession()
{
    QPointer<AuthService> self(this);
    const BackendResult<Session> session = co_await m_supabase->currentSession();
    if (!self)
        co_return;
    // An error counts as signed out whatever its cause; the cause appears only in the printed
    // line.
    if (!session) {
        printLine(QStringLiteral("No active session found: ") + session.error().description());
        setCurrentUser(std::nullopt);
        setIsAuthenticated(false);
        clearCurrentUserId(QStringLiteral("Clearing CurrentUserId from UserDefaults - no active session"));
        Q_EMIT sessionChecked();
        co_return;
    }
    setCurrentUser(session->user);
    setIsAuthenticated(true);
    storeCurrentUserId(QStringLiteral("Setting CurrentUserId in UserDefaults from existing session: "));
    // Awaited before sessionChecked goes out, so the profile and the onboarding flags are settled
    // by then unless the load failed.
    co_await checkOnboardingStatus();
    if (self)
        Q_EMIT self->sessionChecked();
}

// The arguments are taken by value because the coroutine outlives the call that started it; a
// reference could point at a string that is gone by the time it resumes.
QCoro::Task<BackendResult<void>> AuthService::signUp(QString email, QString password)
{
    QPointer<AuthService> self(this);
    BackendResult<SignUpResult> result = co_await m_supabase->signUp(email, password);
    if (!result)
        co_return result.error();
    // The account exists on the server even if this object is gone, so the result is still a
    // success.
    if (!self)
        co_return BackendResult<void>();
    // Prefers the user inside the session and falls back to the plain user when the answer carries
    // no session.
    setCurrentUser(result->session ? result->session->user : result->user);
    setIsAuthenticated(true);
    storeCurrentUserId(QStringLiteral("Setting CurrentUserId in UserDefaults during signup: "));
    markAppAsLaunched();
    // A new account always goes through the onboarding.
    setNeedsOnboarding(true);
    setShowOnboarding(true);
    co_return BackendResult<void>();
}

// Reports only whether the sign-in worked. A profile that then fails to load still gives success
// here and is announced through the profile load error.
QCoro::Task<BackendResult<void>> AuthService::signIn(QString email, QString password)
{
    QPointer<AuthService> self(this);
    BackendResult<Session> session = co_await m_supabase->signIn(email, password);
    if (!session)
        co_return session.error();
    if (!self)
        co_return BackendResult<void>();
    setCurrentUser(session->user);
    setIsAuthenticated(true);
    storeCurrentUserId(QStringLiteral("Setting CurrentUserId in UserDefaults: "));
    // The user is already published during this pause, so the session may end before it is over;
    // checkOnboardingStatus() returns at once if no user is left.
    co_await DelayScale::sleep(1000ms);
    if (!self)
        co_return BackendResult<void>();
    co_await checkOnboardingStatus();
    co_return BackendResult<void>();
}

// If the server call fails, the error goes back and the local state stays signed in, so the
// founder can try again.
QCoro::Task<BackendResult<void>> AuthService::signOut()
{
    QPointer<AuthService> self(this);
    BackendResult<void> result = co_await m_supabase->signOut();
    if (!result)
        co_return result;
    endAccountRuns();
    if (!self)
        co_return result;
    // Signed out here: whatever the server said on the way, the founder chose to leave.
    setSessionEndedByServer(false);
    setIsAuthenticated(false);
    setCurrentUser(std::nullopt);
    setCurrentProfile(std::nullopt);
    clearCurrentUserId(QStringLiteral("Clearing CurrentUserId from UserDefaults"));
    co_return result;
}

// Expects an id already passed through lowerId(); an upper-case argument would not match. It is
// false when nobody is signed in.
bool AuthService::isSignedInAs(const QString &lowerUserId) const
{
    return m_currentUser && lowerId(m_currentUser->id) == lowerUserId;
}

void AuthService::endAccountRuns()
{
    // The children of the session that ends act with its tokens and for its user: they end too,
    // and so do the session's runs, those waiting in a cooldown with no child included, in the
    // application's run centre. Nothing of how they went is kept for the next account.
    NotificationCenter::shared().post(QStringLiteral("StopAllProcessing"));
    ProcessRegistry::shared().stopAll();
    RunCenter::shared().endSession();
}

void AuthService::markAppAsLaunched()
{
    Defaults::standard().setFlag(hasLaunchedBeforeKey, true);
    setIsFirstTimeUser(false);
}

// Yields one of three outcomes: found, no row, or failed. The failing paths fill in only the
// failure and leave the outcome alone, so its starting value has to be Failed for callers to
// notice them.
QCoro::Task<AuthService::ProfileLoad> AuthService::loadProfile(QString lowerUserId, bool logResponse)
{
    const BackendQuery query = profileQuery(m_supabase, lowerUserId);
    const BackendResult<QueryResponse> response = co_await query.execute();
    ProfileLoad load;
    if (!response) {
        load.failure = Failure::fromBackend(response.error());
        co_return load;
    }
    if (logResponse) {
        printLine(QStringLiteral("📥 Raw response type: Data"));
        printLine(QStringLiteral("📄 Raw JSON response: ") + QString::fromUtf8(response->body));
    }
    const Decoded<QList<Profile>> profiles = Profile::listFromBody(response->body);
    if (!profiles) {
        // The decoder's words name a field and a row; the founder reads what failed, the log keeps
        // the detail.
        printLine(QStringLiteral("❌ Profile row could not be decoded: ") + profiles.error().description());
        load.failure = Failure::because(Failure::Cause::StoredDataUnreadable, profiles.error().description());
        co_return load;
    }
    if (profiles->isEmpty()) {
        load.outcome = ProfileLoad::Outcome::NoRow;
        co_return load;
    }
    load.outcome = ProfileLoad::Outcome::Found;
    // Should several rows come back for one user, the first is used and the rest are ignored.
    load.profile = profiles->first();
    co_return load;
}

// Translates the load outcome into the onboarding flags. It needs a published user and returns
// without changing anything when there is none.
QCoro::Task<> AuthService::checkOnboardingStatus()
{
    if (!m_currentUser) {
        printLine(QStringLiteral("❌ No current user ID found"));
        co_return;
    }
    QPointer<AuthService> self(this);
    // Taken before the request, so that after it the id can be compared with whoever is signed in
    // by then.
    const QString userId = lowerId(m_currentUser->id);
    printLine(QStringLiteral("🔍 Checking onboarding status for user: ") + userId);
    const ProfileLoad load = co_await loadProfile(userId, true);
    // A load that outlived its account's session (the server refused it) says nothing to the next.
    if (!self || !isSignedInAs(userId))
        co_return;
    switch (load.outcome) {
    case ProfileLoad::Outcome::Found:
        printLine(QStringLiteral("✅ Successfully decoded profile for: %1 %2").arg(load.profile->firstName, load.profile->lastName));
        setProfileLoadError({});
        setCurrentProfile(load.profile);
        // A row alone is not an onboarding: one the questionnaire created, or one whose
        // completion failed, is offered the onboarding again until it completes.
        setNeedsOnboarding(!load.profile->onboardingCompleted);
        setShowOnboarding(!load.profile->onboardingCompleted);
        break;
    case ProfileLoad::Outcome::NoRow:
        printLine(QStringLiteral("❌ No valid profile found or profile is empty"));
        setProfileLoadError({});
        setNeedsOnboarding(true);
        setShowOnboarding(true);
        break;
    case ProfileLoad::Outcome::Failed:
        // The founder may well have a row: showing the onboarding now would let it overwrite
        // the founder's data, so the failure is reported instead (and an onboarding still
        // raised from an earlier session is lowered).
        FailureLog::print(QStringLiteral("❌ Error checking onboarding status: "), load.failure);
        setProfileLoadError(FailureWords::say({.failed = QStringLiteral("Your profile could not be loaded"), .retry = QStringLiteral("press Retry")},
                                              load.failure));
        // Only the screen is lowered; m_needsOnboarding keeps its earlier value, because a failed
        // load says nothing about it.
        setShowOnboarding(false);
        break;
    }
}

// Replaces the profile only when a row was found. Unlike checkOnboardingStatus() it leaves the
// onboarding flags and the load error alone, so a failed refresh keeps the profile shown so far.
QCoro::Task<> AuthService::refreshProfile()
{
    if (!m_currentUser) {
        printLine(QStringLiteral("Cannot refresh profile: No authenticated user"));
        co_return;
    }
    QPointer<AuthService> self(this);
    printLine(QStringLiteral("Refreshing profile for user: ") + upperId(m_currentUser->id));
    const QString userId = lowerId(m_currentUser->id);
    const ProfileLoad load = co_await loadProfile(userId, false);
    if (!self || !isSignedInAs(userId))
        co_return;
    if (load.outcome == ProfileLoad::Outcome::Failed) {
        FailureLog::print(QStringLiteral("Error refreshing profile: "), load.failure);
        co_return;
    }
    if (load.outcome == ProfileLoad::Outcome::Found) {
        printLine(QStringLiteral("✅ Successfully refreshed profile for: %1 %2").arg(load.profile->firstName, load.profile->lastName));
        printLine(QStringLiteral("Profile onboardingCompleted: ")
                  + (load.profile->onboardingCompleted ? QStringLiteral("true") : QStringLiteral("false")));
        setCurrentProfile(load.profile);
    }
}

// Touches no member after the request, so it needs no guard against the service being gone. A
// failed request and a missing link both give an empty result.
QCoro::Task<std::optional<QString>> AuthService::fetchOwnerLinkedInURL(QUuid userId)
{
    const BackendQuery query = ownerLinkQuery(m_supabase, UuidText::lower(userId));
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response) {
        printLine(QStringLiteral("❌ [AuthService] Failed to fetch owner LinkedIn URL: ") + response.error().description());
        co_return std::nullopt;
    }
    const QJsonValue link = response->object().value(QStringLiteral("linkedin_profile_url"));
    if (link.isString())
        co_return link.toString();
    // A null or absent link is an ordinary empty answer and passes silently; a value such as 42 is
    // logged.
    if (!link.isNull() && !link.isUndefined())
        printLine(QStringLiteral("❌ [AuthService] Failed to fetch owner LinkedIn URL: the link is not text"));
    co_return std::nullopt;
}

QCoro::Task<> AuthService::createPerformanceIndexes()
{
    QPointer<AuthService> self(this);
    printLine(QStringLiteral("Creating performance indexes for angel_investors table..."));
    // The calls run one after another, and the first failure ends the loop, so later procedures
    // are not tried.
    for (const QString &procedure : indexProcedures()) {
        const BackendResult<QJsonValue> result = co_await m_supabase->rpc(procedure);
        if (!self)
            co_return;
        if (!result) {
            printLine(QStringLiteral("Error creating performance indexes: ") + result.error().description());
            co_return;
        }
    }
    printLine(QStringLiteral("Performance indexes created successfully"));
}

// Proves the current password by signing in with it again, and sends the new one only if that
// succeeds.
QCoro::Task<BackendResult<void>> AuthService::changePassword(QString currentPassword, QString newPassword)
{
    if (!m_currentUser || m_currentUser->email.isEmpty())
        co_return authError(BackendError::Kind::BadRequest, 400, QStringLiteral("No user is currently logged in"));
    QPointer<AuthService> self(this);
    // Copied before the requests, because the published user may change or vanish while they run.
    const QString email = m_currentUser->email;
    const BackendResult<Session> reauthenticated = co_await m_supabase->signIn(email, currentPassword);
    if (!self)
        co_return BackendError::network(QStringLiteral("The account service was closed."));
    if (!reauthenticated) {
        // Only a refused sign-in means a wrong password; an unreachable or failing server says so.
        const BackendError::Kind kind = reauthenticated.error().kind;
        if (kind != BackendError::Kind::Unauthorized && kind != BackendError::Kind::BadRequest)
            co_return reauthenticated.error();
        co_return authError(BackendError::Kind::Unauthorized, 401, QStringLiteral("Current password is incorrect"));
    }
    const BackendResult<BackendUser> updated = co_await m_supabase->updateUser(newPassword);
    if (!updated)
        co_return updated.error();
    printLine(QStringLiteral("✅ Password successfully changed for user: ") + email);
    co_return BackendResult<void>();
}

QCoro::Task<BackendResult<void>> AuthService::requestPasswordRecovery(QString email)
{
    co_return co_await m_supabase->requestPasswordRecovery(email, recoveryRedirect);
}

// Empty when a backend address is configured, since the outbox belongs to the embedded backend.
QString AuthService::recoveryOutbox() const
{
    return m_embeddedBackend ? EmbeddedBackend::outboxFolder(AppSettings::shared().dataDirectory()) : QString();
}

// A link must pass the scheme, the fragment and the type checks in turn. Failing one of those only
// prints a line; a recovery link without an access token also sets the error the founder reads.
void AuthService::handleIncomingURL(const QString &link)
{
    // Only our own links may set a session: a link of any other scheme never reaches the client.
    if (QUrl(link).scheme().compare(urlScheme, Qt::CaseInsensitive) != 0) {
        printLine(QStringLiteral("URL is not a link of this application; ignored."));
        return;
    }
    // Cuts the fragment from the raw text and not from QUrl, which keeps the tokens free of any
    // decoding.
    const qsizetype hash = link.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        printLine(QStringLiteral("URL does not contain a fragment."));
        return;
    }
    const QHash<QString, QString> parameters = fragmentParameters(link.mid(hash + 1));
    if (parameters.value(QStringLiteral("type")) != QLatin1String("recovery")) {
        printLine(QStringLiteral("URL is not for password recovery or type is missing/incorrect."));
        return;
    }
    const QString accessToken = parameters.value(QStringLiteral("access_token"));
    if (accessToken.isEmpty()) {
        printLine(QStringLiteral("Access token not found in recovery URL fragment."));
        setPasswordResetError(FailureWords::say({.failed = QStringLiteral("Invalid password reset link: Missing token.")},
                                                Failure::because(Failure::Cause::ResetLinkInvalid, QStringLiteral("no access_token in the link"))));
        return;
    }
    // Without a refresh token in the link, the access token is passed in both places.
    takeRecoverySession(accessToken, parameters.value(QStringLiteral("refresh_token"), accessToken));
}

// Validates the tokens before changing any state, so a bad link leaves a signed-in account as it
// was and only sets the error text.
QCoro::Task<> AuthService::takeRecoverySession(QString accessToken, QString refreshToken)
{
    QPointer<AuthService> self(this);
    const BackendResult<Session> session = co_await m_supabase->validatedSession(accessToken, refreshToken);
    if (!self)
        co_return;
    if (!session) {
        printLine(QStringLiteral("Error processing recovery token or setting temporary session: ")
                  + session.error().description());
        setPasswordResetError(QStringLiteral("Invalid or expired password reset link."));
        co_return;
    }
    printLine(QStringLiteral("Temporary session possibly set with recovery token. User should be able to update password."));
    // The runs of the account that goes are ended before the client works for the next one.
    if (m_currentUser && lowerId(m_currentUser->id) != lowerId(session->user.id))
        forgetPreviousAccount(session->user.id);
    m_supabase->useSession(session.value());
    // The recovery session's user is published, so that a founder who was signed out (the
    // usual case for a forgotten password) reaches the new-password screen and can save.
    setCurrentUser(session->user);
    setIsAuthenticated(true);
    // Raised last, so the new-password screen appears when the user that updatePassword() requires
    // is already published.
    setShowNewPasswordView(true);
}

// Requires a published user, which it reads unchecked; the caller tests for one. The user itself
// stays in place until the caller publishes the next.
void AuthService::forgetPreviousAccount(const QString &newUserId)
{
    printLine(QStringLiteral("Recovery link for another account: leaving the session of ") + upperId(m_currentUser->id)
              + QStringLiteral(" for ") + upperId(newUserId));
    endAccountRuns();
    setCurrentProfile(std::nullopt);
    setProfileLoadError({});
    setNeedsOnboarding(false);
    setShowOnboarding(false);
    clearCurrentUserId(QStringLiteral("Clearing CurrentUserId from UserDefaults - recovery session for another account"));
}

// Returns whether the password was changed; the reason for a failure goes to the password reset
// error.
QCoro::Task<bool> AuthService::updatePassword(QString newPassword)
{
    if (!m_currentUser) {
        printLine(QStringLiteral("Error updating password: No current user session. Reset token might be invalid or not processed."));
        setPasswordResetError(QStringLiteral("Password reset session expired or link was invalid. Please try again."));
        co_return false;
    }
    QPointer<AuthService> self(this);
    const QString email = m_currentUser->email.isEmpty() ? QStringLiteral("Unknown Email") : m_currentUser->email;
    printLine(QStringLiteral("Attempting to update password for user: ") + email);
    const BackendResult<BackendUser> updated = co_await m_supabase->updateUser(newPassword);
    if (!self)
        co_return updated.ok();
    // The session is kept on failure, so the founder can try another password without a new link.
    if (!updated) {
        printLine(QStringLiteral("Error updating password with recovery token: ") + updated.error().description());
        setPasswordResetError(FailureWords::say({.failed = QStringLiteral("Failed to update password")},
                                                Failure::fromBackend(updated.error())));
        co_return false;
    }
    printLine(QStringLiteral("Password updated successfully via recovery flow."));
    const BackendResult<void> signedOut = co_await m_supabase->signOut();
    // The password is already changed at this point, so a failed sign-out does not alter the
    // result, and the local state is cleared either way.
    Q_UNUSED(signedOut);
    if (!self)
        co_return true;
    printLine(QStringLiteral("Signed out temporary recovery session."));
    setCurrentUser(std::nullopt);
    setIsAuthenticated(false);
    co_return true;
}
