#include "platform/backend/BackendSession.h"

#include <QJsonValue>

std::optional<BackendUser> BackendUser::fromJson(const QJsonObject &object)
{
    const QString id = object.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return std::nullopt;
    BackendUser user;
    user.id = id;
    user.email = object.value(QStringLiteral("email")).toString();
    user.raw = object;
    return user;
}

QJsonObject BackendUser::toJson() const
{
    QJsonObject object = raw;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("email"), email);
    return object;
}

bool Session::expiresWithin(qint64 marginSecs, qint64 nowSecs) const
{
    return expiresAt <= nowSecs + marginSecs;
}

std::optional<Session> Session::fromTokenResponse(const QJsonObject &object, qint64 nowSecs)
{
    Session session;
    session.accessToken = object.value(QStringLiteral("access_token")).toString();
    session.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
    const auto user = BackendUser::fromJson(object.value(QStringLiteral("user")).toObject());
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || !user)
        return std::nullopt;
    session.user = *user;
    const QJsonValue expiresAt = object.value(QStringLiteral("expires_at"));
    if (expiresAt.isDouble())
        session.expiresAt = static_cast<qint64>(expiresAt.toDouble());
    else
        session.expiresAt = nowSecs + static_cast<qint64>(object.value(QStringLiteral("expires_in")).toDouble(3600));
    return session;
}

std::optional<Session> Session::fromStored(const QJsonObject &object)
{
    Session session;
    session.accessToken = object.value(QStringLiteral("access_token")).toString();
    session.refreshToken = object.value(QStringLiteral("refresh_token")).toString();
    session.expiresAt = static_cast<qint64>(object.value(QStringLiteral("expires_at")).toDouble());
    const auto user = BackendUser::fromJson(object.value(QStringLiteral("user")).toObject());
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty() || !user)
        return std::nullopt;
    session.user = *user;
    return session;
}

QJsonObject Session::toStored() const
{
    return {
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("expires_at"), static_cast<double>(expiresAt)},
        {QStringLiteral("user"), user.toJson()},
    };
}
