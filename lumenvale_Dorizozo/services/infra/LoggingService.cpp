/*
 * Each call of log() builds one entry, buffers it, writes it to the system log and posts it for
 * the viewer. The buffer is emptied by whichever comes first: reaching maxBufferSize, the
 * repeating timer or destruction. A viewer that starts late posts a request, and the newest
 * buffered entries are posted to it again. One mutex guards the buffer and is released before
 * anything is posted or printed.
 */
#include "services/infra/LoggingService.h"

#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/LogsViewModel.h"
#include "services/infra/UpdateManager.h"

#include <QSysInfo>
#include <QUuid>

namespace {

const Logger &serviceLogger()
{
    static const Logger logger(LogsViewModel::bundleIdentifier(), QStringLiteral("LoggingService"));
    return logger;
}

void writeToSystemLog(const QString &level, const QString &category, const QString &message)
{
    const QString line = QStringLiteral("%1: %2").arg(category, message);
    // Warnings share the error level. A level outside the four known names goes out as a notice
    // with its name in the text, so it isn't lost: "trace" gives "trace - Category: message".
    if (level == QLatin1String("error") || level == QLatin1String("warning"))
        serviceLogger().error(line);
    else if (level == QLatin1String("info"))
        serviceLogger().info(line);
    else if (level == QLatin1String("debug"))
        serviceLogger().debug(line);
    else
        serviceLogger().notice(QStringLiteral("%1 - %2: %3").arg(level, category, message));
}

void postForViewer(const QString &level, const QString &category, const QString &message)
{
    NotificationCenter::shared().post(LogsViewModel::PythonBridgeLogNotification,
                                      {{QStringLiteral("level"), level}, {QStringLiteral("message"), message}, {QStringLiteral("category"), category}});
}

} // namespace

QJsonObject LoggingService::LogEntry::toJson() const
{
    QJsonObject object{{QStringLiteral("timestamp"), timestamp.toUTC().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("level"), level},
                       {QStringLiteral("category"), category},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("deviceId"), deviceId},
                       {QStringLiteral("appVersion"), appVersion},
                       {QStringLiteral("osVersion"), osVersion}};
    // The key is left out altogether when there is no user, rather than written as null.
    if (userId)
        object.insert(QStringLiteral("userId"), *userId);
    return object;
}

LoggingService::LoggingService(QObject *parent)
    : QObject(parent)
{
    m_flushTimer.setInterval(DelayScale::scaledMs(flushIntervalMs));
    connect(&m_flushTimer, &QTimer::timeout, this, &LoggingService::flush);
    m_flushTimer.start();
    NotificationCenter::shared().observe(LogsViewModel::RequestPythonBridgeLogs, this, [this](const QVariantMap &) { handleLogRequest(); });
}

LoggingService::~LoggingService()
{
    // Entries still in the buffer are counted in one last flush.
    m_flushTimer.stop();
    flush();
}

QString LoggingService::deviceIdentifier()
{
    static QMutex mutex;
    // Reading and creating happen under one lock; otherwise two threads logging first at the same
    // time could each store a different identifier and stamp entries with both.
    QMutexLocker lock(&mutex);
    Defaults &defaults = Defaults::standard();
    QString identifier = defaults.text(QStringLiteral("DeviceIdentifier"));
    if (identifier.isEmpty()) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        defaults.setText(QStringLiteral("DeviceIdentifier"), identifier);
    }
    return identifier;
}

QString LoggingService::applicationVersion()
{
    return QStringLiteral("%1 (%2)").arg(UpdateManager::appVersionString(), UpdateManager::appBuildString());
}

void LoggingService::log(const QString &level, const QString &category, const QString &message)
{
    const LogEntry entry{Clock::now(), level, category, message, std::nullopt, deviceIdentifier(), applicationVersion(),
                         QSysInfo::prettyProductName()};
    addToBuffer(entry);
    writeToSystemLog(level, category, message);
    postForViewer(level, category, message);
}

void LoggingService::addToBuffer(const LogEntry &entry)
{
    // The size is tested under the lock but flush() is called after it, because flush() takes the
    // same non-recursive mutex and would deadlock.
    bool full = false;
    {
        QMutexLocker lock(&m_bufferMutex);
        m_logBuffer.append(entry);
        full = m_logBuffer.size() >= maxBufferSize;
    }
    if (full)
        flush();
}

void LoggingService::flush()
{
    qsizetype count = 0;
    {
        QMutexLocker lock(&m_bufferMutex);
        count = m_logBuffer.size();
        m_logBuffer.clear();
    }
    // An empty buffer prints nothing, so an idle timer tick leaves no line.
    if (count > 0)
        printConsoleLine(QStringLiteral("Temporarily disabled: Would have flushed %1 logs to the backend").arg(count));
}

void LoggingService::handleLogRequest()
{
    serviceLogger().info(QStringLiteral("Received request for logs"));
    QList<LogEntry> recent;
    {
        QMutexLocker lock(&m_bufferMutex);
        // The clamp to zero covers short buffers: with 30 entries 30 - 50 is negative, so all 30
        // are copied; with 80 the copy starts at index 30.
        recent = m_logBuffer.mid(std::max<qsizetype>(0, m_logBuffer.size() - recentEntriesOnRequest));
    }
    // Posts from a copy with the mutex released, since a receiver that called log() on this thread
    // would otherwise block on it.
    for (const LogEntry &entry : recent)
        postForViewer(entry.level, entry.category, entry.message);
    // This line goes through log() too, so it is buffered and counts among the recent entries of
    // the next request.
    log(QStringLiteral("info"), QStringLiteral("LoggingService"), QStringLiteral("Sent %1 recent logs to LogsView").arg(recent.size()));
}

QList<LoggingService::LogEntry> LoggingService::bufferedEntries() const
{
    QMutexLocker lock(&m_bufferMutex);
    return m_logBuffer;
}
