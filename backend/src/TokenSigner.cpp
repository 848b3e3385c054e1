/*
 * Issues and checks tokens of the form header.payload.signature and keeps the signing secret in a
 * file. sign() and verify() compute the MAC over the encoded first two parts, so checking a
 * signature needs no JSON to be written out again. Claims reach the caller only after the
 * structure, algorithm, signature and expiry checks have passed.
 */
#include "TokenSigner.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <sodium.h>

namespace {
constexpr auto Base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// Both the size of a new secret and the least a stored one may decode to.
constexpr int SecretBytes = 32;
} // namespace

TokenSigner::TokenSigner(const QByteArray &secret) : m_secret(secret) {}

QByteArray TokenSigner::hmac(const QByteArray &message) const { return hmacSha256(m_secret, message); }

QByteArray TokenSigner::hmacSha256(const QByteArray &key, const QByteArray &message)
{
    // The init, update and final calls take a key of any length, where libsodium's one-shot
    // function expects exactly 32 bytes.
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(message.constData()),
                                  quint64(message.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(mac.data()));
    return mac;
}

QByteArray TokenSigner::sign(const QJsonObject &claims) const
{
    static const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(Base64Url);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(Base64Url);
    const QByteArray signingInput = header + '.' + payload;
    return signingInput + '.' + hmac(signingInput).toBase64(Base64Url);
}

TokenSigner::Check TokenSigner::verify(const QByteArray &token, qint64 nowSecs, QJsonObject *claims) const
{
    const QList<QByteArray> parts = token.split('.');
    // Without a secret no token is accepted, since anyone can compute a MAC under an empty key.
    if (parts.size() != 3 || m_secret.isEmpty())
        return Check::Malformed;
    // By default Qt skips characters that are not Base64; the abort flag turns them into a failed
    // decode instead.
    const auto headerBytes = QByteArray::fromBase64Encoding(parts.at(0), Base64Url | QByteArray::AbortOnBase64DecodingErrors);
    const auto payloadBytes = QByteArray::fromBase64Encoding(parts.at(1), Base64Url | QByteArray::AbortOnBase64DecodingErrors);
    const auto signature = QByteArray::fromBase64Encoding(parts.at(2), Base64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!headerBytes || !payloadBytes || !signature)
        return Check::Malformed;
    // A header that is not a JSON object becomes an empty one here, so it has no "alg" and ends as
    // BadSignature.
    const QJsonObject header = QJsonDocument::fromJson(*headerBytes).object();
    // Only the one algorithm we sign with is accepted, so "none" or a swapped algorithm fails.
    if (header.value(QStringLiteral("alg")).toString() != QLatin1String("HS256"))
        return Check::BadSignature;
    const QByteArray expected = hmac(parts.at(0) + '.' + parts.at(1));
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
    // buffers.
    if (signature.decoded.size() != expected.size()
        || sodium_memcmp(signature.decoded.constData(), expected.constData(), size_t(expected.size())) != 0)
        return Check::BadSignature;
    // The payload is parsed only once its signature has matched.
    const QJsonDocument payload = QJsonDocument::fromJson(*payloadBytes);
    if (!payload.isObject())
        return Check::Malformed;
    const QJsonObject object = payload.object();
    const QJsonValue exp = object.value(QStringLiteral("exp"));
    // A missing or non-numeric "exp" counts as expired, and so does one equal to the current time:
    // a token with exp 1000 passes at 999 and fails at 1000.
    if (!exp.isDouble() || qint64(exp.toDouble()) <= nowSecs)
        return Check::Expired;
    *claims = object;
    return Check::Valid;
}

QString TokenSigner::describe(Check check)
{
    switch (check) {
    case Check::Valid: return QStringLiteral("valid");
    case Check::Malformed: return QStringLiteral("invalid JWT: token is malformed");
    case Check::BadSignature: return QStringLiteral("invalid JWT: signature is invalid");
    case Check::Expired: return QStringLiteral("JWT expired");
    }
    return {};
}

bool TokenSigner::loadOrCreateSecret(const QString &path, QByteArray *secret, QString *error)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the token secret %1: %2").arg(path, file.errorString());
            return false;
        }
        const QByteArray stored = QByteArray::fromBase64(file.readAll().trimmed());
        // A short secret is reported and left in place; replacing it would silently invalidate the
        // tokens signed with the earlier one.
        if (stored.size() < SecretBytes) {
            *error = QStringLiteral("the token secret %1 is damaged").arg(path);
            return false;
        }
        // Tighten a secret that someone made readable by others.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        *secret = stored;
        return true;
    }
    QByteArray fresh(SecretBytes, Qt::Uninitialized);
    randombytes_buf(fresh.data(), size_t(fresh.size()));
    // The permissions are given at creation, so the file is not readable by others even for a
    // moment. The flush brings out errors of the buffered write before the secret is handed to the
    // caller.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(fresh.toBase64() + '\n') < 0 || !file.flush()) {
        *error = QStringLiteral("cannot create the token secret %1: %2").arg(path, file.errorString());
        file.remove();
        return false;
    }
    *secret = fresh;
    return true;
}
