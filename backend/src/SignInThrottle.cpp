/*
 * Decides when a sign-in attempt may be checked, from failures counted per account and connection,
 * per account, and per device proof. A caller asks waitForTurn(), claims a due turn with
 * takeTurn(), then reports recordFailure() or recordSuccess(), or calls giveBackTurn() if nothing
 * was checked. The public methods here hold m_lock for their whole run; the private helpers expect
 * it held and must not call them, since a QMutex is not recursive. Times are milliseconds on
 * m_clock.
 */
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

// With the default delays, 5 failures give 1 s, 6 give 2 s and 10 give 32 s, while 11 would give
// 64 s and are held to 60 s. The bound of 20 doublings keeps the shift from overflowing after many
// failures.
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

bool SignInThrottle::proofTrusted(const QString &proof) const
{
    return !proof.isEmpty() && m_proofFailures.value(proof) < ProofFreeFailures;
}

SignInThrottle::Needed SignInThrottle::turnsNeeded(const Attempt &attempt)
{
    if (proofTrusted(attempt.proof))
        return {};
    Needed needed;
    if (const auto found = m_records.find(key(attempt.email, attempt.connection)); found != m_records.end() && found->failures >= FreeFailures)
        needed.connection = &*found;
    // The operator[] adds nothing here, as accountPastBudget() has just found the entry. The
    // pointers returned lead into the hashes, so they hold only under the lock and until the next
    // insertion or removal.
    if (accountPastBudget(attempt.email))
        needed.account = &m_accounts[attempt.email];
    return needed;
}

qint64 SignInThrottle::dueAt(const Needed &needed)
{
    return qMax(needed.connection ? needed.connection->nextAttemptMs : 0, needed.account ? needed.account->nextAttemptMs : 0);
}

qint64 SignInThrottle::waitForTurn(const Attempt &attempt)
{
    QMutexLocker locker(&m_lock);
    const Needed needed = turnsNeeded(attempt);
    if (!needed.connection && !needed.account)
        return -1;
    return qMax<qint64>(0, dueAt(needed) - m_clock.elapsed());
}

SignInThrottle::Turn SignInThrottle::takeTurn(const Attempt &attempt)
{
    QMutexLocker locker(&m_lock);
    const qint64 now = m_clock.elapsed();
    const Needed needed = turnsNeeded(attempt);
    if (!needed.connection && !needed.account)
        return {};
    // Both needed turns must be due before either is taken, so an attempt held up by the account
    // does not use up the connection's turn.
    if (const qint64 due = dueAt(needed); now < due)
        return {due - now, -1, -1};
    Turn turn;
    if (needed.connection)
        turn.endsAtMs = needed.connection->nextAttemptMs = now + delayAfter(needed.connection->failures);
    // The account's turns are evenly spaced: a guesser is slowed, the owner's wait stays short.
    if (needed.account)
        turn.accountEndsAtMs = needed.account->nextAttemptMs = now + m_firstDelayMs;
    return turn;
}

void SignInThrottle::giveBackTurn(const Attempt &attempt, const Turn &turn)
{
    QMutexLocker locker(&m_lock);
    // A failure or another turn since would have moved the next attempt on.
    const auto record = m_records.find(key(attempt.email, attempt.connection));
    // The end time serves as the turn's mark: only if it still stands is the delay taken off
    // again, which makes the next attempt due from the moment this turn was taken.
    if (turn.endsAtMs >= 0 && record != m_records.end() && record->nextAttemptMs == turn.endsAtMs)
        record->nextAttemptMs = turn.endsAtMs - delayAfter(record->failures);
    const auto account = m_accounts.find(attempt.email);
    if (turn.accountEndsAtMs >= 0 && account != m_accounts.end() && account->nextAttemptMs == turn.accountEndsAtMs)
        account->nextAttemptMs = turn.accountEndsAtMs - m_firstDelayMs;
}

void SignInThrottle::recordFailure(const Attempt &attempt)
{
    QMutexLocker locker(&m_lock);
    const qint64 now = m_clock.elapsed();
    if (m_records.size() >= RecordsKept || m_accounts.size() >= RecordsKept)
        forgetExpired(now);
    if (!attempt.proof.isEmpty() && (m_proofFailures.contains(attempt.proof) || m_proofFailures.size() < RecordsKept))
        ++m_proofFailures[attempt.proof];
    Account &account = m_accounts[attempt.email];
    // Quiet time alone leaves this count standing, so after a pause one more failure puts an
    // account with a spent budget back on turns.
    ++account.failures;
    account.lastFailureMs = now;
    // Past the budget, the account's next turn comes a first delay after its last failure.
    if (account.failures >= AccountFreeFailures)
        account.nextAttemptMs = qMax(account.nextAttemptMs, now + m_firstDelayMs);
    Record &record = m_records[key(attempt.email, attempt.connection)];
    ++record.failures;
    // The fifth failure is the first to cause a delay. The qMax keeps a later time that a turn
    // taken meanwhile has set.
    if (record.failures >= FreeFailures)
        record.nextAttemptMs = qMax(record.nextAttemptMs, now + delayAfter(record.failures));
}

bool SignInThrottle::hasFailed(const QString &email, const QString &connection)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_records.constFind(key(email, connection));
    return found != m_records.cend() && found->failures > 0;
}

bool SignInThrottle::isUnderAttack(const QString &email)
{
    QMutexLocker locker(&m_lock);
    return accountPastBudget(email);
}

bool SignInThrottle::trusts(const QString &proof)
{
    QMutexLocker locker(&m_lock);
    return proofTrusted(proof);
}

void SignInThrottle::recordSuccess(const Attempt &attempt)
{
    QMutexLocker locker(&m_lock);
    m_records.remove(key(attempt.email, attempt.connection));
    m_accounts.remove(attempt.email);
    m_proofFailures.remove(attempt.proof);
}

void SignInThrottle::forgetExpired(qint64 now)
{
    // The erase() call already returns the next entry, so only a kept one is stepped over.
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
