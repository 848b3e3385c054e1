// Slows down password guessing without locking anyone out. Attempts are counted for one account
// on one client connection: after a few failures there, each further attempt on that connection
// waits before it is checked, for a delay that doubles with each failure, and attempts take
// turns spaced by that delay. A connection is its own client because every local client has the
// same address: one that guesses can never take the turns of another that signs in. Each account
// also has a small budget of failures among all connections; past it, every connection's first
// attempts for the account wait the first delay too, so a guesser that opens a new connection
// for each guess gains little, while a right password still signs in after one short wait. A
// turn is taken only just before the attempt is checked, and given back by one that goes
// unchecked after all, so attempts whose clients went never push the next one back. Shared by
// every worker thread and the server that holds the waiting attempts.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

class SignInThrottle
{
public:
    // Failures on one connection before its attempts for the account wait.
    static constexpr int FreeFailures = 5;
    // Failures for one account among all connections before every connection's attempts wait.
    static constexpr int AccountFreeFailures = 10;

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

    // How long until the connection's next turn for the account (0: it is due); -1 while it
    // needs no turns. A connection first seen while the account is past its budget starts
    // with one first delay to wait.
    qint64 waitForTurn(const QString &email, const QString &connection);
    // Takes the connection's turn when it is due, so its next attempt waits a delay longer;
    // else says how long until it is, taking nothing.
    Turn takeTurn(const QString &email, const QString &connection);
    // Gives back a turn of an attempt that was not checked, unless another one was taken since.
    void giveBackTurn(const QString &email, const QString &connection, qint64 endsAtMs);
    void recordFailure(const QString &email, const QString &connection);
    // Whether an attempt for the account failed on the connection since its last right password.
    bool hasFailed(const QString &email, const QString &connection);
    // The right password: the connection's failures and the account's budget start afresh.
    void recordSuccess(const QString &email, const QString &connection);

private:
    struct Record
    {
        int failures = 0;
        qint64 nextAttemptMs = 0;
    };
    struct Account
    {
        int failures = 0;
        qint64 lastFailureMs = 0;
    };

    static QString key(const QString &email, const QString &connection) { return email + QChar(0x1f) + connection; }
    bool accountPastBudget(const QString &email) const;
    bool needsTurns(const Record &record, const QString &email) const;
    // The record of a connection that needs turns, made when missing; nullptr when it needs none.
    Record *recordNeedingTurns(const QString &email, const QString &connection, qint64 now);
    qint64 delayAfter(int failures) const;
    void forgetExpired(qint64 now);

    QMutex m_lock;
    QElapsedTimer m_clock;
    QHash<QString, Record> m_records;
    QHash<QString, Account> m_accounts;
    qint64 m_firstDelayMs = 1000;
    qint64 m_longestDelayMs = 60 * 1000;
};
