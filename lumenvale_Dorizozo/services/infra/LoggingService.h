// Structured log entries (level, category, message, device, application and system version):
// written to the system log, re-posted for the log viewer's store, and buffered. Sending the
// buffer to the backend is switched off: a flush only says how much it would have sent.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <optional>

class LoggingService : public QObject
{
    Q_OBJECT
public:
    struct LogEntry
    {
        QDateTime timestamp;
        QString level;
        QString category;
        QString message;
        std::optional<QString> userId;
        QString deviceId;
        QString appVersion;
        QString osVersion;

        QJsonObject toJson() const;
    };

    static constexpr int maxBufferSize = 100;
    static constexpr int flushIntervalMs = 60000;
    static constexpr int recentEntriesOnRequest = 50;

    explicit LoggingService(QObject *parent = nullptr);
    ~LoggingService() override;

    // Safe from any thread.
    void log(const QString &level, const QString &category, const QString &message);
    void flush();
    // Re-posts the last 50 buffered entries for the log viewer, then logs how many it sent.
    void handleLogRequest();

    QList<LogEntry> bufferedEntries() const;

    static QString deviceIdentifier();
    static QString applicationVersion();

private:
    void addToBuffer(const LogEntry &entry);

    mutable QMutex m_bufferMutex;
    QList<LogEntry> m_logBuffer;
    QTimer m_flushTimer;
};
