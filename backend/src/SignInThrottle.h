// Slows down password guessing without locking anyone out. Attempts are counted for one account
// on one client connection: after a few failures there, each further attempt on that connection
// waits before it is checked, for a delay that doubles with each failure, and attempts take
// turns spaced by that delay. A connection is its own client because every local client has the
// same address: one that guesses can never take the turns of another that signs in. Each account
// also has a small budget of failures among all connections; past it, the account's attempts
// take turns among all connections, one each first delay, so a guesser that opens a new
// connection for each guess, or keeps many in flight, is slowed per address and never locks the
// account. An attempt that carries a device proof of the account (which the server gave a client
// at an earlier right password) takes no turns while the proof has failed fewer than a few times
// since: the owner's own machine is never slowed by another's guesses. A turn is taken only
// just before the attempt is checked, and given back by one that goes unchecked after all, so
// attempts whose clients went never push the next one back. Shared by every worker thread and
// the server that holds the waiting attempts.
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
    // Failures for one account among all connections before its attempts take turns.
    static constexpr int AccountFreeFailures = 10;
    // Failures with one device proof before it counts for no more than an attempt without one.
    static constexpr int ProofFreeFailures = 5;

    SignInThrottle() { m_clock.start(); }

    // The first delay and the longest one (defaults 1 s and 60 s).
    void setDelays(qint64 firstMs, qint64 longestMs);
    // Who makes an attempt: the account, the connection, and the nonce of the device proof it
    // carries for the account (null without one).
    struct Attempt
    {
        QString email;
        QString connection;
        QString proof;
    };
    struct Turn
    {
        // How long the attempt must wait before it may ask again; 0: it may be checked now.
        qint64 waitMs = 0;
        // When the connection's and the account's turns taken end (to give them back), or -1
        // for a turn that was not needed.
        qint64 endsAtMs = -1;
        qint64 accountEndsAtMs = -1;
    };

    // How long until the attempt's next turn (0: it is due); -1 while it needs no turns.
    qint64 waitForTurn(const Attempt &attempt);
    // Takes the attempt's turns when they are due, so the next attempt waits a delay longer;
    // else says how long until they are, taking nothing.
    Turn takeTurn(const Attempt &attempt);
    // Gives back the turns of an attempt that was not checked, unless others were taken since.
    void giveBackTurn(const Attempt &attempt, const Turn &turn);
    void recordFailure(const Attempt &attempt);
    // Whether an attempt for the account failed on the connection since its last right password.
    bool hasFailed(const QString &email, const QString &connection);
    // Whether the account is past its budget of failures, so attempts without a trusted proof
    // take turns.
    bool isUnderAttack(const QString &email);
    // Whether the proof has failed fewer than ProofFreeFailures times since its last right password.
    bool trusts(const QString &proof);
    // The right password: the connection's failures, the proof's and the account's budget
    // start afresh.
    void recordSuccess(const Attempt &attempt);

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
        qint64 nextAttemptMs = 0;
    };
    // The records whose turns an attempt needs (nullptr for one it does not).
    struct Needed
    {
        Record *connection = nullptr;
        Account *account = nullptr;
    };

    static QString key(const QString &email, const QString &connection) { return email + QChar(0x1f) + connection; }
    bool accountPastBudget(const QString &email) const;
    bool proofTrusted(const QString &proof) const;
    Needed turnsNeeded(const Attempt &attempt);
    static qint64 dueAt(const Needed &needed);
    qint64 delayAfter(int failures) const;
    void forgetExpired(qint64 now);

    QMutex m_lock;
    QElapsedTimer m_clock;
    QHash<QString, Record> m_records;
    QHash<QString, Account> m_accounts;
    // Failures per device proof since its last right password.
    QHash<QString, int> m_proofFailures;
    qint64 m_firstDelayMs = 1000;
    qint64 m_longestDelayMs = 60 * 1000;
};
