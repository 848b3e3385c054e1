#include "SignInThrottle.h"

namespace {

// Beyond this many records under watch, those whose delay has long ended are dropped.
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
    const int doublings = qBound(0, failures - FreeFailures, 20);
    return qMin(m_firstDelayMs << doublings, m_longestDelayMs);
}

bool SignInThrottle::accountPastBudget(const QString &email) const
{
    // The budget is spent until a longest delay has passed without a failure.
    const auto account = m_accounts.constFind(email);
    return account != m_accounts.cend() && account->failures >= AccountFreeFailures
        && m_clock.elapsed() - account->lastFailureMs < m_longestDelayMs;
}

bool SignInThrottle::needsTurns(const Record &record, const QString &email) const
{
    return record.failures >= FreeFailures || accountPastBudget(email);
}

SignInThrottle::Record *SignInThrottle::recordNeedingTurns(const QString &email, const QString &connection, qint64 now)
{
    const QString recordKey = key(email, connection);
    if (const auto found = m_records.find(recordKey); found != m_records.end())
        return needsTurns(*found, email) ? &*found : nullptr;
    if (!accountPastBudget(email))
        return nullptr;
    // A connection new to an account under attack waits one first delay before its first check.
    Record &fresh = m_records[recordKey];
    fresh.nextAttemptMs = now + m_firstDelayMs;
    return &fresh;
}

qint64 SignInThrottle::waitForTurn(const QString &email, const QString &connection)
{
    QMutexLocker locker(&m_lock);
    const qint64 now = m_clock.elapsed();
    const Record *record = recordNeedingTurns(email, connection, now);
    return record ? qMax<qint64>(0, record->nextAttemptMs - now) : -1;
}

SignInThrottle::Turn SignInThrottle::takeTurn(const QString &email, const QString &connection)
{
    QMutexLocker locker(&m_lock);
    const qint64 now = m_clock.elapsed();
    Record *record = recordNeedingTurns(email, connection, now);
    if (!record)
        return {};
    if (now < record->nextAttemptMs)
        return {record->nextAttemptMs - now, -1};
    record->nextAttemptMs = now + delayAfter(record->failures);
    return {0, record->nextAttemptMs};
}

void SignInThrottle::giveBackTurn(const QString &email, const QString &connection, qint64 endsAtMs)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_records.find(key(email, connection));
    // A failure or another turn since would have moved the next attempt on.
    if (endsAtMs >= 0 && found != m_records.end() && found->nextAttemptMs == endsAtMs)
        found->nextAttemptMs = endsAtMs - delayAfter(found->failures);
}

void SignInThrottle::recordFailure(const QString &email, const QString &connection)
{
    QMutexLocker locker(&m_lock);
    const qint64 now = m_clock.elapsed();
    if (m_records.size() >= RecordsKept || m_accounts.size() >= RecordsKept)
        forgetExpired(now);
    Account &account = m_accounts[email];
    ++account.failures;
    account.lastFailureMs = now;
    Record &record = m_records[key(email, connection)];
    ++record.failures;
    if (needsTurns(record, email))
        record.nextAttemptMs = qMax(record.nextAttemptMs, now + delayAfter(record.failures));
}

bool SignInThrottle::hasFailed(const QString &email, const QString &connection)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_records.constFind(key(email, connection));
    return found != m_records.cend() && found->failures > 0;
}

void SignInThrottle::recordSuccess(const QString &email, const QString &connection)
{
    QMutexLocker locker(&m_lock);
    m_records.remove(key(email, connection));
    m_accounts.remove(email);
}

void SignInThrottle::forgetExpired(qint64 now)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->nextAttemptMs + m_longestDelayMs < now)
            it = m_records.erase(it);
        else
            ++it;
    }
    for (auto it = m_accounts.begin(); it != m_accounts.end();) {
        if (it->lastFailureMs + m_longestDelayMs < now)
            it = m_accounts.erase(it);
        else
            ++it;
    }
}
