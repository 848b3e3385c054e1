// The device proof: a token the server gives a client with every session it opens for a right
// password, naming the account, which the client sends with its next sign-ins for that account
// (header `X-Device-Proof`). A sign-in carrying it has a place in the password queue that no
// guess without it can take, and is not slowed by other clients' failures. It is signed with a
// key of its own, derived from the server's secret, so it never passes for any other token, and
// read without the database, on the server's thread.
#pragma once

#include "TokenSigner.h"

#include <QString>

struct BackendRequest;

class DeviceProof
{
public:
    static constexpr const char *Header = "X-Device-Proof";
    // How long a proof is good for; the app gets a new one at every sign-in.
    static constexpr qint64 LifetimeSeconds = 365LL * 24 * 3600;

    DeviceProof() = default;
    explicit DeviceProof(const QByteArray &serverSecret);

    // A new proof for the account (its canonical address).
    QString issue(const QString &email) const;
    // The nonce of the proof the request carries when it is one of this server's for the
    // account, else a null string.
    QString nonceFor(const BackendRequest &request, const QString &email) const;

private:
    TokenSigner m_signer;
};
