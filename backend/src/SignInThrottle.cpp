#include "SignInThrottle.h"

namespace {

// Beyond this many accounts under watch, records whose delay has long ended are dropped.
constexpr qsizetype RecordsKept = 10000;

} // namespace

void SignInThrottle::setDelays(qint64 firstMs, qint64 longestMs)
{
    QMutexLocker locker(&m_lock);
    m_firstDelayMs = firstMs;
    m_longestDelayMs = longestMs;
}

qint64 SignInThrottle::delayAfter(int failures) const
{
    const int doublings = qMin(failures - FreeFailures, 20);
    return qMin(m_firstDelayMs << doublings, m_longestDelayMs);
}

qint64 SignInThrottle::waitForTurn(const QString &email, const QString &client)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_records.find(key(email, client));
    if (found == m_records.end() || found->failures < FreeFailures)
        return -1;
    return qMax<qint64>(0, found->nextAttemptMs - m_clock.elapsed());
}

SignInThrottle::Turn SignInThrottle::takeTurn(const QString &email, const QString &client)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_records.find(key(email, client));
    if (found == m_records.end() || found->failures < FreeFailures)
        return {};
    const qint64 now = m_clock.elapsed();
    if (now < found->nextAttemptMs)
        return {found->nextAttemptMs - now, -1};
    found->nextAttemptMs = now + delayAfter(found->failures);
    return {0, found->nextAttemptMs};
}

void SignInThrottle::giveBackTurn(const QString &email, const QString &client, qint64 endsAtMs)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_records.find(key(email, client));
    // A failure or another turn since would have moved the next attempt on.
    if (endsAtMs >= 0 && found != m_records.end() && found->nextAttemptMs == endsAtMs)
        found->nextAttemptMs = endsAtMs - delayAfter(found->failures);
}

void SignInThrottle::recordFailure(const QString &email, const QString &client)
{
    QMutexLocker locker(&m_lock);
    const qint64 now = m_clock.elapsed();
    if (m_records.size() >= RecordsKept)
        forgetExpired(now);
    Record &record = m_records[key(email, client)];
    ++record.failures;
    if (record.failures >= FreeFailures)
        record.nextAttemptMs = qMax(record.nextAttemptMs, now + delayAfter(record.failures));
}

void SignInThrottle::recordSuccess(const QString &email, const QString &client)
{
    QMutexLocker locker(&m_lock);
    m_records.remove(key(email, client));
}

void SignInThrottle::forgetExpired(qint64 now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->nextAttemptMs + m_longestDelayMs < now)
            it = m_records.erase(it);
        else
            ++it;
    }
}
