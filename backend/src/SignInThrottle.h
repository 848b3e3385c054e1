// Slows down password guessing without locking anyone out: after a few failed sign-ins for one
// account from one client, each further attempt waits before it is checked, for a delay that
// doubles with each failure, and attempts sent side by side are spaced by that delay, so
// sending many at once guesses no faster. The right password still signs in once its turn
// comes. Shared by every worker thread and the server that holds the waiting attempts.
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
    // How long this attempt must wait before it is checked (0: now); the attempt takes its turn,
    // so the next one for the account waits a delay longer.
    qint64 reserveAttempt(const QString &email, const QString &client);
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
