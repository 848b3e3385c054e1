// The in-memory store of recent log lines that the system-log viewer shows: the application's
// own system log and the lines the automation bridge reports, at most 1000, newest first.
#pragma once

#include "platform/SystemLog.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <optional>

class LogsViewModel : public QObject
{
    Q_OBJECT
public:
    struct LogEntry
    {
        QUuid id;
        QDateTime timestamp;
        QString level;
        QString category;
        QString message;
        QString subsystem;
    };

    // What a PythonBridgeLogNotification says, with the texts that stand in for missing or
    // non-text values.
    struct BridgeLine
    {
        QString level;
        QString category;
        QString message;
    };

    static inline const QString PythonBridgeLogNotification = QStringLiteral("PythonBridgeLogNotification");
    static inline const QString RequestPythonBridgeLogs = QStringLiteral("RequestPythonBridgeLogs");
    static constexpr int maxLogCount = 1000;

    static LogsViewModel &shared();

    const QList<LogEntry> &logs() const { return m_logs; }

    // Safe from any thread; the line appears in logs() once the main thread has run.
    void addLog(const QString &level, const QString &category, const QString &message, const QString &subsystem);
    QList<LogEntry> logs(int inLastMinutes, const std::optional<QString> &level) const;
    // The same rule over any copy of the list, for filtering away from the main thread.
    static QList<LogEntry> filtered(const QList<LogEntry> &entries, int inLastMinutes,
                                    const std::optional<QString> &level, const QDateTime &now);

    void handleLogNotification(const QVariantMap &userInfo);
    // Nothing for an empty notification, which carries no line.
    static std::optional<BridgeLine> bridgeLine(const QVariantMap &userInfo);

    static QString bundleIdentifier();

Q_SIGNALS:
    void logsChanged();

private:
    LogsViewModel();
    void setupNotifications();
    void insert(const LogEntry &entry);
    void addSystemLogEntry(const ::LogEntry &entry);
    bool isEchoOfRecentLine(const QString &source, const QString &category, const QString &message);

    QList<LogEntry> m_logs;
    // The bridge writes each line both to the system log and as a notification: remember the
    // last moments a line came from each source so it is stored once.
    QHash<QString, QDateTime> m_recentLines;
};
