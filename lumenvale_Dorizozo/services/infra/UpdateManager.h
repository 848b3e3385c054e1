// Keeps the installed application current: configures the software updater once, checks at
// launch at most once per interval, compares the version found with the running one and
// publishes what the update banners show.
#pragma once

#include "platform/AppcastReader.h"
#include "platform/SystemLog.h"

#include <QObject>
#include <QString>

#include <optional>

class SoftwareUpdater;

class UpdateManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool isUpdateAvailable READ isUpdateAvailable NOTIFY isUpdateAvailableChanged)
    Q_PROPERTY(bool showUpToDateMessage READ showUpToDateMessage NOTIFY showUpToDateMessageChanged)
    Q_PROPERTY(QString latestVersion READ latestVersionText NOTIFY latestVersionChanged)
    Q_PROPERTY(QString lastCheckError READ lastCheckError NOTIFY lastCheckErrorChanged)
public:
    static inline const QString lastUpdateCheckKey = QStringLiteral("LastUpdateCheckTimestamp");
    static inline const QString updateCheckIntervalKey = QStringLiteral("UpdateCheckIntervalInHours");

    static UpdateManager &shared();
    // The shared instance is the one the application uses; tests build their own.
    explicit UpdateManager(QObject *parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool isUpdateAvailable() const { return m_isUpdateAvailable; }
    bool showUpToDateMessage() const { return m_showUpToDateMessage; }
    std::optional<QString> latestVersion() const { return m_latestVersion; }
    QString latestVersionText() const { return m_latestVersion.value_or(QString()); }
    bool manualCheckInProgress() const { return m_manualCheckInProgress; }
    bool shouldShowUpToDateMessage() const { return m_shouldShowUpToDateMessage; }
    // Why the last check could not run (no feed set up, feed unreachable or unreadable).
    QString lastCheckError() const { return m_lastCheckError; }

    static QString appVersionString();
    static QString appBuildString();

    void checkForUpdatesIfNeeded(bool silent);
    void checkForUpdates(bool silent);
    void forceUpdateCheck(bool showUpToDateMessage);
    void installUpdate();
    void processUpdateCheckResult(const AppcastItem &item);

    SoftwareUpdater &updater() { return *m_updater; }

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void isUpdateAvailableChanged();
    void showUpToDateMessageChanged();
    void latestVersionChanged();
    void lastCheckErrorChanged();

private:
    void configureUpdater();
    void handleUpdateFound(const AppcastItem &item);
    void handleNoUpdateFound();
    void handleCheckFailed(const QString &error);
    void storeCheckTime(const QString &logFormat);

    void setIsUpdateAvailable(bool value);
    void setShowUpToDateMessage(bool value);
    void setLatestVersion(std::optional<QString> value);
    void setManualCheckInProgress(bool value);
    void setShouldShowUpToDateMessage(bool value);
    void setLastCheckError(const QString &error);

    const Logger m_logger;
    SoftwareUpdater *m_updater = nullptr;
    bool m_canCheckForUpdates = true;
    bool m_isUpdateAvailable = false;
    bool m_showUpToDateMessage = false;
    std::optional<QString> m_latestVersion;
    bool m_manualCheckInProgress = false;
    bool m_shouldShowUpToDateMessage = false;
    QString m_lastCheckError;
};
