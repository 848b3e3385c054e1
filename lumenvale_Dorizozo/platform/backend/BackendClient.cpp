#include "platform/backend/BackendClient.h"

#include "platform/AppSettings.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/ReplyWait.h"
#include "platform/SignalWait.h"
#include "platform/SystemLog.h"
#include "platform/backend/ProfileTablesPermit.h"
#include "platform/backend/SessionRefreshGate.h"
#include "platform/backend/SessionStore.h"
#include "platform/backend/TableRequestEncoder.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {

const Logger &backendLog()
{
    static const Logger logger(QStringLiteral("com.lumenvale.Dorizozo"), QStringLiteral("BackendClient"));
    return logger;
}

BackendError clientClosed()
{
    return BackendError::network(QStringLiteral("Dorizozo closed its connection to the server before this finished, as it does when you sign out."));
}

BackendError notSignedIn()
{
    return {BackendError::Kind::Unauthorized, 0, QStringLiteral("No one is signed in."), {}, {}};
}

// A write of the founder's row or outreach sequence asked without the profile services' permit:
// refused before anything is sent, with the words for the log.
BackendError unpermittedWrite(const QString &what)
{
    const BackendError refusal{BackendError::Kind::Forbidden, 0,
                               QStringLiteral("Not written: %1 is written only through the profile document and its row writer.").arg(what),
                               QStringLiteral("profile_tables_permit"), {}};
    backendLog().error(refusal.message);
    return refusal;
}

QJsonObject jsonObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// Sign-up and password sign-in send the same body.
BackendHttpRequest credentialsRequest(const QString &path, const QString &email, const QString &password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    BackendHttpRequest request = BackendHttpRequest::json(QByteArrayLiteral("POST"), path, body);
    request.withSession = false;
    return request;
}

BackendHttpRequest singleFieldRequest(const QByteArray &method, const QString &path, const QString &field, const QString &value)
{
    QJsonObject body;
    body.insert(field, value);
    return BackendHttpRequest::json(method, path, body);
}

// How often a request the server was too busy for goes again, and the longest wait it is asked for.
constexpr int busyRetries = 3;
constexpr std::chrono::seconds longestBusyWait{10};

// The wait a 503 asks for in whole seconds (Retry-After), when it asks for one short enough.
std::optional<std::chrono::seconds> retryAfter(const ReplyResult &reply)
{
    if (reply.httpStatus != 503)
        return std::nullopt;
    for (const auto &[name, value] : reply.headers) {
        if (name.compare("Retry-After", Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int seconds = value.trimmed().toInt(&ok);
        if (ok && seconds >= 0 && std::chrono::seconds(seconds) <= longestBusyWait)
            return std::chrono::seconds(seconds);
    }
    return std::nullopt;
}

QString networkFailureText(QNetworkReply::NetworkError error, bool timedOut, std::chrono::milliseconds timeout)
{
    if (timedOut)
        return QStringLiteral("The Dorizozo server did not answer within %1 seconds. Try again in a moment.").arg(timeout.count() / 1000.0);
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Dorizozo could not reach its server. Try again in a moment; if it keeps happening, quit Dorizozo and open it again.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The connection to the Dorizozo server broke off before it answered. Try again.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The Dorizozo server could not be found. Check your internet connection and try again.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The connection to the Dorizozo server took too long. Try again in a moment.");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request to the Dorizozo server was cancelled.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A secure connection to the Dorizozo server could not be made. Check your internet connection and try again.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Your computer seems to be offline. Check your internet connection and try again.");
    default:
        return QStringLiteral("Dorizozo could not reach its server. Check your internet connection and try again.");
    }
}

// The expiry (seconds since the epoch) written in a signed token, 0 when it cannot be read.
qint64 tokenExpiry(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return 0;
    const QByteArray payload = QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return static_cast<qint64>(jsonObject(payload).value(QStringLiteral("exp")).toDouble());
}

// A refresh token that the server refuses ends the session: the caller has to sign in again.
BackendError sessionExpired(BackendError refusal)
{
    refusal.kind = BackendError::Kind::Unauthorized;
    refusal.message = QStringLiteral("Your session has expired. Please sign in again.");
    return refusal;
}

bool sessionRefused(const BackendError &error)
{
    return error.kind == BackendError::Kind::Unauthorized || error.kind == BackendError::Kind::Forbidden
           || error.kind == BackendError::Kind::BadRequest || error.kind == BackendError::Kind::NotFound;
}

// The server refused the access token itself (ended, expired or not valid) rather than what the
// request asked of it: a 401 that is no refusal of a permission, or an auth answer that names the
// session. A refusal of a row, bucket or file (403) is the request's, never the session's.
bool refusesTheSession(const BackendError &error)
{
    if (error.httpStatus == 401)
        return error.code != QLatin1String("42501");
    if (error.httpStatus == 403)
        return error.code == QLatin1String("session_not_found") || error.code == QLatin1String("bad_jwt");
    return false;
}

// A token answer (sign-in, refresh); missing says which answer lacked a usable session.
BackendResult<Session> sessionFromAnswer(const QByteArray &body, const QString &missing)
{
    const auto session = Session::fromTokenResponse(jsonObject(body), Clock::nowSecs());
    if (!session)
        return BackendError::decoding(missing);
    return *session;
}

BackendResult<BackendUser> userFromAnswer(const QByteArray &body)
{
    const auto user = BackendUser::fromJson(jsonObject(body));
    if (!user)
        return BackendError::decoding(QStringLiteral("The answer holds no user."));
    return *user;
}

} // namespace

BackendClient::BackendClient(QUrl baseUrl, QString anonKey, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_anonKey(std::move(anonKey))
    , m_network(new QNetworkAccessManager(this))
    , m_alive(std::make_shared<bool>(true))
    , m_refreshGate(new SessionRefreshGate(this))
{
    setSessionFilePath(AppSettings::shared().dataDirectory() + QStringLiteral("/session.json"));
    useBodyLimitOfTheSettings();
}

BackendClient::~BackendClient()
{
    // Requests in flight end with a network error; their coroutines resume after this
    // destructor, see that the client is gone and touch nothing of it.
    *m_alive = false;
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
    if (m_refreshGate->running)
        Q_EMIT m_refreshGate->finished();
}

void BackendClient::setRequestTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

void BackendClient::setRequestBodyLimit(qsizetype bytes)
{
    m_requestBodyLimit = std::max<qsizetype>(1, bytes);
}

void BackendClient::useBodyLimitOfTheSettings()
{
    const AppSettings &settings = AppSettings::shared();
    if (const std::optional<qsizetype> limit = settings.backendBodyLimit())
        setRequestBodyLimit(*limit);
    else if (settings.isSet(AppSettings::BackendBodyLimit))
        backendLog().error(QStringLiteral("%1 is not a size in bytes (such as 1048576, 512k or 1M); requests hold up to %2 bytes")
                               .arg(AppSettings::BackendBodyLimit)
                               .arg(defaultRequestBodyLimit));
}

void BackendClient::learnBodyRefused(qsizetype refusedBytes)
{
    m_requestBodyLimit = std::max<qsizetype>(1, std::min(m_requestBodyLimit, refusedBytes / 2));
}

void BackendClient::setSessionFilePath(const QString &path)
{
    m_sessionFilePath = path;
    m_session = SessionStore::load(path);
    Q_EMIT sessionChanged();
}

// --- Authentication ---

QCoro::Task<BackendResult<SignUpResult>> BackendClient::signUp(QString email, QString password)
{
    const auto alive = m_alive;
    const BackendHttpRequest request = credentialsRequest(QStringLiteral("/auth/v1/signup"), email, password);
    auto response = co_await sendWithBearer(request, m_anonKey, QStringList(password));
    if (!*alive)
        co_return clientClosed();
    if (!response)
        co_return response.error();

    const QJsonObject answer = jsonObject(response.value().body);
    SignUpResult result;
    if (answer.contains(QStringLiteral("access_token"))) {
        result.session = Session::fromTokenResponse(answer, Clock::nowSecs());
        if (!result.session)
            co_return BackendError::decoding(QStringLiteral("The sign-up answer holds no usable session."));
        result.user = result.session->user;
        storeSession(*result.session);
        keepDeviceProof(email, answer);
        co_return result;
    }
    const auto user = answer.contains(QStringLiteral("user")) ? BackendUser::fromJson(answer.value(QStringLiteral("user")).toObject())
                                                              : BackendUser::fromJson(answer);
    if (!user)
        co_return BackendError::decoding(QStringLiteral("The sign-up answer holds no user."));
    result.user = *user;
    co_return result;
}

QCoro::Task<BackendResult<Session>> BackendClient::signIn(QString email, QString password)
{
    const auto alive = m_alive;
    BackendHttpRequest request = credentialsRequest(QStringLiteral("/auth/v1/token"), email, password);
    request.query.append({QStringLiteral("grant_type"), QStringLiteral("password")});
    QStringList secrets(password);
    // This machine's proof that it signed in to the account before: the server gives such a
    // sign-in a place no guesser of the password can take.
    if (const QString proof = SessionStore::deviceProof(m_sessionFilePath, email); !proof.isEmpty()) {
        request.headers.append({QByteArrayLiteral("X-Device-Proof"), proof.toLatin1()});
        secrets.append(proof);
    }
    auto response = co_await sendWithBearer(request, m_anonKey, secrets);
    if (!*alive)
        co_return clientClosed();
    if (!response)
        co_return response.error();
    auto session = sessionFromAnswer(response.value().body, QStringLiteral("The sign-in answer holds no usable session."));
    if (session) {
        storeSession(session.value());
        keepDeviceProof(email, jsonObject(response.value().body));
    }
    co_return session;
}

QCoro::Task<BackendResult<void>> BackendClient::signOut()
{
    const auto alive = m_alive;
    if (!m_session)
        co_return {};
    if (const std::shared_ptr<HeldSession> held = holderOfCurrentSession()) {
        held->endWhenReleased = true;
        backendLog().info(QStringLiteral("Signed out; the server ends the session once the work still done for its account has let go of it"));
        clearSession();
        co_return {};
    }
    auto bearer = co_await bearerForRequest();
    if (!*alive)
        co_return clientClosed();
    if (bearer) {
        BackendHttpRequest request;
        request.method = QByteArrayLiteral("POST");
        request.path = QStringLiteral("/auth/v1/logout");
        auto response = co_await sendWithBearer(request, bearer.value(), QStringList());
        if (!*alive)
            co_return clientClosed();
        // A session that the server no longer knows is over already; anything else (the
        // server unreachable or failing) keeps it, so the user can sign out again.
        if (!response && !sessionRefused(response.error()))
            co_return response.error();
    } else if (!sessionRefused(bearer.error())) {
        co_return bearer.error();
    }
    clearSession();
    co_return {};
}

QCoro::Task<BackendResult<Session>> BackendClient::currentSession()
{
    if (!m_session)
        co_return notSignedIn();
    if (!m_session->expiresWithin(refreshMarginSecs, Clock::nowSecs()))
        co_return Session(*m_session);
    co_return co_await refreshSession();
}

QCoro::Task<BackendResult<Session>> BackendClient::setSession(QString accessToken, QString refreshToken)
{
    const auto alive = m_alive;
    BackendResult<Session> session = co_await validatedSession(std::move(accessToken), std::move(refreshToken));
    if (!*alive)
        co_return clientClosed();
    if (session)
        useSession(session.value());
    co_return session;
}

QCoro::Task<BackendResult<Session>> BackendClient::validatedSession(QString accessToken, QString refreshToken)
{
    const auto alive = m_alive;
    if (accessToken.isEmpty() || refreshToken.isEmpty())
        co_return BackendError{BackendError::Kind::Unauthorized, 0, QStringLiteral("The session tokens are missing."), {}, {}};
    const qint64 expiresAt = tokenExpiry(accessToken);
    if (expiresAt <= Clock::nowSecs() + refreshMarginSecs) {
        co_return co_await exchangeRefreshToken(refreshToken);
    }
    auto user = co_await fetchUser(accessToken);
    if (!*alive)
        co_return clientClosed();
    if (!user)
        co_return user.error();
    co_return Session{accessToken, refreshToken, expiresAt, user.value()};
}

void BackendClient::useSession(const Session &session)
{
    storeSession(session);
}

QCoro::Task<BackendResult<BackendUser>> BackendClient::user()
{
    const auto alive = m_alive;
    auto session = co_await currentSession();
    if (!*alive)
        co_return clientClosed();
    if (!session)
        co_return session.error();
    const QString accessToken = session.value().accessToken;
    auto user = co_await fetchUser(accessToken);
    if (!*alive)
        co_return clientClosed();
    if (user)
        storeUserOfSession(accessToken, user.value());
    co_return user;
}

QCoro::Task<BackendResult<BackendUser>> BackendClient::updateUser(QString password)
{
    const auto alive = m_alive;
    auto session = co_await currentSession();
    if (!*alive)
        co_return clientClosed();
    if (!session)
        co_return session.error();
    const QString accessToken = session.value().accessToken;
    auto response = co_await sendRenewingSession(singleFieldRequest(QByteArrayLiteral("PUT"), QStringLiteral("/auth/v1/user"), QStringLiteral("password"), password),
                                                 accessToken, QStringList(password));
    if (!*alive)
        co_return clientClosed();
    if (!response)
        co_return response.error();
    auto user = userFromAnswer(response.value().body);
    if (user)
        storeUserOfSession(accessToken, user.value());
    co_return user;
}

QCoro::Task<BackendResult<void>> BackendClient::requestPasswordRecovery(QString email, QString redirectTo)
{
    const auto alive = m_alive;
    BackendHttpRequest request = singleFieldRequest(QByteArrayLiteral("POST"), QStringLiteral("/auth/v1/recover"), QStringLiteral("email"), email);
    if (!redirectTo.isEmpty())
        request.query.append({QStringLiteral("redirect_to"), redirectTo});
    request.withSession = false;
    auto response = co_await sendWithBearer(request, m_anonKey, QStringList());
    if (!*alive)
        co_return clientClosed();
    if (!response)
        co_return response.error();
    co_return {};
}

QCoro::Task<BackendResult<Session>> BackendClient::refreshSession()
{
    const auto alive = m_alive;
    if (!m_session)
        co_return notSignedIn();
    if (m_refreshGate->running) {
        const bool refreshed = co_await SignalWait(m_refreshGate, &SessionRefreshGate::finished);
        if (!refreshed || !*alive || !m_refreshGate->outcome)
            co_return clientClosed();
        co_return BackendResult<Session>(*m_refreshGate->outcome);
    }

    m_refreshGate->running = true;
    m_refreshGate->outcome.reset();
    const QString refreshToken = m_session->refreshToken;
    auto refreshed = co_await exchangeRefreshToken(refreshToken);
    if (!*alive)
        co_return clientClosed();
    m_refreshGate->running = false;

    // A sign-in or sign-out during the refresh decides the session; its outcome is dropped.
    const bool sameSession = m_session && m_session->refreshToken == refreshToken;
    BackendResult<Session> outcome = refreshed;
    bool endedByServer = false;
    if (!sameSession)
        outcome = m_session ? BackendResult<Session>(*m_session) : BackendResult<Session>(notSignedIn());
    else if (refreshed) {
        if (const std::shared_ptr<HeldSession> held = holderOfCurrentSession())
            held->session = refreshed.value();
        storeSession(refreshed.value());
    }
    else if (sessionRefused(refreshed.error())) {
        backendLog().notice(QStringLiteral("The stored session was refused by the backend and has been removed."));
        clearSession();
        outcome = sessionExpired(refreshed.error());
        endedByServer = true;
    }
    m_refreshGate->outcome = outcome;
    Q_EMIT m_refreshGate->finished();
    if (endedByServer)
        Q_EMIT sessionEndedByServer();
    co_return outcome;
}

QCoro::Task<BackendResult<Session>> BackendClient::sessionAfterRefusal(QString refusedToken, QString userId)
{
    if (!m_session || m_session->user.id != userId)
        co_return notSignedIn();
    // A refresh that ended meanwhile has renewed the token already; one under way is shared.
    if (m_session->accessToken != refusedToken && !m_refreshGate->running)
        co_return Session(*m_session);
    co_return co_await refreshSession();
}

QCoro::Task<BackendResult<Session>> BackendClient::exchangeRefreshToken(QString refreshToken)
{
    const auto alive = m_alive;
    BackendHttpRequest request = singleFieldRequest(QByteArrayLiteral("POST"), QStringLiteral("/auth/v1/token"), QStringLiteral("refresh_token"), refreshToken);
    request.query.append({QStringLiteral("grant_type"), QStringLiteral("refresh_token")});
    request.withSession = false;
    auto response = co_await sendWithBearer(request, m_anonKey, QStringList(refreshToken));
    if (!*alive)
        co_return clientClosed();
    if (!response)
        co_return response.error();
    co_return sessionFromAnswer(response.value().body, QStringLiteral("The refresh answer holds no usable session."));
}

QCoro::Task<BackendResult<BackendUser>> BackendClient::fetchUser(QString accessToken)
{
    const auto alive = m_alive;
    BackendHttpRequest request;
    request.method = QByteArrayLiteral("GET");
    request.path = QStringLiteral("/auth/v1/user");
    auto response = co_await sendRenewingSession(request, accessToken, QStringList(accessToken));
    if (!*alive)
        co_return clientClosed();
    if (!response)
        co_return response.error();
    co_return userFromAnswer(response.value().body);
}

// --- Tables, procedures, storage ---

BackendQuery BackendClient::from(const QString &table)
{
    return BackendQuery(QPointer<BackendClient>(this), table);
}

QCoro::Task<BackendResult<QJsonValue>> BackendClient::rpc(QString name, QJsonObject params)
{
    return callProcedure(std::move(name), std::move(params), {}, false);
}

QCoro::Task<BackendResult<QJsonValue>> BackendClient::rpc(QString name, QJsonObject params, const ProfileTablesPermit &)
{
    return callProcedure(std::move(name), std::move(params), {}, true);
}

QCoro::Task<BackendResult<QJsonValue>> BackendClient::callProcedure(QString name, QJsonObject params, std::shared_ptr<HeldSession> account, bool permitted)
{
    const auto alive = m_alive;
    if (!TableRequestEncoder::isIdentifier(name))
        co_return BackendError::badRequest(QStringLiteral("\"%1\" is not a procedure name.").arg(name));
    if (!permitted && ProfileTablesPermit::coversProcedure(name))
        co_return unpermittedWrite(QStringLiteral("the procedure %1").arg(name));
    const BackendHttpRequest request = BackendHttpRequest::json(QByteArrayLiteral("POST"), QStringLiteral("/rest/v1/rpc/") + name, params);
    auto response = co_await send(request, std::move(account));
    if (!*alive)
        co_return clientClosed();
    if (!response)
        co_return response.error();
    const auto value = TableRequestEncoder::parseJson(response.value().body);
    if (!value)
        co_return BackendError::decoding(QStringLiteral("The answer of \"%1\" is not valid JSON.").arg(name));
    co_return *value;
}

BackendStorage BackendClient::storage()
{
    return BackendStorage(QPointer<BackendClient>(this));
}

QCoro::Task<BackendResult<QueryResponse>> BackendClient::runTableRequest(TableRequest request, bool permitted)
{
    const auto alive = m_alive;
    if (!permitted && request.verb != TableRequest::Verb::Select && ProfileTablesPermit::coversTable(request.table))
        co_return unpermittedWrite(request.table);
    auto http = TableRequestEncoder::encode(request);
    if (!http) {
        backendLog().error(QStringLiteral("Request on %1 not sent: %2").arg(request.table, http.error().description()));
        co_return http.error();
    }
    auto response = co_await send(http.value(), request.account);
    if (!*alive)
        co_return clientClosed();
    if (!response)
        co_return TableRequestEncoder::refineError(request, response.error());
    co_return TableRequestEncoder::decode(request, response.value());
}

// --- HTTP ---

QCoro::Task<BackendResult<QString>> BackendClient::bearerForRequest()
{
    if (!m_session)
        co_return QString(m_anonKey);
    auto session = co_await currentSession();
    if (!session)
        co_return session.error();
    co_return session.value().accessToken;
}

QCoro::Task<BackendResult<QString>> BackendClient::bearerForAccount(std::shared_ptr<HeldSession> account)
{
    if (!account || (m_session && m_session->user.id == account->session.user.id))
        co_return co_await bearerForRequest();
    if (account->session.expiresWithin(0, Clock::nowSecs()))
        co_return BackendError{BackendError::Kind::Unauthorized, 0, QStringLiteral("The session of this account has ended."), {}, {}};
    // Copied first: QCoro's task moves from a co_returned value of another type, even a member,
    // and the holders still need the token.
    QString token = account->session.accessToken;
    co_return token;
}

std::shared_ptr<HeldSession> BackendClient::holderOfCurrentSession() const
{
    if (!m_session)
        return {};
    for (const std::weak_ptr<HeldSession> &holder : m_heldSessions) {
        std::shared_ptr<HeldSession> held = holder.lock();
        if (held && held->session.refreshToken == m_session->refreshToken)
            return held;
    }
    return {};
}

BackendAccount BackendClient::account()
{
    if (!m_session)
        return BackendAccount();
    std::shared_ptr<HeldSession> held = holderOfCurrentSession();
    if (!held) {
        held = std::make_shared<HeldSession>();
        held->client = this;
        held->session = *m_session;
        m_heldSessions.removeIf([](const std::weak_ptr<HeldSession> &holder) { return holder.expired(); });
        m_heldSessions.append(held);
    }
    return BackendAccount(held);
}

QCoro::Task<> BackendClient::endReleasedSession(Session session)
{
    const auto alive = m_alive;
    BackendHttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = QStringLiteral("/auth/v1/logout");
    // The account signed in here again meanwhile keeps the session it signed in with.
    if (m_session && m_session->user.id == session.user.id)
        request.query.append({QStringLiteral("scope"), QStringLiteral("local")});
    const auto response = co_await sendWithBearer(request, session.accessToken, QStringList(session.refreshToken));
    if (!*alive)
        co_return;
    if (response || sessionRefused(response.error()))
        backendLog().info(QStringLiteral("The signed-out session has ended on the server"));
    else
        backendLog().error(QStringLiteral("The signed-out session could not be ended on the server: %1").arg(response.error().description()));
}

QCoro::Task<BackendResult<BackendHttpResponse>> BackendClient::send(BackendHttpRequest request, std::shared_ptr<HeldSession> account)
{
    const auto alive = m_alive;
    QString bearer = m_anonKey;
    if (request.withSession) {
        auto sessionBearer = co_await bearerForAccount(std::move(account));
        if (!*alive)
            co_return clientClosed();
        if (!sessionBearer)
            co_return sessionBearer.error();
        bearer = sessionBearer.value();
    }
    co_return co_await sendRenewingSession(std::move(request), bearer, QStringList());
}

QCoro::Task<BackendResult<BackendHttpResponse>> BackendClient::sendRenewingSession(BackendHttpRequest request, QString bearer, QStringList secrets)
{
    const auto alive = m_alive;
    // Only the client's own session is renewed: the anon key and an account's own held session go as they are.
    const QString userId = m_session && m_session->accessToken == bearer ? m_session->user.id : QString();
    auto response = co_await sendWithBearer(request, bearer, secrets);
    if (!*alive)
        co_return clientClosed();
    if (response || userId.isEmpty() || !refusesTheSession(response.error()))
        co_return response;
    const BackendResult<Session> renewed = co_await sessionAfterRefusal(bearer, userId);
    if (!*alive)
        co_return clientClosed();
    if (!renewed)
        co_return renewed.error();
    // A sign-in meanwhile never lends its session to a request made for the account before it.
    if (renewed.value().user.id != userId)
        co_return response;
    co_return co_await sendWithBearer(std::move(request), renewed.value().accessToken, std::move(secrets));
}

QCoro::Task<BackendResult<BackendHttpResponse>> BackendClient::sendWithBearer(BackendHttpRequest request, QString bearer, QStringList secrets)
{
    const auto alive = m_alive;
    QByteArray address = m_baseUrl.toEncoded(QUrl::StripTrailingSlash | QUrl::RemoveQuery | QUrl::RemoveFragment) + request.path.toUtf8();
    const QByteArray query = request.encodedQuery();
    if (!query.isEmpty())
        address += '?' + query;
    QNetworkRequest networkRequest(QUrl::fromEncoded(address, QUrl::StrictMode));
    networkRequest.setTransferTimeout(static_cast<int>(m_timeout.count()));
    // Keys and tokens go only to the backend's own origin.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    networkRequest.setRawHeader(QByteArrayLiteral("apikey"), m_anonKey.toUtf8());
    networkRequest.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + bearer.toUtf8());
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    ReplyResult reply = co_await ReplyWait(m_network->sendCustomRequest(networkRequest, request.method, request.body));
    if (!*alive)
        co_return clientClosed();
    // A server too busy to take the request (it did none of it) says when to come back: the
    // request goes again then, a few times, before the founder is told it failed.
    for (int retry = 0; retry < busyRetries; ++retry) {
        const std::optional<std::chrono::seconds> wait = retryAfter(reply);
        if (!wait)
            break;
        co_await DelayScale::sleep(*wait);
        if (!*alive)
            co_return clientClosed();
        reply = co_await ReplyWait(m_network->sendCustomRequest(networkRequest, request.method, request.body));
        if (!*alive)
            co_return clientClosed();
    }

    const int status = reply.httpStatus;
    if (status == 0) {
        // Only the transfer time-out cancels a reply while the client lives.
        const bool timedOut = reply.error == QNetworkReply::OperationCanceledError || reply.error == QNetworkReply::TimeoutError;
        BackendError error = BackendError::network(networkFailureText(reply.error, timedOut, m_timeout));
        error.details = reply.errorString;
        // A connection cut while the body was still going is named one way or the other, by when the cut was seen.
        error.closedBeforeAnswer = reply.error == QNetworkReply::RemoteHostClosedError || reply.error == QNetworkReply::UnknownNetworkError;
        logFailure(request, error);
        co_return error;
    }
    BackendHttpResponse response{status, reply.body, reply.headers};
    if (status >= 300) {
        secrets.append(bearer);
        const BackendError error = BackendError::fromHttp(status, response.body).redacted(secrets + knownSecrets());
        logFailure(request, error);
        co_return error;
    }
    co_return response;
}

void BackendClient::logFailure(const BackendHttpRequest &request, const BackendError &error) const
{
    // Refusals are part of normal use (a wrong password, a row that is not there); failures
    // to reach or understand the backend are errors.
    const bool fault = error.kind == BackendError::Kind::Network || error.kind == BackendError::Kind::Server
                       || error.kind == BackendError::Kind::Decoding;
    const QString line = QStringLiteral("%1 %2 failed (%3%4): %5%6")
                             .arg(QString::fromLatin1(request.method), request.path, BackendError::kindName(error.kind),
                                  error.httpStatus ? QStringLiteral(", HTTP %1").arg(error.httpStatus) : QString(), error.description(),
                                  error.details.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(error.details));
    if (fault)
        backendLog().error(line);
    else
        backendLog().notice(line);
}

// --- Session ---

void BackendClient::storeSession(const Session &session)
{
    m_session = session;
    if (!SessionStore::save(m_sessionFilePath, session))
        backendLog().error(QStringLiteral("The session could not be saved in %1; it lasts until the application quits.").arg(m_sessionFilePath));
    Q_EMIT sessionChanged();
}

void BackendClient::keepDeviceProof(const QString &email, const QJsonObject &answer)
{
    // A hosted backend gives none.
    const QString proof = answer.value(QStringLiteral("device_proof")).toString();
    if (!proof.isEmpty() && !SessionStore::saveDeviceProof(m_sessionFilePath, email, proof))
        backendLog().error(QStringLiteral("This machine's sign-in proof could not be saved in %1.").arg(m_sessionFilePath));
}

void BackendClient::storeUserOfSession(const QString &accessToken, const BackendUser &user)
{
    if (!m_session || m_session->accessToken != accessToken)
        return;
    Session updated = *m_session;
    updated.user = user;
    storeSession(updated);
}

void BackendClient::clearSession()
{
    m_session.reset();
    SessionStore::remove(m_sessionFilePath);
    Q_EMIT sessionChanged();
}

QStringList BackendClient::knownSecrets() const
{
    QStringList secrets{m_anonKey};
    if (m_session)
        secrets << m_session->accessToken << m_session->refreshToken;
    return secrets;
}
