/*
 * Decides when to ask the software updater for a new version and turns its answers into the state
 * that the interface binds to. Construction sets up the updater and runs a silent check, which a
 * stored timestamp may skip. Requests go out through checkForUpdates() or installUpdate(), and
 * answers come back as signals to the three handlers for found, not found and failed. Two flags
 * set before a manual request tell those handlers whether someone is waiting for an "up to date"
 * message, and each handler must leave them cleared.
 */
#include "services/infra/UpdateManager.h"

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/SoftwareUpdater.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

const QString updateSubsystem = QStringLiteral("com.lumenvale.dorizozo");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The offset in the format is literal text, so the moment has to be converted to UTC first for the
// printed time to be true.
QString dateDescription(const QDateTime &moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

// Shows how a version was split for comparison: the components 1 and 2 are logged as ["1", "2"].
QString componentsText(const QString &version)
{
    QStringList quoted;
    for (const QString &component : AppcastReader::versionComponents(version))
        quoted.append(QLatin1Char('"') + component + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString separator(const QString &emoji)
{
    return emoji.repeated(30);
}

} // namespace

// The first call has side effects: it builds the manager, which configures the updater and may
// send a check at once.
UpdateManager &UpdateManager::shared()
{
    static UpdateManager *instance = new UpdateManager;
    return *instance;
}

UpdateManager::UpdateManager(QObject *parent)
    : QObject(parent)
    , m_logger(updateSubsystem, QStringLiteral("UpdateManager"))
{
    m_logger.info(QStringLiteral("🚀 INIT: UpdateManager starting initialization"));
    m_logger.info(QStringLiteral("📱 CURRENT VERSION: %1 (Build: %2)").arg(appVersionString(), appBuildString()));
    // Has to precede the launch check, which uses m_updater, and it connects the result handlers
    // before a request can be answered.
    configureUpdater();
    m_logger.info(QStringLiteral("🎬 App started - Current version: %1, Build: %2").arg(appVersionString(), appBuildString()));
    m_logger.info(QStringLiteral("🔍 LAUNCH CHECK: Starting checkForUpdatesIfNeeded(silent: true)"));
    checkForUpdatesIfNeeded(true);
    m_logger.info(QStringLiteral("✅ INIT: UpdateManager initialization complete"));
}

// Falls back to the version compiled in when the application has set none. The updater and
// processUpdateCheckResult() both take the running version from here, so they judge against the
// same text.
QString UpdateManager::appVersionString()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(DORIZOZO_VERSION) : version;
}

QString UpdateManager::appBuildString()
{
    return QStringLiteral("0");
}

void UpdateManager::configureUpdater()
{
    // The manager is the QObject parent, so the updater is destroyed with it.
    m_updater = new SoftwareUpdater(this);
    // RemoveUserInfo strips a user name and password from the address before it reaches the log;
    // the download addresses below get the same treatment.
    m_logger.info(QStringLiteral("🛠️ Created the software updater (feed: %1)")
                      .arg(SoftwareUpdater::feedUrl().isEmpty() ? QStringLiteral("not set up") : SoftwareUpdater::feedUrl().toDisplayString(QUrl::RemoveUserInfo)));
    m_updater->setRunningVersion(appVersionString());
    m_updater->setAutomaticallyChecksForUpdates(true);
    m_updater->setAutomaticallyDownloadsUpdates(true);
    // 86400 seconds are 24 hours. This sets the updater's own schedule; the launch check uses a
    // separate interval, read from the stored defaults.
    m_updater->setUpdateCheckInterval(86400.0);
    m_logger.info(QStringLiteral("⚙️ Automatic checks: %1").arg(boolText(m_updater->automaticallyChecksForUpdates())));
    m_logger.info(QStringLiteral("⚙️ Automatic downloads: %1").arg(boolText(m_updater->automaticallyDownloadsUpdates())));
    m_logger.info(QStringLiteral("⚙️ Check interval: %1 seconds (%2 hours)")
                      .arg(m_updater->updateCheckInterval())
                      .arg(m_updater->updateCheckInterval() / 3600.0));

    // These three connections carry the outcome of a check and change state. The download signals
    // connected after them only write log lines.
    connect(m_updater, &SoftwareUpdater::didFindValidUpdate, this, &UpdateManager::handleUpdateFound);
    connect(m_updater, &SoftwareUpdater::didNotFindUpdate, this, &UpdateManager::handleNoUpdateFound);
    connect(m_updater, &SoftwareUpdater::updaterDidFail, this, &UpdateManager::handleCheckFailed);
    connect(m_updater, &SoftwareUpdater::willDownloadUpdate, this, [this](const AppcastItem &item, const QUrl &) {
        m_logger.info(QStringLiteral("⬇️ DELEGATE: Will download update %1").arg(item.displayVersion));
    });
    connect(m_updater, &SoftwareUpdater::didDownloadUpdate, this, [this](const AppcastItem &item, const QString &) {
        m_logger.info(QStringLiteral("✅ DELEGATE: Did download update %1").arg(item.displayVersion));
    });
    connect(m_updater, &SoftwareUpdater::failedToDownloadUpdate, this, [this](const AppcastItem &item, const QString &error) {
        m_logger.error(QStringLiteral("💥 DELEGATE: Failed to download update %1: %2").arg(item.displayVersion, error));
    });
}

// Sends a check only when the stored interval has passed since the last one. The silent argument
// is handed on to checkForUpdates() and has no influence on the timing.
void UpdateManager::checkForUpdatesIfNeeded(bool silent)
{
    m_logger.info(QStringLiteral("⏰ CHECK TIMING: Starting checkForUpdatesIfNeeded(silent: %1)").arg(boolText(silent)));
    Defaults &defaults = Defaults::standard();
    const double lastTimestamp = defaults.number(lastUpdateCheckKey, 0.0);
    qint64 hours = defaults.integer(updateCheckIntervalKey, 0);
    // A missing, zero or negative setting becomes one day.
    if (hours < 1)
        hours = 24;
    // Bounded so that the due time stays a representable date (about 114 years at most).
    hours = std::min<qint64>(hours, 1000000);
    // The stamp is stored in seconds with a fraction, while Qt counts milliseconds here. With no
    // stamp the value is 0, so the log of a first run shows a last check in 1970.
    const QDateTime lastCheck = QDateTime::fromMSecsSinceEpoch(qint64(lastTimestamp * 1000.0), Qt::UTC);
    const QDateTime due = lastCheck.addSecs(hours * 3600);
    const QDateTime now = Clock::now();
    // Whole minutes, cut towards zero, and negative once the check is overdue: 90 seconds ahead
    // gives 1, 90 seconds late gives -1. It is used for the log only; the decision compares the
    // full times.
    const qint64 minutesUntilDue = now.secsTo(due) / 60;

    m_logger.info(QStringLiteral("⏰ TIMING INFO:"));
    m_logger.info(QStringLiteral("   Last check: %1").arg(dateDescription(lastCheck)));
    m_logger.info(QStringLiteral("   Check interval: %1 hours").arg(hours));
    m_logger.info(QStringLiteral("   Next check due: %1").arg(dateDescription(due)));
    m_logger.info(QStringLiteral("   Current time: %1").arg(dateDescription(now)));
    m_logger.info(QStringLiteral("   Time until next check: %1 minutes").arg(minutesUntilDue));

    // A last check later than now means the clock was set back: the stored time is no guide.
    const bool stampInFuture = lastCheck > now;
    // With a last check at 10:00 and a 24 hour interval, a launch at 09:00 the next day is skipped
    // with 60 minutes left, and one at 10:00 goes ahead. A stamp of 0 means no check was recorded,
    // so the check runs.
    if (lastTimestamp != 0.0 && !stampInFuture && now < due) {
        m_logger.info(QStringLiteral("⏭️ SKIPPING CHECK: Next check in %1 minutes").arg(minutesUntilDue));
        return;
    }
    m_logger.info(QStringLiteral("✅ TIME TO CHECK: Performing update check (last check: %1)").arg(dateDescription(lastCheck)));
    // The attempt is stamped before its result is known, so a check that fails later still starts
    // a new interval.
    storeCheckTime(QStringLiteral("💾 TIMESTAMP SAVED: Updated LastUpdateCheckTimestamp to %1"));
    checkForUpdates(silent);
}

// The log format must hold a %1 for the time. Fixed notation is needed there because the default
// number format would shorten a value of this size to an exponent.
void UpdateManager::storeCheckTime(const QString &logFormat)
{
    const double now = double(Clock::now().toMSecsSinceEpoch()) / 1000.0;
    Defaults::standard().setNumber(lastUpdateCheckKey, now);
    m_logger.info(logFormat.arg(QString::number(now, 'f', 6)));
}

void UpdateManager::checkForUpdates(bool silent)
{
    m_logger.info(QStringLiteral("🔍 UPDATE CHECK: Starting checkForUpdates(silent: %1)").arg(boolText(silent)));
    // A manual check drops the earlier answer before asking, so an old banner or message cannot
    // pass for the new result. A silent check keeps what is on show.
    if (!silent) {
        m_logger.info(QStringLiteral("🧹 RESET STATE: Clearing update state for manual check"));
        setIsUpdateAvailable(false);
        setLatestVersion(std::nullopt);
        setShowUpToDateMessage(false);
    }
    m_logger.info(QStringLiteral("🔍 Checking for updates (silent: %1)...").arg(boolText(silent)));
    if (silent) {
        m_logger.info(QStringLiteral("🌙 Using a background check"));
        m_updater->checkForUpdatesInBackground();
    } else {
        m_logger.info(QStringLiteral("🪟 Using an interactive check"));
        m_updater->checkForUpdates();
    }
    m_logger.info(QStringLiteral("📤 Check request sent to the updater"));
}

// Checks at once, whatever the stored interval says. Asking for the message makes the check
// interactive; passing false makes it a background check whose empty result stays unannounced.
void UpdateManager::forceUpdateCheck(bool showUpToDateMessage)
{
    m_logger.info(QStringLiteral("🔥 FORCE CHECK: Starting forceUpdateCheck(showUpToDateMessage: %1)").arg(boolText(showUpToDateMessage)));
    // Both flags are set before the request because the handlers read them when the answer
    // arrives.
    setShouldShowUpToDateMessage(showUpToDateMessage);
    setManualCheckInProgress(showUpToDateMessage);
    m_logger.info(showUpToDateMessage ? QStringLiteral("👤 MANUAL MODE: Will show 'up to date' message if no update found")
                                      : QStringLiteral("🤖 SILENT MODE: Will NOT show 'up to date' message if no update found"));
    checkForUpdates(!showUpToDateMessage);
    // Restarts the interval, so the next launch check counts from this one.
    storeCheckTime(QStringLiteral("💾 FORCE CHECK: Updated LastUpdateCheckTimestamp to %1"));
    m_logger.info(QStringLiteral("🚀 FORCE CHECK: Update check initiated"));
}

// Installs nothing directly: it starts another interactive check and leaves the rest to the
// updater. It bypasses checkForUpdates(), so the published version and banner stay in place, and
// neither the manual flags nor the stored check time change.
void UpdateManager::installUpdate()
{
    m_logger.info(QStringLiteral("📦 INSTALL: Starting installUpdate()"));
    m_logger.info(QStringLiteral("📦 Available version: %1").arg(m_latestVersion.value_or(QStringLiteral("unknown"))));
    m_logger.info(QStringLiteral("🎬 INSTALL: Triggering interactive update check for installation"));
    m_updater->checkForUpdates();
    m_logger.info(QStringLiteral("✅ INSTALL: Installation process initiated"));
}

// Compares the offered version with the running one and publishes it only if it is newer. For an
// equal or older offer it just logs, and the published state stays as it was.
void UpdateManager::processUpdateCheckResult(const AppcastItem &item)
{
    const QString local = appVersionString();
    const AppcastReader::VersionOrder order = AppcastReader::compareVersions(local, item.displayVersion);
    const QString arrows = separator(QStringLiteral("🔄"));
    m_logger.info(QString());
    m_logger.info(arrows);
    m_logger.info(QStringLiteral("🔍 [VERSION_COMPARISON] PROCESSING UPDATE CHECK RESULT"));
    m_logger.info(QStringLiteral("📱 Local App Version: %1 (Components: %2)").arg(local, componentsText(local)));
    m_logger.info(QStringLiteral("☁️ Cloud Appcast Version: %1 (Components: %2)").arg(item.displayVersion, componentsText(item.displayVersion)));
    const QString orderText = order == AppcastReader::VersionOrder::Same             ? QStringLiteral("SAME VERSION")
                              : order == AppcastReader::VersionOrder::NewerAvailable ? QStringLiteral("NEWER AVAILABLE")
                                                                                     : QStringLiteral("LOCAL IS NEWER");
    m_logger.info(QStringLiteral("⚖️ Version Comparison Result: %1").arg(orderText));
    if (order != AppcastReader::VersionOrder::NewerAvailable) {
        m_logger.info(QStringLiteral("✅ NO UPDATE NEEDED: Current version %1 is up to date").arg(local));
    } else {
        m_logger.info(QStringLiteral("🎉 UPDATE AVAILABLE: YES - New version %1 is available (current: %2)").arg(item.displayVersion, local));
        m_logger.info(QStringLiteral("📥 Download URL: %1")
                          .arg(item.downloadUrl.isEmpty() ? QStringLiteral("N/A") : item.downloadUrl.toDisplayString(QUrl::RemoveUserInfo)));
        m_logger.info(QStringLiteral("📄 Release Notes: %1").arg(item.releaseNotes.isEmpty() ? QStringLiteral("N/A") : item.releaseNotes));
        const QString version = item.displayVersion;
        // Queued, so the state changes after the current signal handling has returned to the event
        // loop. The version is copied because the item is only a reference and may be gone by
        // then. It is set before the availability flag so that listeners to that flag already read
        // the matching version.
        QMetaObject::invokeMethod(
            this,
            [this, version] {
                setLatestVersion(version);
                setIsUpdateAvailable(true);
            },
            Qt::QueuedConnection);
        m_logger.info(QStringLiteral("🚨 UPDATE BANNER WILL NOW APPEAR FOR USER"));
    }
    m_logger.info(arrows);
    m_logger.info(QString());
}

void UpdateManager::handleUpdateFound(const AppcastItem &item)
{
    // An answer from the feed, with or without an update, clears the error left by an earlier
    // failed check.
    setLastCheckError(QString());
    m_logger.info(QStringLiteral("📣 DELEGATE: didFindValidUpdate %1").arg(item.displayVersion));
    m_logger.info(QStringLiteral("🎉 UPDATE FOUND: Version %1, URL: %2")
                      .arg(item.displayVersion, item.downloadUrl.isEmpty() ? QStringLiteral("unknown") : item.downloadUrl.toDisplayString(QUrl::RemoveUserInfo)));
    processUpdateCheckResult(item);
    if (m_manualCheckInProgress) {
        m_logger.info(QStringLiteral("👤 Manual check completed - found update"));
        setManualCheckInProgress(false);
    } else {
        m_logger.info(QStringLiteral("🤖 Automatic/background check completed - found update"));
    }
    // The request for an "up to date" message belonged to this check, which found an update;
    // left set, it would make a later automatic check that finds nothing raise the message.
    setShouldShowUpToDateMessage(false);
}

void UpdateManager::handleNoUpdateFound()
{
    setLastCheckError(QString());
    const QString checks = separator(QStringLiteral("✅"));
    m_logger.info(QString());
    m_logger.info(checks);
    m_logger.info(QStringLiteral("🔍 [NO_UPDATE_FOUND] CLOUD APPCAST CHECK COMPLETE"));
    m_logger.info(QStringLiteral("📱 Current Local Version: %1 (Build: %2)").arg(appVersionString(), appBuildString()));
    m_logger.info(QStringLiteral("☁️ Cloud Appcast Status: No newer version available"));
    m_logger.info(QStringLiteral("✅ RESULT: App is up to date - no update needed"));
    m_logger.info(checks);
    m_logger.info(QString());
    // Only a requested check raises the message; automatic ones end with the log lines. Clearing
    // both flags inside this branch is enough because forceUpdateCheck() gives them the same
    // value.
    if (m_shouldShowUpToDateMessage) {
        QMetaObject::invokeMethod(this, [this] { setShowUpToDateMessage(true); }, Qt::QueuedConnection);
        setManualCheckInProgress(false);
        setShouldShowUpToDateMessage(false);
    }
}

void UpdateManager::handleCheckFailed(const QString &error)
{
    m_logger.error(QStringLiteral("💥 UPDATE CHECK FAILED: %1").arg(error));
    // Only the error text is published here. A banner or version from an earlier check remains,
    // since a failure says nothing about it.
    setLastCheckError(error);
    // A failed check answers nobody's request for an "up to date" message.
    setManualCheckInProgress(false);
    setShouldShowUpToDateMessage(false);
}

// Notifies even when the value is unchanged, as do the setters for the message and the version, so
// listeners must tolerate repeated signals.
void UpdateManager::setIsUpdateAvailable(bool value)
{
    const bool old = m_isUpdateAvailable;
    m_isUpdateAvailable = value;
    m_logger.info(QStringLiteral("🎯 STATE CHANGE: isUpdateAvailable changed from %1 to %2").arg(boolText(old), boolText(value)));
    m_logger.info(value ? QStringLiteral("✅ UPDATE BANNER SHOULD NOW BE VISIBLE") : QStringLiteral("❌ UPDATE BANNER SHOULD NOW BE HIDDEN"));
    Q_EMIT isUpdateAvailableChanged();
}

void UpdateManager::setShowUpToDateMessage(bool value)
{
    const bool old = m_showUpToDateMessage;
    m_showUpToDateMessage = value;
    m_logger.info(QStringLiteral("💬 STATE CHANGE: showUpToDateMessage changed from %1 to %2").arg(boolText(old), boolText(value)));
    Q_EMIT showUpToDateMessageChanged();
}

void UpdateManager::setLatestVersion(std::optional<QString> value)
{
    // The word "nil" stands for an absent version in the log only; the text property gives an
    // empty string instead.
    const QString old = m_latestVersion.value_or(QStringLiteral("nil"));
    m_latestVersion = std::move(value);
    m_logger.info(QStringLiteral("🏷️ STATE CHANGE: latestVersion changed from '%1' to '%2'").arg(old, m_latestVersion.value_or(QStringLiteral("nil"))));
    if (m_latestVersion)
        m_logger.info(QStringLiteral("🆕 LATEST VERSION LOCKED: %1").arg(*m_latestVersion));
    Q_EMIT latestVersionChanged();
}

// The two request flags have no change signal, so outside code can only poll them through their
// getters.
void UpdateManager::setManualCheckInProgress(bool value)
{
    const bool old = m_manualCheckInProgress;
    m_manualCheckInProgress = value;
    m_logger.info(QStringLiteral("🎛️ FLAG CHANGE: manualCheckInProgress changed from %1 to %2").arg(boolText(old), boolText(value)));
}

void UpdateManager::setShouldShowUpToDateMessage(bool value)
{
    const bool old = m_shouldShowUpToDateMessage;
    m_shouldShowUpToDateMessage = value;
    m_logger.info(QStringLiteral("🎛️ FLAG CHANGE: shouldShowUpToDateMessage changed from %1 to %2").arg(boolText(old), boolText(value)));
}

void UpdateManager::setLastCheckError(const QString &error)
{
    // Successful checks keep passing an empty string, and this test stops them from signalling
    // each time.
    if (m_lastCheckError == error)
        return;
    m_lastCheckError = error;
    Q_EMIT lastCheckErrorChanged();
}
