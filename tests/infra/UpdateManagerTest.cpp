/*
 * Drives the update manager against a local HTTP server that serves an appcast feed and a small
 * package. A test sets the feed body or address, builds a manager, starts a check and waits for
 * the outcome to appear in the system log before it looks at the manager's state. Settings, clock,
 * log, environment variable and downloads folder are shared by the process, so the fixture resets
 * them around each test. Further tests cover version comparison, feed parsing and package file
 * names without a manager.
 */
#include "services/infra/UpdateManager.h"

#include "support/LocalHttpServer.h"
#include "support/RunTask.h"
#include "platform/AppSettings.h"
#include "platform/AppcastReader.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "platform/Defaults.h"
#include "platform/Permissions.h"
#include "platform/SoftwareUpdater.h"
#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Builds a feed with two items, the older one first, so taking the first item would give the wrong
// answer. The old item carries its version in a child element and the new one in an enclosure
// attribute, which covers both places. The two-argument arg() call replaces the markers in one
// pass, so a percent sequence inside the URL is not expanded again.
QByteArray appcast(const QString &packageUrl, const QString &shortVersion)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:dz="https://lumenvale.example/appcast">
  <channel>
    <title>Dorizozo</title>
    <item>
      <title>Old</title>
      <dz:shortVersionString>0.9</dz:shortVersionString>
      <enclosure url="%1.old" length="3" type="application/octet-stream"/>
    </item>
    <item>
      <title>Release</title>
      <description>Faster search</description>
      <enclosure url="%1" dz:version="200" dz:shortVersionString="%2" length="7" type="application/octet-stream"/>
    </item>
  </channel>
</rss>)")
        .arg(packageUrl, shortVersion)
        .toUtf8();
}

// Matches a substring in the whole log, so callers that repeat a check must clear the log first or
// an earlier message would count.
bool logContains(const QString &text)
{
    for (const LogEntry &entry : SystemLog::shared().entries()) {
        if (entry.message.contains(text))
            return true;
    }
    return false;
}

// Member functions build on each other: serveVersion or setFeed prepares the feed, makeManager
// creates the object under test, and settle waits for the check that the test starts.
class UpdateManagerTest : public ::testing::Test
{
protected:
    // The application version 1.2 is the local side of the comparisons made by the manager. The
    // downloads folder is emptied because some tests take the existence of a package file as proof
    // of a download.
    void SetUp() override
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));
        Defaults::standard().remove(UpdateManager::lastUpdateCheckKey);
        Defaults::standard().remove(UpdateManager::updateCheckIntervalKey);
        SystemLog::shared().clear();
        QDir(Permissions::downloadsFolder()).removeRecursively();
        // The handler reads feed when a request arrives, so a test can change what is served
        // between two checks of the same manager.
        server.setHandler([this](const RecordedRequest &request) -> CannedResponse {
            if (request.path.startsWith("/pkg/"))
                return {200, "PACKAGE", "application/octet-stream"};
            return {200, feed, "application/xml"};
        });
        setFeed(server.url(QStringLiteral("/appcast.xml")).toString());
    }

    void TearDown() override
    {
        // The environment variable, the fixed clock and the application version belong to the
        // process, not the fixture, and would otherwise carry over into other tests.
        qunsetenv("DORIZOZO_APPCAST_URL");
        Clock::setFixedNow(std::nullopt);
        QCoreApplication::setApplicationVersion(QString());
    }

    // An empty address removes the variable instead of setting it to an empty text, which is how
    // the case without a feed is arranged.
    static void setFeed(const QString &url)
    {
        if (url.isEmpty())
            qunsetenv("DORIZOZO_APPCAST_URL");
        else
            qputenv("DORIZOZO_APPCAST_URL", url.toUtf8());
    }

    // A manager whose own launch check has already run and finished.
    std::unique_ptr<UpdateManager> makeManager()
    {
        // With the last check stored as now, no time has passed and a check at launch is not due,
        // so it cannot mix its log messages with those of the test's own check.
        Defaults::standard().setNumber(UpdateManager::lastUpdateCheckKey, double(Clock::nowSecs()));
        auto manager = std::make_unique<UpdateManager>();
        // The revealer records the path instead of opening a file manager. The callback holds the
        // fixture pointer, so the manager must not outlive the test.
        manager->updater().setRevealer([this](const QString &path) { revealed.append(path); });
        return manager;
    }

    // The version goes into both the feed and the package file name, so the downloaded file can be
    // tied to the version that was served.
    void serveVersion(const QString &version)
    {
        feed = appcast(server.url(QStringLiteral("/pkg/Dorizozo-%1.tar.gz").arg(version)).toString(), version);
    }

    // Waits until the updater answered: a result, a failure, or the queued publication.
    static void settle(qsizetype logCountBefore)
    {
        // Only entries after logCountBefore count, so the caller must take that number before it
        // starts the check, and must not clear the log in between. "UPDATE FOUND" with a space
        // does not match "NO_UPDATE_FOUND", so both texts are needed.
        ASSERT_TRUE(waitFor([logCountBefore] {
            const QList<LogEntry> entries = SystemLog::shared().entries();
            for (qsizetype i = logCountBefore; i < entries.size(); ++i) {
                const QString &message = entries.at(i).message;
                if (message.contains(QStringLiteral("UPDATE FOUND")) || message.contains(QStringLiteral("NO_UPDATE_FOUND"))
                    || message.contains(QStringLiteral("UPDATE CHECK FAILED")))
                    return true;
            }
            return false;
        }));
        // The log message can come before the manager's properties change, so queued events are
        // run before the caller reads them.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

public:
    // Starts with an empty answer; SetUp installs the real handler once the other members exist.
    LocalHttpServer server{[](const RecordedRequest &) { return CannedResponse{}; }};
    QByteArray feed;
    QStringList revealed;
};

TEST_F(UpdateManagerTest, ManualCheckFindsNewerVersionDownloadsAndShowsIt)
{
    serveVersion(QStringLiteral("1.3"));
    auto manager = makeManager();
    const qsizetype before = SystemLog::shared().entries().size();
    manager->forceUpdateCheck(true);
    settle(before);
    EXPECT_TRUE(manager->isUpdateAvailable());
    EXPECT_EQ(manager->latestVersion(), std::optional<QString>(QStringLiteral("1.3")));
    EXPECT_FALSE(manager->showUpToDateMessage());
    EXPECT_FALSE(manager->manualCheckInProgress());
    EXPECT_FALSE(manager->shouldShowUpToDateMessage()) << "a found update answers the manual check";
    EXPECT_TRUE(manager->lastCheckError().isEmpty());

    // settle ends when the update is found, while the package is still to be fetched, so the
    // reveal needs its own wait.
    ASSERT_TRUE(waitFor([this] { return !revealed.isEmpty(); }));
    const QString expected = QDir(Permissions::downloadsFolder()).filePath(QStringLiteral("Dorizozo-1.3.tar.gz"));
    EXPECT_EQ(revealed.value(0), expected);
    QFile package(expected);
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    EXPECT_EQ(package.readAll(), QByteArray("PACKAGE"));
}

// One manager runs two checks. The first is manual and finds 1.3, the second finds nothing newer;
// a request left over from the first would wrongly show the up-to-date message after the second.
TEST_F(UpdateManagerTest, ManualCheckThatFoundAnUpdateDoesNotLeaveTheUpToDateRequestForALaterCheck)
{
    serveVersion(QStringLiteral("1.3"));
    auto manager = makeManager();
    qsizetype before = SystemLog::shared().entries().size();
    manager->forceUpdateCheck(true);
    settle(before);

    serveVersion(QStringLiteral("1.2"));
    // The count is taken again, otherwise settle would return at once on the message of the first
    // check.
    before = SystemLog::shared().entries().size();
    manager->checkForUpdates(true);
    settle(before);
    EXPECT_FALSE(manager->showUpToDateMessage());
    EXPECT_TRUE(manager->isUpdateAvailable()) << "a silent check that finds nothing leaves the banner";
}

TEST_F(UpdateManagerTest, ForcedCheckWithoutUpdateReportsUpToDateOnlyWhenAsked)
{
    // 1.2.0 equals the local 1.2, since a missing component counts as zero, so this feed offers no
    // update.
    serveVersion(QStringLiteral("1.2.0"));
    auto manager = makeManager();
    qsizetype before = SystemLog::shared().entries().size();
    manager->forceUpdateCheck(false);
    settle(before);
    EXPECT_FALSE(manager->showUpToDateMessage());
    EXPECT_FALSE(manager->isUpdateAvailable());

    before = SystemLog::shared().entries().size();
    manager->forceUpdateCheck(true);
    settle(before);
    EXPECT_TRUE(manager->showUpToDateMessage());
    EXPECT_FALSE(manager->manualCheckInProgress());
    // Showing the message uses up the request: the message flag is set while the pending request
    // is cleared.
    EXPECT_FALSE(manager->shouldShowUpToDateMessage());
    EXPECT_TRUE(revealed.isEmpty());
}

TEST_F(UpdateManagerTest, OlderVersionInTheFeedIsNoUpdate)
{
    // 1.1.9 has more components than 1.2 but is older, because the second component decides, 1
    // against 2.
    serveVersion(QStringLiteral("1.1.9"));
    auto manager = makeManager();
    const qsizetype before = SystemLog::shared().entries().size();
    manager->forceUpdateCheck(true);
    settle(before);
    EXPECT_FALSE(manager->isUpdateAvailable());
    EXPECT_TRUE(manager->showUpToDateMessage());
}

// Each row breaks the feed in a different way and runs the same manual check. The user asked, yet
// a failure must give neither an update nor an up-to-date message, and must clear both the
// progress flag and the pending request.
TEST_F(UpdateManagerTest, FailedChecksAreReportedAndAnswerNobody)
{
    struct FailureCase
    {
        const char *name;
        std::function<void(UpdateManagerTest &)> arrange;
        QString expectedError;
    };
    // Listening on port 0 lets the system choose a free port. Closing the server again leaves an
    // address where nothing answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    // Plain http to the loopback address passes the scheme rule and fails later on the connection,
    // while plain http to another host is refused by the rule itself. The error texts tell the two
    // apart.
    const QList<FailureCase> cases{
        {"malformed feed", [](UpdateManagerTest &t) { t.feed = "<rss><channel><item>"; }, QStringLiteral("not valid XML")},
        {"unreachable feed", [deadPort](UpdateManagerTest &) { setFeed(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(deadPort)); },
         QStringLiteral("could not be read")},
        {"plain http elsewhere", [](UpdateManagerTest &) { setFeed(QStringLiteral("http://example.com/appcast.xml")); },
         QStringLiteral("must use https")},
        {"no feed set up", [](UpdateManagerTest &) { setFeed(QString()); }, QStringLiteral("DORIZOZO_APPCAST_URL")},
    };
    for (const FailureCase &failure : cases) {
        // SetUp runs again for each row to clear the log and restore the feed address, so it must
        // come before arrange. It does not reset feed: the malformed body from the first row
        // stays, which the later rows do not notice because they change the address.
        SetUp();
        failure.arrange(*this);
        auto manager = makeManager();
        const qsizetype before = SystemLog::shared().entries().size();
        manager->forceUpdateCheck(true);
        settle(before);
        EXPECT_TRUE(manager->lastCheckError().contains(failure.expectedError)) << failure.name << ": " << manager->lastCheckError().toStdString();
        EXPECT_FALSE(manager->isUpdateAvailable()) << failure.name;
        EXPECT_FALSE(manager->showUpToDateMessage()) << failure.name;
        EXPECT_FALSE(manager->shouldShowUpToDateMessage()) << failure.name;
        EXPECT_FALSE(manager->manualCheckInProgress()) << failure.name;
    }
}

TEST_F(UpdateManagerTest, LaunchCheckRunsOncePerInterval)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    // The clock is fixed before the manager is built, so the stored times and the manager's idea
    // of now agree to the second.
    Clock::setFixedNow(now);
    serveVersion(QStringLiteral("1.2"));
    auto manager = makeManager();

    struct TimingCase
    {
        const char *name;
        std::optional<double> lastCheck; // seconds before now; negative is in the future
        std::optional<qint64> intervalHours;
        bool checks;
    };
    // The default interval is 24 hours and an elapsed time equal to the interval is already due.
    // The rows for 0 and -5 use 23 hours, which would be due if the number were taken literally,
    // so a skip proves the fallback. A time in the future forces a check instead of blocking
    // checks until that moment.
    const QList<TimingCase> cases{
        {"first launch", std::nullopt, std::nullopt, true},
        {"one hour ago", 3600, std::nullopt, false},
        {"exactly due", 24 * 3600, std::nullopt, true},
        {"interval 0 reads as 24 hours", 23 * 3600, 0, false},
        {"negative interval reads as 24 hours", 23 * 3600, -5, false},
        {"interval of one hour", 2 * 3600, 1, true},
        {"stored time in the future", -3600, std::nullopt, true},
    };
    for (const TimingCase &c : cases) {
        Defaults &defaults = Defaults::standard();
        if (c.lastCheck)
            defaults.setNumber(UpdateManager::lastUpdateCheckKey, double(now.toSecsSinceEpoch()) - *c.lastCheck);
        else
            defaults.remove(UpdateManager::lastUpdateCheckKey);
        if (c.intervalHours)
            defaults.setInteger(UpdateManager::updateCheckIntervalKey, *c.intervalHours);
        else
            defaults.remove(UpdateManager::updateCheckIntervalKey);
        // The log is cleared for each row because the two expectations below search all of it.
        SystemLog::shared().clear();
        manager->checkForUpdatesIfNeeded(true);
        EXPECT_EQ(logContains(QStringLiteral("TIME TO CHECK")), c.checks) << c.name;
        EXPECT_EQ(logContains(QStringLiteral("SKIPPING CHECK")), !c.checks) << c.name;
        // A due check stores the current time before the call returns, so this needs no wait for
        // the network.
        if (c.checks) {
            EXPECT_DOUBLE_EQ(defaults.number(UpdateManager::lastUpdateCheckKey), double(now.toSecsSinceEpoch())) << c.name;
        }
    }
    SystemLog::shared().clear();
    Defaults::standard().setNumber(UpdateManager::lastUpdateCheckKey, double(now.toSecsSinceEpoch()) - 3600);
    Defaults::standard().remove(UpdateManager::updateCheckIntervalKey);
    manager->checkForUpdatesIfNeeded(true);
    // One hour of the default 24 has passed, leaving 23 x 60 = 1380 minutes.
    EXPECT_TRUE(logContains(QStringLiteral("SKIPPING CHECK: Next check in 1380 minutes")));
}

TEST_F(UpdateManagerTest, ScheduledCheckDownloadsANewerPackageWithoutShowingIt)
{
    serveVersion(QStringLiteral("2.0"));
    // A day is 86,400 seconds, and times 0.00001 that is 0.864 seconds. The factor is needed only
    // while the manager is being built and its schedule set, so it goes back to 1.0 right
    // afterwards.
    DelayScale::setFactor(0.00001); // the daily schedule becomes under a second
    auto manager = makeManager();
    DelayScale::setFactor(1.0);
    const QString expected = QDir(Permissions::downloadsFolder()).filePath(QStringLiteral("Dorizozo-2.0.tar.gz"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(expected); }));
    // The file on disk does not prove that the manager has published its result, so that is
    // awaited separately.
    ASSERT_TRUE(waitFor([&] { return manager->isUpdateAvailable(); }));
    EXPECT_EQ(manager->latestVersion(), std::optional<QString>(QStringLiteral("2.0")));
    EXPECT_TRUE(revealed.isEmpty()) << "only a check the user asked for shows the package";
}

TEST_F(UpdateManagerTest, InstallWithoutVersionStillStartsTheCheck)
{
    serveVersion(QStringLiteral("1.2"));
    auto manager = makeManager();
    // The request count is taken after the manager exists, so a higher number later comes from
    // installUpdate.
    const qsizetype requestsBefore = server.requests().size();
    manager->installUpdate();
    // No check has produced a version yet, so the log says unknown, and the message is there as
    // soon as the call returns.
    EXPECT_TRUE(logContains(QStringLiteral("📦 Available version: unknown")));
    EXPECT_TRUE(waitFor([&] { return server.requests().size() > requestsBefore; }));
}

TEST_F(UpdateManagerTest, AnUpdaterClosedWhileTheFeedIsSilentEndsItsCheckQuietly)
{
    // A feed that takes the connection and never answers: the check is still waiting when the
    // updater goes, and its coroutine must end then rather than stay suspended for good.
    QTcpServer silentFeed;
    ASSERT_TRUE(silentFeed.listen(QHostAddress::LocalHost));
    setFeed(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(silentFeed.serverPort()));
    auto updater = std::make_unique<SoftwareUpdater>();
    int reports = 0;
    QObject::connect(updater.get(), &SoftwareUpdater::updaterDidFail, [&reports] { ++reports; });
    QObject::connect(updater.get(), &SoftwareUpdater::didNotFindUpdate, [&reports] { ++reports; });
    updater->checkForUpdates();
    // A pending connection shows that the check is under way. Destroying the updater earlier would
    // test nothing, as there might be no waiting coroutine yet.
    ASSERT_TRUE(waitFor([&] { return silentFeed.hasPendingConnections(); }));
    updater.reset();
    // Delivers whatever was queued during destruction, so a late report would still be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0) << "a closed updater reports nothing";
}

struct VersionCase
{
    const char *local;
    const char *found;
    AppcastReader::VersionOrder order;
};

class VersionComparisonTest : public ::testing::TestWithParam<VersionCase>
{
};

// The local version is the first argument and the feed's the second; swapping them would turn the
// expected order around.
TEST_P(VersionComparisonTest, ComparesComponentByComponent)
{
    const VersionCase &c = GetParam();
    EXPECT_EQ(AppcastReader::compareVersions(QString::fromUtf8(c.local), QString::fromUtf8(c.found)), c.order)
        << c.local << " vs " << c.found;
}

using Order = AppcastReader::VersionOrder;
// Components compare as numbers, so 1.10 is newer than 1.9. The odd rows fit a rule where a
// component that is not a usable number counts as 0: "1.3-beta" acts like 1.0, "Unknown" like 0,
// "1..2" like 1.0.2, and the twenty-digit component, too large for an integer, makes 1.0, which is
// older than 1.1.
INSTANTIATE_TEST_SUITE_P(Versions, VersionComparisonTest,
                         ::testing::Values(VersionCase{"1.2", "1.2.0", Order::Same}, VersionCase{"1.9", "1.10", Order::NewerAvailable},
                                           VersionCase{"2.0", "1.9.9", Order::LocalIsNewer}, VersionCase{"1.2", "1.2.1", Order::NewerAvailable},
                                           VersionCase{"1.3", "1.3-beta", Order::LocalIsNewer},
                                           VersionCase{"Unknown", "0.0.1", Order::NewerAvailable}, VersionCase{"", "", Order::Same},
                                           VersionCase{"1..2", "1.0.2", Order::Same},
                                           VersionCase{"1.99999999999999999999", "1.1", Order::NewerAvailable}));

// Parsing keeps the feed order, so index 0 is the old item and newestItem has to choose by
// version. The dz:version attribute of 200 stays separate from the display version 1.3.
TEST(AppcastReaderTest, ParsesItemsAndPicksTheNewest)
{
    const AppcastReader::FeedResult result = AppcastReader::parse(appcast(QStringLiteral("https://updates.example/D-1.3.tar.gz"), QStringLiteral("1.3")));
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.items.size(), 2);
    EXPECT_EQ(result.items.at(0).displayVersion, QStringLiteral("0.9"));
    const std::optional<AppcastItem> newest = AppcastReader::newestItem(result.items);
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->displayVersion, QStringLiteral("1.3"));
    EXPECT_EQ(newest->version, QStringLiteral("200"));
    EXPECT_EQ(newest->releaseNotes, QStringLiteral("Faster search"));
    EXPECT_EQ(newest->downloadUrl, QUrl(QStringLiteral("https://updates.example/D-1.3.tar.gz")));
}

// The name comes from the last part of the decoded path: ..%2F..%2Fevil decodes to ../../evil and
// leaves evil. An empty path gets a fixed name, and a leading dot is dropped so the package is not
// a hidden file.
TEST(AppcastReaderTest, PackageFileNamesStayInsideTheDownloadsFolder)
{
    EXPECT_EQ(AppcastReader::packageFileName(QUrl(QStringLiteral("https://x.example/a/Dorizozo-1.3.tar.gz"))), QStringLiteral("Dorizozo-1.3.tar.gz"));
    EXPECT_EQ(AppcastReader::packageFileName(QUrl(QStringLiteral("https://x.example/a/..%2F..%2Fevil"))), QStringLiteral("evil"));
    EXPECT_EQ(AppcastReader::packageFileName(QUrl(QStringLiteral("https://x.example/"))), QStringLiteral("Dorizozo-update"));
    EXPECT_EQ(AppcastReader::packageFileName(QUrl(QStringLiteral("https://x.example/.bashrc"))), QStringLiteral("bashrc"));
}

} // namespace
