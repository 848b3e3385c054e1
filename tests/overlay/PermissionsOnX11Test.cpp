// The permission list and the assistant's check give one answer for screen capture and hot
// keys: a reachable X display is no grant when the session cannot use it (a Wayland session's
// XWayland display, a platform other than X11).
#include "overlay/XvfbServer.h"
#include "support/RunTask.h"

#include "platform/Permissions.h"
#include "services/infra/PermissionManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(PermissionsOnX11, TheListAndTheCheckAgreeWhenADisplayIsReachableButNotUsable)
{
    XvfbServer server;
    if (!server.isRunning())
        GTEST_SKIP() << "no private X server: " << server.failure().toStdString();
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    struct Case
    {
        const char *name;
        QByteArray waylandDisplay;
    };
    const Case cases[] = {{"XWayland display of a Wayland session", "wayland-0"}, {"X display beside the offscreen platform", {}}};
    PermissionManager &manager = PermissionManager::shared();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("DISPLAY", server.display().toLocal8Bit());
        if (c.waylandDisplay.isEmpty())
            qunsetenv("WAYLAND_DISPLAY");
        else
            qputenv("WAYLAND_DISPLAY", c.waylandDisplay);
        ASSERT_TRUE(waitFor([] { return Permissions::x11DisplayReachable(); })) << server.display().toStdString();
        QSignalSpy published(&manager, &PermissionManager::accessibilityPermissionGrantedChanged);
        manager.checkAccessibilityPermission();
        ASSERT_TRUE(waitFor([&] { return !published.isEmpty(); }));
        const Permissions::Item capture = Permissions::report().constFirst();
        EXPECT_EQ(capture.status, Permissions::Status::Missing);
        EXPECT_TRUE(capture.detail.startsWith(QStringLiteral("Not available"))) << capture.detail.toStdString();
        EXPECT_FALSE(manager.accessibilityPermissionGranted()) << "no check mark beside \"Not available\"";
    }
    qputenv("DISPLAY", display);
    if (wayland.isEmpty())
        qunsetenv("WAYLAND_DISPLAY");
    else
        qputenv("WAYLAND_DISPLAY", wayland);
}

} // namespace
