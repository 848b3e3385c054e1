// Collects log lines that arrive as notifications (browser lines, automation command output
// and errors, the automation bridge's own lines) into a bounded list, batching updates.
#pragma once

#include "services/infra/LogsViewModel.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <QVariantMap>

class AppLogManager : public QObject
{
    Q_OBJECT
public:
    // The log viewer's entry, so collected lines and stored ones are one record.
    using LogEntry = LogsViewModel::LogEntry;

    static inline const QString BrowserLogNotification = QStringLiteral("BrowserLogNotification");
    static inline const QString CommandOutputNotification = QStringLiteral("CommandOutputNotification");
    static inline const QString CommandErrorNotification = QStringLiteral("CommandErrorNotification");
    static constexpr int maxLogCount = 1000;
    static constexpr int debounceIntervalMs = 100;

    explicit AppLogManager(QObject *parent = nullptr);

    // Oldest first, at most maxLogCount.
    const QList<LogEntry> &logs() const { return m_logs; }

    // Safe from any thread; the entry reaches logs() after the debounce interval.
    void addLog(const QString &level, const QString &category, const QString &message, const QString &subsystem);

    void handleBrowserLogNotification(const QVariantMap &userInfo);
    void handleCommandOutputNotification(const QVariantMap &userInfo);
    void handleCommandErrorNotification(const QVariantMap &userInfo);
    void handlePythonBridgeLog(const QVariantMap &userInfo);

Q_SIGNALS:
    void logsChanged();

private:
    void addTextUnder(const QVariantMap &userInfo, const QString &key, const QString &level, const QString &category);
    void publishPending();

    QList<LogEntry> m_logs;
    QMutex m_pendingMutex;
    QList<LogEntry> m_pending;
    QTimer m_debounce;
};
