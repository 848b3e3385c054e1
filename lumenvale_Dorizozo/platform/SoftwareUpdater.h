// Our software-update framework: checks the update feed on a schedule or on request, reports
// what it found through signals and downloads a newer package into the Downloads folder.
// Nothing is ever installed or run: the downloaded package is shown to the user.
#pragma once

#include "platform/AppcastReader.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>

class QNetworkAccessManager;

class SoftwareUpdater : public QObject
{
    Q_OBJECT
public:
    explicit SoftwareUpdater(QObject *parent = nullptr);

    void setAutomaticallyChecksForUpdates(bool enabled);
    bool automaticallyChecksForUpdates() const { return m_automaticChecks; }
    void setAutomaticallyDownloadsUpdates(bool enabled) { m_automaticDownloads = enabled; }
    bool automaticallyDownloadsUpdates() const { return m_automaticDownloads; }
    void setUpdateCheckInterval(double seconds);
    double updateCheckInterval() const { return m_intervalSeconds; }

    // The version the running application reports, compared with the feed's versions.
    void setRunningVersion(const QString &version) { m_runningVersion = version; }
    // How a downloaded package is shown; by default its folder opens in the file manager.
    void setRevealer(std::function<void(const QString &filePath)> revealer) { m_revealer = std::move(revealer); }

    // Background: reports, and downloads when automatic downloads are on. Interactive: reports,
    // downloads and shows the package.
    void checkForUpdatesInBackground();
    void checkForUpdates();

    // The feed address from the settings; empty when updates are not set up.
    static QUrl feedUrl();

Q_SIGNALS:
    void didFindValidUpdate(const AppcastItem &item);
    void didNotFindUpdate();
    void updaterDidFail(const QString &error);
    void willDownloadUpdate(const AppcastItem &item, const QUrl &request);
    void didDownloadUpdate(const AppcastItem &item, const QString &filePath);
    void failedToDownloadUpdate(const AppcastItem &item, const QString &error);

private:
    QCoro::Task<> runCheck(bool interactive);
    QCoro::Task<> downloadPackage(AppcastItem item, bool reveal);
    void restartSchedule();

    QNetworkAccessManager *m_network;
    QTimer m_schedule;
    bool m_automaticChecks = false;
    bool m_automaticDownloads = false;
    double m_intervalSeconds = 86400.0;
    QString m_runningVersion;
    std::function<void(const QString &)> m_revealer;
};
