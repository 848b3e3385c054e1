// The signed-in account as the backend describes it, and the session (tokens and expiry)
// that the client keeps across launches.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

struct BackendUser
{
    QString id;     // UUID text as the server sends it (lower case)
    QString email;  // empty when the account has none
    QJsonObject raw;

    static std::optional<BackendUser> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct Session
{
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0; // seconds since the epoch, UTC
    BackendUser user;

    // True when the access token has expired or will within marginSecs of nowSecs.
    bool expiresWithin(qint64 marginSecs, qint64 nowSecs) const;

    // The token answer of the auth service; expires_at, else now + expires_in.
    static std::optional<Session> fromTokenResponse(const QJsonObject &object, qint64 nowSecs);
    // The form kept in the session file.
    static std::optional<Session> fromStored(const QJsonObject &object);
    QJsonObject toStored() const;
};

// What sign-up answers: a session with its user, or only the user while the backend waits
// for the e-mail address to be confirmed.
struct SignUpResult
{
    std::optional<Session> session;
    BackendUser user;
};
