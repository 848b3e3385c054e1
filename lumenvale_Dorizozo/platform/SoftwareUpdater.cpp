#include "platform/SoftwareUpdater.h"

#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/Permissions.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>

SoftwareUpdater::SoftwareUpdater(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_revealer([](const QString &filePath) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
    })
{
    m_schedule.setSingleShot(false);
    connect(&m_schedule, &QTimer::timeout, this, &SoftwareUpdater::checkForUpdatesInBackground);
}

QUrl SoftwareUpdater::feedUrl()
{
    const QString address = AppSettings::shared().value(AppSettings::AppcastUrl);
    return address.isEmpty() ? QUrl() : QUrl(address);
}

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    m_automaticChecks = enabled;
    restartSchedule();
}

void SoftwareUpdater::setUpdateCheckInterval(double seconds)
{
    m_intervalSeconds = std::max(60.0, seconds);
    restartSchedule();
}

void SoftwareUpdater::restartSchedule()
{
    m_schedule.stop();
    if (!m_automaticChecks)
        return;
    const double scaledMs = m_intervalSeconds * 1000.0 * DelayScale::factor();
    m_schedule.setInterval(int(std::clamp(scaledMs, 1.0, double(std::numeric_limits<int>::max()))));
    m_schedule.start();
}

void SoftwareUpdater::checkForUpdatesInBackground()
{
    runCheck(false);
}

void SoftwareUpdater::checkForUpdates()
{
    runCheck(true);
}

QCoro::Task<> SoftwareUpdater::runCheck(bool interactive)
{
    QPointer<SoftwareUpdater> self = this;
    const QUrl feed = feedUrl();
    if (feed.isEmpty()) {
        Q_EMIT updaterDidFail(QStringLiteral("Updates are not set up: the setting %1 names no update feed").arg(AppSettings::AppcastUrl));
        co_return;
    }
    const AppcastReader::FeedResult result = co_await AppcastReader::fetch(m_network, feed);
    if (!self)
        co_return;
    if (!result.error.isEmpty()) {
        Q_EMIT updaterDidFail(result.error);
        co_return;
    }
    const std::optional<AppcastItem> newest = AppcastReader::newestItem(result.items);
    if (!newest || AppcastReader::compareVersions(m_runningVersion, newest->displayVersion) != AppcastReader::VersionOrder::NewerAvailable) {
        Q_EMIT didNotFindUpdate();
        co_return;
    }
    Q_EMIT didFindValidUpdate(*newest);
    if (!self || newest->downloadUrl.isEmpty())
        co_return;
    if (interactive || m_automaticDownloads)
        co_await downloadPackage(*newest, interactive);
}

QCoro::Task<> SoftwareUpdater::downloadPackage(AppcastItem item, bool reveal)
{
    QPointer<SoftwareUpdater> self = this;
    Q_EMIT willDownloadUpdate(item, item.downloadUrl);
    const AppcastReader::DownloadResult result =
        co_await AppcastReader::download(m_network, item.downloadUrl, Permissions::downloadsFolder());
    if (!self)
        co_return;
    if (!result.error.isEmpty()) {
        Q_EMIT failedToDownloadUpdate(item, result.error);
        co_return;
    }
    Q_EMIT didDownloadUpdate(item, result.filePath);
    if (reveal && m_revealer)
        m_revealer(result.filePath);
}
