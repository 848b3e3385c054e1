/*
 * Keeps one process-wide event log whose only state is the file path. configure() must run before
 * logEvent(), which opens the file, appends one record and closes it again on each call; until
 * then events are dropped with an error in the log.
 */
#include "platform/AnalyticsClient.h"

#include "platform/Clock.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

AnalyticsClient &AnalyticsClient::shared()
{
    static AnalyticsClient instance;
    return instance;
}

void AnalyticsClient::configure(const QString &eventsFilePath)
{
    if (isConfigured())
        return;
    m_eventsFilePath = eventsFilePath;
    // Opening a file for appending creates the file but not its folders, so the folder is made
    // here.
    QDir().mkpath(QFileInfo(eventsFilePath).absolutePath());
}

bool AnalyticsClient::logEvent(const QString &name, const QVariantMap &parameters)
{
    static const Logger logger(QStringLiteral("com.lumenvale.dorizozo"), QStringLiteral("AnalyticsClient"));
    if (!isConfigured()) {
        logger.error(QStringLiteral("Analytics event '%1' dropped: the client is not configured").arg(name));
        return false;
    }
    const QJsonObject record{{QStringLiteral("event"), name},
                             {QStringLiteral("parameters"), QJsonObject::fromVariantMap(parameters)},
                             {QStringLiteral("timestamp"), Clock::now().toString(Qt::ISODateWithMs)}};
    QFile file(m_eventsFilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        logger.error(QStringLiteral("Cannot write analytics events to %1: %2").arg(m_eventsFilePath, file.errorString()));
        return false;
    }
    // A file just created gets the process's default permissions; this narrows them to the owner.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    return file.write(line) == line.size();
}
