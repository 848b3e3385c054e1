// Bounds the accounts clients can make: on one client connection (every local client has the
// same address, so a connection is the client) and among all of them, a budget of sign-ups that
// refills one at a time, so nobody fills the server with accounts to crowd the sign-ins of those
// that exist, while a client that signs up now and then is never turned away. Only sign-ups that
// make an account count. Used on the server's thread only.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class SignUpPace
{
public:
    SignUpPace(int perConnection, qint64 connectionRefillMs, int budget, qint64 refillMs);

    // 0 when a sign-up on the connection may go on now (it is counted); else how many
    // milliseconds until one may.
    qint64 admit(const QObject *connection);
    // A sign-up admitted made no account (a refused address, one taken already): it counts nothing.
    void giveBack(const QObject *connection);
    // The connection has closed.
    void forget(const QObject *connection);

private:
    // Sign-ups left of a budget that refills one each refillMs up to its size.
    struct Bucket
    {
        int left = 0;
        qint64 refilledAtMs = 0;
    };
    void refill(Bucket &bucket, int size, qint64 refillMs, qint64 now) const;
    static qint64 waitFor(const Bucket &bucket, qint64 refillMs, qint64 now);

    int m_perConnection;
    qint64 m_connectionRefillMs;
    int m_budget;
    qint64 m_refillMs;
    QElapsedTimer m_clock;
    Bucket m_all;
    QHash<const QObject *, Bucket> m_connections;
};
