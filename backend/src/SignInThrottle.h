// Slows down password guessing without locking anyone out: after a few failed sign-ins for one
// account from one client, each further attempt waits before it is checked, for a delay that
// doubles with each failure, and attempts sent side by side take turns spaced by that delay, so
// sending many at once guesses no faster. A turn is taken only for an attempt whose client is
// still there, just before it is checked, and given back by one that goes unchecked after all,
// so attempts whose clients went never push the next one back. The right password still signs
// in once its turn comes. Shared by every worker thread and the server that holds the waiting
// attempts.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

class SignInThrottle
{
public:
    static constexpr int FreeFailures = 5;

    SignInThrottle() { m_clock.start(); }

    // The first delay and the longest one (defaults 1 s and 60 s).
    void setDelays(qint64 firstMs, qint64 longestMs);
    struct Turn
    {
        // How long the attempt must wait before it may ask again; 0: it may be checked now.
        qint64 waitMs = 0;
        // When the turn taken ends (to give it back), or -1 when the account needed none.
        qint64 endsAtMs = -1;
    };

    // How long until the account's next turn (0: it is due), taking nothing; -1 while the
    // account needs no turns.
    qint64 waitForTurn(const QString &email, const QString &client);
    // Takes the account's turn when it is due, so the next attempt waits a delay longer; else
    // says how long until it is, taking nothing.
    Turn takeTurn(const QString &email, const QString &client);
    // Gives back a turn of an attempt that was not checked, unless another one was taken since.
    void giveBackTurn(const QString &email, const QString &client, qint64 endsAtMs);
    void recordFailure(const QString &email, const QString &client);
    void recordSuccess(const QString &email, const QString &client);

private:
    struct Record
    {
        int failures = 0;
        qint64 nextAttemptMs = 0;
    };

    static QString key(const QString &email, const QString &client) { return email + QChar(0x1f) + client; }
    qint64 delayAfter(int failures) const;
    void forgetExpired(qint64 now);

    QMutex m_lock;
    QElapsedTimer m_clock;
    QHash<QString, Record> m_records;
    qint64 m_firstDelayMs = 1000;
    qint64 m_longestDelayMs = 60 * 1000;
};
