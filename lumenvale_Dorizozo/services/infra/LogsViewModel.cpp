/*
 * System log entries and bridge notifications both pass the echo check and end in insert(), which
 * keeps the list in order and within its limit. System entries are inserted directly, while addLog
 * defers to the event loop of the object's thread. Readers take the whole list or a copy filtered
 * by age and level.
 */
#include "services/infra/LogsViewModel.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <QMetaObject>

namespace {

// How long a line from one source waits for its twin from the other, in milliseconds.
constexpr qint64 echoWindowMs = 2000;

QString levelText(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("debug");
    case LogLevel::Info:
    // Five system levels fold into three texts, so a filter for "info" also finds notices and one
    // for "error" also finds faults.
    case LogLevel::Notice: return QStringLiteral("info");
    case LogLevel::Error:
    case LogLevel::Fault: return QStringLiteral("error");
    }
    return QStringLiteral("info");
}

QString textOr(const QVariantMap &info, const QString &key, const QString &fallback)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace

LogsViewModel &LogsViewModel::shared()
{
    static LogsViewModel *instance = new LogsViewModel;
    return *instance;
}

QString LogsViewModel::bundleIdentifier()
{
    return QStringLiteral("com.lumenvale.dorizozo");
}

LogsViewModel::LogsViewModel()
{
    // Lines logged before this object existed are taken over first; each is prepended, so the last
    // one read ends up on top.
    for (const ::LogEntry &entry : SystemLog::shared().entries())
        addSystemLogEntry(entry);
    connect(&SystemLog::shared(), &SystemLog::entryAdded, this, &LogsViewModel::addSystemLogEntry);
    setupNotifications();
    addLog(QStringLiteral("info"), QStringLiteral("LogManager"), QStringLiteral("Log manager initialized"), bundleIdentifier());
}

void LogsViewModel::setupNotifications()
{
    NotificationCenter::shared().observe(PythonBridgeLogNotification, this,
                                         [this](const QVariantMap &info) { handleLogNotification(info); });
    // Posted after observing, since the lines sent in answer arrive as the notification observed
    // above.
    NotificationCenter::shared().post(RequestPythonBridgeLogs);
}

void LogsViewModel::addSystemLogEntry(const ::LogEntry &entry)
{
    if (isEchoOfRecentLine(QStringLiteral("system"), entry.category, entry.message))
        return;
    insert({QUuid::createUuid(), entry.timestamp, levelText(entry.level), entry.category, entry.message, entry.subsystem});
}

void LogsViewModel::addLog(const QString &level, const QString &category, const QString &message, const QString &subsystem)
{
    // Identifier and time are fixed at the call, so a delay in the queue doesn't shift the
    // timestamp.
    const LogEntry entry{QUuid::createUuid(), Clock::now(), level, category, message, subsystem};
    QMetaObject::invokeMethod(this, [this, entry] { insert(entry); }, Qt::QueuedConnection);
}

void LogsViewModel::insert(const LogEntry &entry)
{
    m_logs.prepend(entry);
    if (m_logs.size() > maxLogCount)
        m_logs.resize(maxLogCount);
    Q_EMIT logsChanged();
}

std::optional<LogsViewModel::BridgeLine> LogsViewModel::bridgeLine(const QVariantMap &userInfo)
{
    if (userInfo.isEmpty())
        return std::nullopt;
    return BridgeLine{textOr(userInfo, QStringLiteral("level"), QStringLiteral("info")),
                      textOr(userInfo, QStringLiteral("category"), QStringLiteral("PythonBridge")),
                      textOr(userInfo, QStringLiteral("message"), QStringLiteral("Unknown message"))};
}

void LogsViewModel::handleLogNotification(const QVariantMap &userInfo)
{
    const std::optional<BridgeLine> line = bridgeLine(userInfo);
    if (!line || isEchoOfRecentLine(QStringLiteral("bridge"), line->category, line->message))
        return;
    addLog(line->level, line->category, line->message, bundleIdentifier());
}

bool LogsViewModel::isEchoOfRecentLine(const QString &source, const QString &category, const QString &message)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Forgets lines older than the window first, which bounds the table and stops a late repeat
    // from passing as an echo; a line exactly 2000 ms old still counts.
    for (auto it = m_recentLines.begin(); it != m_recentLines.end();) {
        if (it.value().msecsTo(now) > echoWindowMs)
            it = m_recentLines.erase(it);
        else
            ++it;
    }
    const QString line = category + QLatin1Char('\n') + message;
    const QString otherSource = source == QLatin1String("system") ? QStringLiteral("bridge") : QStringLiteral("system");
    // A match is used up, so each remembered line cancels one twin. A system line at 0 ms is
    // stored, the same bridge line at 500 ms is dropped, and another system line at 800 ms is
    // stored again. Repeats from a single source are not echoes.
    if (m_recentLines.remove(otherSource + QLatin1Char('\n') + line) > 0)
        return true;
    m_recentLines.insert(source + QLatin1Char('\n') + line, now);
    return false;
}

QList<LogsViewModel::LogEntry> LogsViewModel::logs(int inLastMinutes, const std::optional<QString> &level) const
{
    return filtered(m_logs, inLastMinutes, level, Clock::now());
}

QList<LogsViewModel::LogEntry> LogsViewModel::filtered(const QList<LogEntry> &entries, int inLastMinutes,
                                                       const std::optional<QString> &level, const QDateTime &now)
{
    // Five minutes puts the cutoff 300 seconds before now, and an entry exactly on it is kept.
    // Widening before multiplying keeps large minute counts from overflowing int.
    const QDateTime cutoff = now.addSecs(-qint64(inLastMinutes) * 60);
    QList<LogEntry> result;
    for (const LogEntry &entry : entries) {
        if (entry.timestamp >= cutoff && (!level || entry.level == *level))
            result.append(entry);
    }
    return result;
}
