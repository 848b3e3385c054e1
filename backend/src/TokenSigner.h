// HS256 JSON web tokens: signs claims with the backend's secret and checks tokens it is given
// (algorithm, signature in constant time, expiry).
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class TokenSigner
{
public:
    enum class Check { Valid, Malformed, BadSignature, Expired };

    explicit TokenSigner(const QByteArray &secret = {});

    QByteArray sign(const QJsonObject &claims) const;
    Check verify(const QByteArray &token, qint64 nowSecs, QJsonObject *claims) const;
    static QString describe(Check check);

    // Loads the secret from `path`, or makes a new random one there readable by the owner alone.
    static bool loadOrCreateSecret(const QString &path, QByteArray *secret, QString *error);
    // HMAC-SHA256 of the message under the key.
    static QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);

private:
    QByteArray hmac(const QByteArray &message) const;

    QByteArray m_secret;
};
