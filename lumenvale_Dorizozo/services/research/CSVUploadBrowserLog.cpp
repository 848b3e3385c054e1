// The browser log of CSVUploadViewModel: every "BrowserLogUpdate" line stamped with the time and
// kept (the newest 1000), the pipeline's own texts posted as such lines, and failures reported.
#include "services/research/CSVUploadViewModel.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "services/automation/PythonBridgeService.h"
#include "services/infra/ConsoleLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace {

// The local time of day with seconds, in the user's locale (for example 3:04:05 PM).
QString browserLogTimeStamp()
{
    // A short format often has no seconds, so they are put in after the minutes: "h:mm AP" becomes
    // "h:mm:ss AP". A format that already shows them is left as it is.
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s')))
        format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return locale.toString(Clock::now().toLocalTime().time(), format);
}

} // namespace

void CSVUploadViewModel::handleBrowserLog(const QVariantMap &info)
{
    m_logger.info(QStringLiteral("🔍 Received browser log notification"));
    const QVariant logValue = info.value(QStringLiteral("log"));
    // Anything but a string is reported with its contents and dropped, so it leaves no line in the
    // log.
    if (logValue.typeId() != QMetaType::QString) {
        m_logger.error(QStringLiteral("⚠️ Failed to get log message from notification"));
        if (!info.isEmpty()) {
            const QByteArray description = QJsonDocument(QJsonObject::fromVariantMap(info)).toJson(QJsonDocument::Compact);
            m_logger.error(QStringLiteral("📋 Notification userInfo: %1").arg(QString::fromUtf8(description)));
        }
        return;
    }
    const QString line = logValue.toString();
    m_logger.info(QStringLiteral("📝 Raw log message: %1").arg(line));
    const QString shown = QLatin1Char('[') + browserLogTimeStamp() + QStringLiteral("] ") + line;
    m_logger.info(QStringLiteral("✏️ Formatted log: %1").arg(shown));

    // The tests read the raw line, since the exact comparison below would fail on the stamped one.
    // The first match wins: a progress line that also contains ERROR is handled as progress only.
    if (line.contains(QLatin1String("PROGRESS:"))) {
        m_logger.info(QStringLiteral("⏳ Progress update detected: %1").arg(line));
        // Only the view model whose own research child wrote the line applies it, so that each
        // profile moves the progress and the counters once.
        if (appliesProgressLine(info))
            handleLogMessage(line);
        else if (isLineOfStoppedChild(info))
            countProfileOfStoppedChild(line);
    } else if (line == u"BROWSER_CLOSE_WARNING" && appliesProgressLine(info)) {
        m_restartExpected = true;
    } else if (line.contains(QLatin1String("ERROR")))
        m_logger.error(QStringLiteral("❌ Error detected in log: %1").arg(line));

    // Each string line is kept, whichever branch it took and whichever child wrote it.
    appendBrowserLogLine(shown);
    m_logger.info(QStringLiteral("🔊 Browser Log: %1").arg(shown));
}

void CSVUploadViewModel::appendBrowserLogLine(const QString &line)
{
    m_browserLogs.append(line);
    m_logger.info(QStringLiteral("📊 Current log count: %1").arg(m_browserLogs.size()));
    if (m_browserLogs.size() > browserLogLimit) {
        m_logger.info(QStringLiteral("🔄 Removing old logs to maintain limit"));
        // Drops from the front, where the oldest lines are, and at most 500 in one call. With a
        // limit of 1000, the 1001st line gives an excess of 1.
        const qsizetype excess = std::min<qsizetype>(m_browserLogs.size() - browserLogLimit, 500);
        m_browserLogs.remove(0, excess);
        m_logger.info(QStringLiteral("🗑️ Removed %1 old logs").arg(excess));
    }
    Q_EMIT browserLogsChanged();
}

// Does not touch m_browserLogs itself: the text is posted as a notification, and handleBrowserLog
// stamps and appends it. A text that announces the end of processing first moves the user to the
// shortlist.
void CSVUploadViewModel::addBrowserLog(const QString &text)
{
    m_logger.info(QStringLiteral("📝 Appending log: %1").arg(text));
    if (text.contains(QLatin1String("PROGRESS:REDIRECT:INVESTOR_TABLE")) || text.contains(QLatin1String("Finished processing all profiles"))) {
        navigateToShortlist(QStringLiteral("🚀 Redirecting to My Investor Shortlist from log message"),
                            QStringLiteral("❌ Failed to redirect from log message: selection binding is nil"));
    }
    NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate"), {{QStringLiteral("log"), text}});
}

void CSVUploadViewModel::handleError(const QString &description)
{
    m_logger.error(QStringLiteral("❌ Error occurred: %1").arg(description));
    QPointer<CSVUploadViewModel> self(this);
    // Queued, so the line is posted on a later turn of the event loop and not inside the caller's
    // own work.
    QMetaObject::invokeMethod(
        this,
        [self, description] {
            // The prefix is "Error", which the case-sensitive test for ERROR does not match, so
            // the prefix alone does not get the failure logged as an error again.
            if (self)
                self->addBrowserLog(QStringLiteral("Error: ") + description);
        },
        Qt::QueuedConnection);
}
