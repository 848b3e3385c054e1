// Answers /auth/v1: sign-up (confirmed at once), password and refresh-token sign-in with rotating
// refresh tokens, sign-out, the user record, and password recovery through a local outbox file.
#pragma once

#include "BackendContext.h"

#include <QJsonObject>

class AuthHandler
{
public:
    static constexpr int MinimumPasswordLength = 6;
    static constexpr qint64 MaxBodyBytes = 1024 * 1024;
    // An address as it is compared and stored: one spelling for one address, whatever form of
    // its letters the client sent (composed or decomposed, upper or lower case).
    static QString canonicalEmail(const QString &text);
    // One recovery e-mail per address in this many seconds; a link's session lasts this long,
    // and ends once it has changed the password.
    static constexpr int RecoveryIntervalSeconds = 60;
    static constexpr int RecoveryLinkLifetimeSeconds = 3600;
    // The folder of the data folder where recovery e-mails are written, one file each.
    static QString outboxFolder(const QString &dataDir);

    explicit AuthHandler(BackendContext &context);

    BackendResponse handle(const BackendRequest &request, const QString &endpoint);
    static bool isEndpoint(const QString &endpoint);

private:
    BackendResponse signUp(const QJsonObject &body);
    BackendResponse token(const BackendRequest &request, const QJsonObject &body);
    BackendResponse signInWithPassword(const BackendRequest &request, const QJsonObject &body);
    BackendResponse refresh(const QJsonObject &body);
    BackendResponse logout(const BackendRequest &request, const Caller &caller);
    BackendResponse user(const Caller &caller);
    BackendResponse updateUser(const Caller &caller, const QJsonObject &body);
    BackendResponse recover(const QJsonObject &body);
    bool writeRecoveryMessage(const QString &email, const QString &userId, QString *error);

    // A new session for the user: its access token, its first refresh token and the user.
    // A new session's answer; its id goes to `sessionId` when asked for.
    // The answer to a right password: a new session and a device proof for the account.
    BackendResponse sessionWithDeviceProof(const QString &userId, const QString &email);
    QJsonObject newSession(const QString &userId, QString *error, QString *sessionId = nullptr);
    QJsonObject sessionAnswer(const QString &userId, const QString &sessionId, QString *error);
    QJsonObject userRecord(const QString &userId) const;
    QString issueRefreshToken(const QString &sessionId);

    BackendContext &m_context;
};
