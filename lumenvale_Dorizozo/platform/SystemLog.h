// The system log: every line goes to syslog and into a bounded in-process store that the
// log viewer reads. Safe to call from any thread.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

enum class LogLevel { Debug, Info, Notice, Error, Fault };

QString logLevelName(LogLevel level);

struct LogEntry
{
    QDateTime timestamp;
    LogLevel level = LogLevel::Info;
    QString subsystem;
    QString category;
    QString message;
};

class SystemLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultCapacity = 5000;

    static SystemLog &shared();

    void write(LogLevel level, const QString &subsystem, const QString &category, const QString &message);
    // Into the in-process store (and so the log viewer) only, never to syslog.
    void keep(LogLevel level, const QString &subsystem, const QString &category, const QString &message);

    QList<LogEntry> entries() const;
    void clear();
    void setCapacity(int capacity);
    // Tests and headless tools turn syslog off so that nothing leaves the process.
    void setSyslogEnabled(bool enabled);

Q_SIGNALS:
    // Emitted on the main thread for every entry, in order.
    void entryAdded(const LogEntry &entry);

private:
    SystemLog();

    mutable QMutex m_mutex;
    QList<LogEntry> m_entries;
    int m_capacity = defaultCapacity;
    bool m_syslogEnabled = true;
};

// A handle bound to one subsystem and category, like the platform's logger objects.
class Logger
{
public:
    Logger(QString subsystem, QString category);

    void debug(const QString &message) const;
    void info(const QString &message) const;
    void notice(const QString &message) const;
    void error(const QString &message) const;
    void fault(const QString &message) const;

private:
    QString m_subsystem;
    QString m_category;
};
