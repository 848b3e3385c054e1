/*
 * Admits a sign-up only when both the connection's bucket and the shared one have one left.
 * admit() refills both from the clock, then charges both or neither; giveBack() undoes a charge,
 * and forget() drops the connection's bucket.
 */
#include "SignUpPace.h"

SignUpPace::SignUpPace(int perConnection, qint64 connectionRefillMs, int budget, qint64 refillMs)
    : m_perConnection(perConnection), m_connectionRefillMs(qMax<qint64>(1, connectionRefillMs)), m_budget(budget),
      m_refillMs(qMax<qint64>(1, refillMs)), m_all{budget, 0}
{
    m_clock.start();
}

void SignUpPace::refill(Bucket &bucket, int size, qint64 refillMs, qint64 now) const
{
    const qint64 earned = (now - bucket.refilledAtMs) / refillMs;
    if (bucket.left + earned >= size) {
        bucket.left = size;
        bucket.refilledAtMs = now;
        return;
    }
    bucket.left += int(earned);
    // Only whole refills move the time on: with 1000 ms each and 2500 ms gone, 2 are earned and
    // the remaining 500 ms count towards the next.
    bucket.refilledAtMs += earned * refillMs;
}

qint64 SignUpPace::waitFor(const Bucket &bucket, qint64 refillMs, qint64 now)
{
    // Right only after refill(): with none left, less than one refill time has then passed, so the
    // wait is above 0.
    return bucket.left > 0 ? 0 : bucket.refilledAtMs + refillMs - now;
}

qint64 SignUpPace::admit(const QObject *connection)
{
    const qint64 now = m_clock.elapsed();
    auto own = m_connections.find(connection);
    if (own == m_connections.end())
        own = m_connections.insert(connection, Bucket{m_perConnection, now});
    refill(*own, m_perConnection, m_connectionRefillMs, now);
    refill(m_all, m_budget, m_refillMs, now);
    const qint64 waitMs = qMax(waitFor(*own, m_connectionRefillMs, now), waitFor(m_all, m_refillMs, now));
    if (waitMs > 0)
        return waitMs;
    --own->left;
    --m_all.left;
    return 0;
}

void SignUpPace::giveBack(const QObject *connection)
{
    if (const auto own = m_connections.find(connection); own != m_connections.end())
        own->left = qMin(own->left + 1, m_perConnection);
    m_all.left = qMin(m_all.left + 1, m_budget);
}

void SignUpPace::forget(const QObject *connection) { m_connections.remove(connection); }
