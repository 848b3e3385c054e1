// The one client through which the application reaches its backend (hosted or embedded):
// authentication with a persisted, self-refreshing session, table queries, remote procedures
// and storage, all over the backend's REST protocols. Every call is a coroutine on the main thread.
#pragma once

#include "platform/backend/BackendAccount.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendHttp.h"
#include "platform/backend/BackendQuery.h"
#include "platform/backend/BackendSession.h"
#include "platform/backend/BackendStorage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class ProfileTablesPermit;
class QNetworkAccessManager;
class SessionRefreshGate;

class BackendClient : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultRequestTimeout{30000};
    // A session whose access token expires within this margin is refreshed before use.
    static constexpr qint64 refreshMarginSecs = 60;
    // The most a request's body may hold on a server that has not said or shown less.
    static constexpr qsizetype defaultRequestBodyLimit = 5 * 1024 * 1024;

    // anonKey: the backend's public key, sent with every request. The session is kept in
    // AppSettings::shared().dataDirectory() + "/session.json" unless setSessionFilePath says else.
    BackendClient(QUrl baseUrl, QString anonKey, QObject *parent = nullptr);
    ~BackendClient() override;

    QUrl baseUrl() const { return m_baseUrl; }
    void setRequestTimeout(std::chrono::milliseconds timeout);
    // The largest request body the server takes, as far as the client knows: the one set (a hosted
    // backend's, from the settings), lowered for the rest of the session by each refusal.
    qsizetype requestBodyLimit() const { return m_requestBodyLimit; }
    void setRequestBodyLimit(qsizetype bytes);
    // The server refused a body of this many bytes for its size: later bodies hold half as much.
    void learnBodyRefused(qsizetype refusedBytes);
    // Switches to another session file and loads the session kept there (tests, tools).
    void setSessionFilePath(const QString &path);
    QString sessionFilePath() const { return m_sessionFilePath; }

    // --- Authentication ---
    QCoro::Task<BackendResult<SignUpResult>> signUp(QString email, QString password);
    QCoro::Task<BackendResult<Session>> signIn(QString email, QString password);
    // Ends the session on the server and removes the stored one. Fails (and keeps the session)
    // when the server cannot be reached; a session the server no longer knows is just removed.
    // A session an account holder still holds (see account()) is removed here at once and ended
    // on the server when its last holder lets go.
    QCoro::Task<BackendResult<void>> signOut();
    // The stored session, refreshed first when its access token has expired or is about to;
    // an error when there is none or it could not be refreshed.
    QCoro::Task<BackendResult<Session>> currentSession();
    // Validates the tokens (refreshing when the access token has expired) and makes them the
    // current session, e.g. from a password-recovery link.
    QCoro::Task<BackendResult<Session>> setSession(QString accessToken, QString refreshToken);
    // setSession() in two steps: the tokens validated (or renewed) into a session, then that
    // session made the current one.
    QCoro::Task<BackendResult<Session>> validatedSession(QString accessToken, QString refreshToken);
    void useSession(const Session &session);
    // The user of the current session, as the server knows it now.
    QCoro::Task<BackendResult<BackendUser>> user();
    // Changes the password of the current session's user.
    QCoro::Task<BackendResult<BackendUser>> updateUser(QString password);
    QCoro::Task<BackendResult<void>> requestPasswordRecovery(QString email, QString redirectTo = {});
    // The session as stored, without refreshing or asking the server.
    std::optional<Session> storedSession() const { return m_session; }
    // The signed-in account, for as long as the value is kept; no account when nobody is signed in.
    BackendAccount account();

    // --- Tables, procedures, storage ---
    BackendQuery from(const QString &table);
    QCoro::Task<BackendResult<QJsonValue>> rpc(QString name, QJsonObject params = {});
    // A procedure that writes the tables only the profile services write (ProfileTablesPermit);
    // refused without the permit.
    QCoro::Task<BackendResult<QJsonValue>> rpc(QString name, QJsonObject params, const ProfileTablesPermit &permit);
    BackendStorage storage();

Q_SIGNALS:
    // The stored session was set, refreshed, replaced or removed.
    void sessionChanged();
    // The server refused the client's session and would not renew it: the stored session has
    // been removed, and whoever was signed in has to sign in again.
    void sessionEndedByServer();

private:
    friend class BackendAccount;
    friend class BackendQuery;
    friend class BackendStorage;
    friend struct HeldSession;

    // Sends one request with the key and token (the account's, when one is given); HTTP error
    // statuses become BackendErrors.
    QCoro::Task<BackendResult<BackendHttpResponse>> send(BackendHttpRequest request, std::shared_ptr<HeldSession> account = {});
    QCoro::Task<BackendResult<BackendHttpResponse>> sendWithBearer(BackendHttpRequest request, QString bearer, QStringList secrets);
    // Sends with a bearer that may be the client's own access token: a refusal of that session
    // renews it once (with every concurrent refusal) and sends once more with the new token.
    QCoro::Task<BackendResult<BackendHttpResponse>> sendRenewingSession(BackendHttpRequest request, QString bearer, QStringList secrets);
    // The session to send again with after the server refused the access token sent for this
    // user: the one a refresh (this one or a concurrent one) gave; an error when the session was
    // refused for good, or another account's session has taken its place.
    QCoro::Task<BackendResult<Session>> sessionAfterRefusal(QString refusedToken, QString userId);
    // permitted: the request carries a ProfileTablesPermit; a write it needs is refused without one.
    QCoro::Task<BackendResult<QueryResponse>> runTableRequest(TableRequest request, bool permitted);
    QCoro::Task<BackendResult<QJsonValue>> callProcedure(QString name, QJsonObject params, std::shared_ptr<HeldSession> account, bool permitted);
    // The token to send: the session's access token (refreshed when due), else the anon key.
    QCoro::Task<BackendResult<QString>> bearerForRequest();
    // The token to send for an account: the client's session while it is that account's, else
    // the last access token of the account's own session; without an account, bearerForRequest().
    QCoro::Task<BackendResult<QString>> bearerForAccount(std::shared_ptr<HeldSession> account);
    // The live holder of the current session, if any.
    std::shared_ptr<HeldSession> holderOfCurrentSession() const;
    // A held session that was signed out, ended on the server once its last holder let go.
    QCoro::Task<> endReleasedSession(Session session);
    QCoro::Task<BackendResult<Session>> refreshSession();
    QCoro::Task<BackendResult<Session>> exchangeRefreshToken(QString refreshToken);
    QCoro::Task<BackendResult<BackendUser>> fetchUser(QString accessToken);

    void useBodyLimitOfTheSettings();
    void storeSession(const Session &session);
    // Keeps the device proof a sign-in or sign-up answer holds for the address, when it holds one.
    void keepDeviceProof(const QString &email, const QJsonObject &answer);
    // Updates the stored session's user, unless a sign-in, sign-out or refresh has replaced
    // the session that accessToken belongs to meanwhile.
    void storeUserOfSession(const QString &accessToken, const BackendUser &user);
    void clearSession();
    QStringList knownSecrets() const;
    void logFailure(const BackendHttpRequest &request, const BackendError &error) const;

    QUrl m_baseUrl;
    QString m_anonKey;
    QNetworkAccessManager *m_network = nullptr;
    std::chrono::milliseconds m_timeout = defaultRequestTimeout;
    qsizetype m_requestBodyLimit = defaultRequestBodyLimit;
    QString m_sessionFilePath;
    std::optional<Session> m_session;
    // Shared with running coroutines: false once the client is being destroyed.
    std::shared_ptr<bool> m_alive;
    // The refresh in progress, so that concurrent callers wait for it instead of spending
    // the same (single-use) refresh token twice.
    SessionRefreshGate *m_refreshGate = nullptr;
    // The sessions account holders hold, each renewed with the client's while it is the same.
    QList<std::weak_ptr<HeldSession>> m_heldSessions;
};
