#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <syslog.h>

namespace {

int syslogPriority(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return LOG_DEBUG;
    case LogLevel::Info: return LOG_INFO;
    case LogLevel::Notice: return LOG_NOTICE;
    case LogLevel::Error: return LOG_ERR;
    case LogLevel::Fault: return LOG_CRIT;
    }
    return LOG_INFO;
}

} // namespace

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("debug");
    case LogLevel::Info: return QStringLiteral("info");
    case LogLevel::Notice: return QStringLiteral("notice");
    case LogLevel::Error: return QStringLiteral("error");
    case LogLevel::Fault: return QStringLiteral("fault");
    }
    return QStringLiteral("info");
}

SystemLog &SystemLog::shared()
{
    static SystemLog *instance = new SystemLog;
    return *instance;
}

SystemLog::SystemLog()
{
    qRegisterMetaType<LogEntry>("LogEntry");
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
    openlog("dorizozo", LOG_PID, LOG_USER);
}

void SystemLog::write(LogLevel level, const QString &subsystem, const QString &category, const QString &message)
{
    bool toSyslog = false;
    {
        QMutexLocker lock(&m_mutex);
        toSyslog = m_syslogEnabled;
    }
    if (toSyslog) {
        const QByteArray line = QStringLiteral("[%1:%2] %3").arg(subsystem, category, message).toUtf8();
        syslog(syslogPriority(level), "%s", line.constData());
    }
    keep(level, subsystem, category, message);
}

void SystemLog::keep(LogLevel level, const QString &subsystem, const QString &category, const QString &message)
{
    const LogEntry entry{QDateTime::currentDateTime(), level, subsystem, category, message};
    {
        QMutexLocker lock(&m_mutex);
        m_entries.append(entry);
        if (m_entries.size() > m_capacity)
            m_entries.remove(0, m_entries.size() - m_capacity);
    }
    QMetaObject::invokeMethod(this, [this, entry] { Q_EMIT entryAdded(entry); }, Qt::AutoConnection);
}

QList<LogEntry> SystemLog::entries() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

void SystemLog::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

void SystemLog::setCapacity(int capacity)
{
    QMutexLocker lock(&m_mutex);
    m_capacity = qMax(1, capacity);
    if (m_entries.size() > m_capacity)
        m_entries.remove(0, m_entries.size() - m_capacity);
}

void SystemLog::setSyslogEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_syslogEnabled = enabled;
}

Logger::Logger(QString subsystem, QString category)
    : m_subsystem(std::move(subsystem))
    , m_category(std::move(category))
{
}

void Logger::debug(const QString &message) const
{
    SystemLog::shared().write(LogLevel::Debug, m_subsystem, m_category, message);
}

void Logger::info(const QString &message) const
{
    SystemLog::shared().write(LogLevel::Info, m_subsystem, m_category, message);
}

void Logger::notice(const QString &message) const
{
    SystemLog::shared().write(LogLevel::Notice, m_subsystem, m_category, message);
}

void Logger::error(const QString &message) const
{
    SystemLog::shared().write(LogLevel::Error, m_subsystem, m_category, message);
}

void Logger::fault(const QString &message) const
{
    SystemLog::shared().write(LogLevel::Fault, m_subsystem, m_category, message);
}
