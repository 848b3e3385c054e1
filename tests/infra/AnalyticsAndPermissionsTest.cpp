/*
 * Checks the analytics event file and the Linux permission checks through process-wide shared
 * objects, so what one test leaves behind is seen by the next. Events are read back from disk,
 * which tests the written format and not just the call. The permission tests change the DISPLAY
 * variable of the process and the downloads folder on disk, and put the folder in place before
 * relying on it. PermissionManager announces its results through the event loop, so its tests run
 * the loop before the spy is attached and again to receive the signal.
 */
#include "platform/AnalyticsClient.h"
#include "platform/AppSettings.h"
#include "platform/Permissions.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/PermissionManager.h"

#include "support/RunTask.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Reads the whole file again on each call, one JSON object per line, oldest first. A file that
// cannot be opened gives an empty list. The newline after the last event leaves an empty piece
// after the split, which is skipped.
QList<QJsonObject> eventsOnFile()
{
    QList<QJsonObject> events;
    QFile file(AnalyticsClient::shared().eventsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            events.append(QJsonDocument::fromJson(line).object());
    }
    return events;
}

TEST(AnalyticsServiceTest, ConfiguresOnceAndAppendsOneJsonLinePerEvent)
{
    AnalyticsService::shared().logScreenView(QStringLiteral("ExploreInvestors"), QStringLiteral("ExploreInvestorsView"));
    const QString path = AnalyticsClient::shared().eventsFilePath();
    EXPECT_TRUE(path.startsWith(AppSettings::shared().dataDirectory()));
    // The client already has its path from the service's first use, so this second call must leave
    // it unchanged.
    AnalyticsClient::shared().configure(QStringLiteral("/elsewhere/events.jsonl"));
    EXPECT_EQ(AnalyticsClient::shared().eventsFilePath(), path) << "configured once";

    AnalyticsService::shared().logEvent(QStringLiteral("match_started"), {{QStringLiteral("quota"), 1000}});
    const QList<QJsonObject> events = eventsOnFile();
    // The file may already hold events from earlier tests, so the two of this test are found from
    // the end: the screen view is second to last, match_started is last.
    ASSERT_GE(events.size(), 2);
    const QJsonObject view = events.at(events.size() - 2);
    EXPECT_EQ(view.value(QStringLiteral("event")).toString(), QStringLiteral("screen_view"));
    EXPECT_EQ(view.value(QStringLiteral("parameters")).toObject().value(QStringLiteral("screen_name")).toString(), QStringLiteral("ExploreInvestors"));
    EXPECT_EQ(view.value(QStringLiteral("parameters")).toObject().value(QStringLiteral("screen_class")).toString(), QStringLiteral("ExploreInvestorsView"));
    EXPECT_EQ(events.last().value(QStringLiteral("parameters")).toObject().value(QStringLiteral("quota")).toInt(), 1000);
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST(PermissionsTest, ReportsWhatLinuxHasAndNeverGrantsWhatItLacks)
{
    const QByteArray display = qgetenv("DISPLAY");
    // Without DISPLAY the first item must be Missing. The old value is kept above and put back at
    // the end for the tests that follow.
    qunsetenv("DISPLAY");
    QDir().mkpath(Permissions::downloadsFolder());
    const QList<Permissions::Item> items = Permissions::report();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).status, Permissions::Status::Missing) << "no X11 display in this session";
    EXPECT_EQ(items.at(1).status, Permissions::Status::Granted);
    EXPECT_EQ(items.at(2).status, Permissions::Status::NotNeeded);
    EXPECT_EQ(Permissions::statusText(items.at(2).status), QStringLiteral("not needed on Linux"));

    // The second item turns from Granted to Missing as soon as the folder is gone, so a report
    // must look at the disk each time and not reuse an earlier answer.
    QDir(Permissions::downloadsFolder()).removeRecursively();
    EXPECT_EQ(Permissions::report().at(1).status, Permissions::Status::Missing);
    QDir().mkpath(Permissions::downloadsFolder());
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

TEST(PermissionManagerTest, PublishesItsChecksOnTheNextTurn)
{
    QDir().mkpath(Permissions::downloadsFolder());
    PermissionManager &manager = PermissionManager::shared();
    // Delivers what earlier tests left queued, so the spy counts just the signal of the check
    // below.
    QCoreApplication::processEvents();
    QSignalSpy spy(&manager, &PermissionManager::fileAccessPermissionGrantedChanged);
    manager.checkFileAccessPermission();
    EXPECT_EQ(spy.count(), 0) << "published asynchronously";
    ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    EXPECT_TRUE(manager.fileAccessPermissionGranted());
}

TEST(PermissionManagerTest, CancellingTheDownloadsRequestChecksAgain)
{
    QDir().mkpath(Permissions::downloadsFolder());
    PermissionManager &manager = PermissionManager::shared();
    QCoreApplication::processEvents();
    QSignalSpy spy(&manager, &PermissionManager::fileAccessPermissionGrantedChanged);
    manager.requestDownloadsFolderAccess();
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
        dialog = QApplication::activeModalWidget() ? QApplication::activeModalWidget()->findChild<QFileDialog *>() : nullptr;
        // The dialog is also looked up by object name among the top-level windows, and a match
        // there replaces what the modal search found.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("downloadsFolderDialog"))
                dialog = qobject_cast<QFileDialog *>(widget);
        }
        return dialog != nullptr;
    }));
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(Permissions::downloadsFolder()).absolutePath());
    dialog->reject();
    // Cancelling still leads to one new check, and it grants access because the folder exists,
    // whatever was pressed in the dialog.
    ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    EXPECT_TRUE(manager.fileAccessPermissionGranted());
}

} // namespace
