// Slows down password guessing: after a few failed sign-ins for one account from one client,
// further attempts are refused for a pause that doubles with each failure. Shared by every
// worker thread.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

class SignInThrottle
{
public:
    static constexpr int FreeFailures = 5;
    static constexpr qint64 FirstPauseMs = 30 * 1000;
    static constexpr qint64 LongestPauseMs = 15 * 60 * 1000;

    SignInThrottle() { m_clock.start(); }

    // How long the account must still wait before this client may try again (0: now).
    qint64 remainingPauseMs(const QString &email, const QString &client);
    void recordFailure(const QString &email, const QString &client);
    void recordSuccess(const QString &email, const QString &client);

private:
    struct Record
    {
        int failures = 0;
        qint64 pausedUntilMs = 0;
    };

    static QString key(const QString &email, const QString &client) { return email + QChar(0x1f) + client; }
    void forgetExpired(qint64 now);

    QMutex m_lock;
    QElapsedTimer m_clock;
    QHash<QString, Record> m_records;
};
