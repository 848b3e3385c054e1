#include "DeviceProof.h"

#include "BackendHttp.h"

#include <QDateTime>
#include <QJsonObject>

#include <sodium.h>

namespace {

const QString AccountClaim = QStringLiteral("device_for");
const QString NonceClaim = QStringLiteral("nonce");

QByteArray derivedKey(const QByteArray &serverSecret)
{
    return TokenSigner::hmacSha256(serverSecret, QByteArrayLiteral("dorizozo device proof"));
}

} // namespace

DeviceProof::DeviceProof(const QByteArray &serverSecret) : m_signer(derivedKey(serverSecret)) {}

QString DeviceProof::issue(const QString &email) const
{
    QByteArray nonce(16, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    return QString::fromLatin1(m_signer.sign(QJsonObject{
        {AccountClaim, email},
        {NonceClaim, QString::fromLatin1(nonce.toHex())},
        {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() + LifetimeSeconds},
    }));
}

QString DeviceProof::nonceFor(const BackendRequest &request, const QString &email) const
{
    const QByteArray presented = request.header(Header);
    if (presented.isEmpty() || email.isEmpty())
        return {};
    QJsonObject claims;
    if (m_signer.verify(presented, QDateTime::currentSecsSinceEpoch(), &claims) != TokenSigner::Check::Valid
        || claims.value(AccountClaim).toString() != email)
        return {};
    return claims.value(NonceClaim).toString();
}
