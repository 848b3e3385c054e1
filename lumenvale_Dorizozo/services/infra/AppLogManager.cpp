/*
 * Notification handlers turn each payload into an addLog call, which stamps the line and parks it
 * in m_pending under a mutex. A single-shot timer on the object's own thread then moves the whole
 * batch to m_logs and signals once. Only the pending list is locked; m_logs belongs to the
 * object's thread.
 */
#include "services/infra/AppLogManager.h"

#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/infra/LogsViewModel.h"

#include <QMetaObject>

AppLogManager::AppLogManager(QObject *parent)
    : QObject(parent)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(DelayScale::scaledMs(debounceIntervalMs));
    connect(&m_debounce, &QTimer::timeout, this, &AppLogManager::publishPending);
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(BrowserLogNotification, this, [this](const QVariantMap &info) { handleBrowserLogNotification(info); });
    center.observe(CommandOutputNotification, this, [this](const QVariantMap &info) { handleCommandOutputNotification(info); });
    center.observe(CommandErrorNotification, this, [this](const QVariantMap &info) { handleCommandErrorNotification(info); });
    center.observe(LogsViewModel::PythonBridgeLogNotification, this, [this](const QVariantMap &info) { handlePythonBridgeLog(info); });
}

void AppLogManager::addLog(const QString &level, const QString &category, const QString &message, const QString &subsystem)
{
    {
        QMutexLocker lock(&m_pendingMutex);
        m_pending.append({QUuid::createUuid(), Clock::now(), level, category, message, subsystem});
    }
    // A QTimer must be started from its own thread, so a call from another thread is queued there,
    // while a call on that thread runs at once. An active timer is left alone: restarting it would
    // let a steady stream of lines postpone publishing without end.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_debounce.isActive())
                m_debounce.start();
        },
        Qt::AutoConnection);
}

void AppLogManager::publishPending()
{
    QList<LogEntry> pending;
    {
        QMutexLocker lock(&m_pendingMutex);
        // Swapping keeps the lock short and leaves it released when logsChanged is emitted, so a
        // slot may call addLog without deadlock.
        pending.swap(m_pending);
    }
    // A line added just before the swap is published here, yet its queued call may start the timer
    // again and find nothing left.
    if (pending.isEmpty())
        return;
    m_logs.append(pending);
    // Drops the oldest from the front: 990 lines plus a batch of 30 make 1020, so the first 20 go.
    if (m_logs.size() > maxLogCount)
        m_logs.remove(0, m_logs.size() - maxLogCount);
    Q_EMIT logsChanged();
}

void AppLogManager::addTextUnder(const QVariantMap &userInfo, const QString &key, const QString &level, const QString &category)
{
    const QVariant value = userInfo.value(key);
    if (value.typeId() != QMetaType::QString)
        return;
    addLog(level, category, value.toString(), LogsViewModel::bundleIdentifier());
}

void AppLogManager::handleBrowserLogNotification(const QVariantMap &userInfo)
{
    addTextUnder(userInfo, QStringLiteral("message"), QStringLiteral("info"), QStringLiteral("Browser"));
}

void AppLogManager::handleCommandOutputNotification(const QVariantMap &userInfo)
{
    addTextUnder(userInfo, QStringLiteral("output"), QStringLiteral("info"), QStringLiteral("CommandOutput"));
}

void AppLogManager::handleCommandErrorNotification(const QVariantMap &userInfo)
{
    addTextUnder(userInfo, QStringLiteral("error"), QStringLiteral("error"), QStringLiteral("CommandError"));
}

void AppLogManager::handlePythonBridgeLog(const QVariantMap &userInfo)
{
    if (const std::optional<LogsViewModel::BridgeLine> line = LogsViewModel::bridgeLine(userInfo))
        addLog(line->level, line->category, line->message, LogsViewModel::bundleIdentifier());
}
