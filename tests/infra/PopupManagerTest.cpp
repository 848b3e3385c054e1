/*
 * Exercises the shared popup manager, which maps popup ids to close callbacks and can close
 * everything at once. Some tests register callbacks by hand, others let the manager track a real
 * dialog as it is shown, hidden or destroyed. Because the manager is one object for the whole
 * process and stays in its closing state for a while after a run, the fixture waits for it to
 * become idle and empties it before each test.
 */
#include "services/infra/PopupManager.h"

#include "support/RunTask.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

class PopupManagerTest : public ::testing::Test
{
protected:
    // The factor of 0.01 shortens scaled delays so the wait for the closing state is brief. The
    // wait comes before the cleanup so that a run begun by an earlier test is over first.
    void SetUp() override
    {
        DelayScale::setFactor(0.01);
        waitForIdleManager();
        // keys() returns a separate list, so removing entries inside the loop does not disturb the
        // iteration.
        for (const QString &id : PopupManager::shared().registeredPopups().keys())
            PopupManager::shared().unregisterPopup(id);
    }
    void TearDown() override
    {
        waitForIdleManager();
        DelayScale::setFactor(1.0);
    }
    // ASSERT_TRUE returns from this helper alone, so TearDown still restores the delay factor when
    // the wait times out.
    static void waitForIdleManager()
    {
        ASSERT_TRUE(waitFor([] { return !PopupManager::shared().isClosingAllPopups(); }));
    }
};

TEST_F(PopupManagerTest, RegisteringAnIdTwiceKeepsOneEntry)
{
    PopupManager &manager = PopupManager::shared();
    int firstClosed = 0, secondClosed = 0;
    // The second registration under the same id replaces the first callback, which is why only
    // secondClosed goes up.
    manager.registerPopup(QStringLiteral("ContentView_Onboarding"), [&] { ++firstClosed; });
    manager.registerPopup(QStringLiteral("ContentView_Onboarding"), [&] { ++secondClosed; });
    EXPECT_EQ(manager.registeredPopups().size(), 1);
    manager.unregisterPopup(QStringLiteral("NotRegistered"));
    EXPECT_EQ(manager.registeredPopups().size(), 1);
    manager.closeAllPopups(QStringLiteral("test"));
    EXPECT_EQ(firstClosed, 0);
    EXPECT_EQ(secondClosed, 1);
}

TEST_F(PopupManagerTest, CloseAllClosesEveryPopupAndReportsTheCount)
{
    PopupManager &manager = PopupManager::shared();
    QObject receiver;
    QVariantMap received;
    NotificationCenter::shared().observe(PopupManager::AllPopupsClosed, &receiver, [&](const QVariantMap &info) { received = info; });
    QStringList closed;
    // The callback captures id by value because the loop variable is gone by the time the popups
    // are closed.
    for (const QString &id : {QStringLiteral("SidebarView_Profile"), QStringLiteral("ProfileView_SystemLogs")})
        manager.registerPopup(id, [&closed, id] { closed.append(id); });

    manager.closeAllPopups(QStringLiteral("App terminating"));
    EXPECT_EQ(closed.size(), 2);
    EXPECT_TRUE(manager.registeredPopups().isEmpty());
    EXPECT_EQ(received.value(QStringLiteral("count")).toInt(), 2);
    EXPECT_EQ(received.value(QStringLiteral("reason")).toString(), QStringLiteral("App terminating"));
    // The callbacks and the notification have finished when closeAllPopups returns, yet the
    // closing state lasts longer. The next steps rely on that window.
    EXPECT_TRUE(manager.isClosingAllPopups());

    // Registering during the closing state is accepted, but the nested run is skipped, so Late
    // stays registered. Once the manager is idle, the third run closes it and the list grows from
    // 2 to 3.
    manager.registerPopup(QStringLiteral("Late"), [&closed] { closed.append(QStringLiteral("Late")); });
    manager.closeAllPopups(QStringLiteral("again"));
    EXPECT_EQ(closed.size(), 2) << "a second run while closing is skipped";

    waitForIdleManager();
    manager.closeAllPopups(QStringLiteral("later"));
    EXPECT_EQ(closed.size(), 3);
}

TEST_F(PopupManagerTest, CloseAllWithNothingOpenStillReports)
{
    QObject receiver;
    // Starting at -1 tells a reported count of 0 apart from no notification at all.
    int count = -1;
    NotificationCenter::shared().observe(PopupManager::AllPopupsClosed, &receiver,
                                         [&](const QVariantMap &info) { count = info.value(QStringLiteral("count")).toInt(); });
    PopupManager::shared().closeAllPopups(QStringLiteral("empty"));
    EXPECT_EQ(count, 0);
}

TEST_F(PopupManagerTest, TrackedDialogRegistersWhileShown)
{
    PopupManager &manager = PopupManager::shared();
    QDialog dialog;
    manager.trackPopup(&dialog, QStringLiteral("ProfileView_Permissions"));
    EXPECT_FALSE(manager.registeredPopups().contains(QStringLiteral("ProfileView_Permissions")));
    dialog.show();
    EXPECT_TRUE(manager.registeredPopups().contains(QStringLiteral("ProfileView_Permissions")));
    dialog.hide();
    EXPECT_FALSE(manager.registeredPopups().contains(QStringLiteral("ProfileView_Permissions")));

    // Showing the dialog again must register it again, and closing through the manager must then
    // both hide it and drop its id.
    dialog.show();
    manager.closeAllPopups(QStringLiteral("App terminating"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(manager.registeredPopups().isEmpty());
}

TEST_F(PopupManagerTest, AlreadyVisibleWidgetRegistersAtOnceAndUnregistersWhenDestroyed)
{
    // The inner block destroys the dialog while it is still visible, so removal of the id has to
    // come from destruction and not from an explicit hide by the test.
    PopupManager &manager = PopupManager::shared();
    {
        QDialog dialog;
        dialog.show();
        manager.trackPopup(&dialog, QStringLiteral("ContentView_NewPassword"));
        EXPECT_TRUE(manager.registeredPopups().contains(QStringLiteral("ContentView_NewPassword")));
    }
    EXPECT_FALSE(manager.registeredPopups().contains(QStringLiteral("ContentView_NewPassword")));
}

} // namespace
