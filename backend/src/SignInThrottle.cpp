#include "SignInThrottle.h"

namespace {

// Beyond this many accounts under watch, records whose pause has long ended are dropped.
constexpr qsizetype RecordsKept = 10000;

} // namespace

qint64 SignInThrottle::remainingPauseMs(const QString &email, const QString &client)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_records.constFind(key(email, client));
    if (found == m_records.cend())
        return 0;
    return qMax<qint64>(0, found->pausedUntilMs - m_clock.elapsed());
}

void SignInThrottle::recordFailure(const QString &email, const QString &client)
{
    QMutexLocker locker(&m_lock);
    const qint64 now = m_clock.elapsed();
    if (m_records.size() >= RecordsKept)
        forgetExpired(now);
    Record &record = m_records[key(email, client)];
    ++record.failures;
    if (record.failures < FreeFailures)
        return;
    const int doublings = qMin(record.failures - FreeFailures, 20);
    record.pausedUntilMs = now + qMin(FirstPauseMs << doublings, LongestPauseMs);
}

void SignInThrottle::recordSuccess(const QString &email, const QString &client)
{
    QMutexLocker locker(&m_lock);
    m_records.remove(key(email, client));
}

void SignInThrottle::forgetExpired(qint64 now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->pausedUntilMs + LongestPauseMs < now)
            it = m_records.erase(it);
        else
            ++it;
    }
}
