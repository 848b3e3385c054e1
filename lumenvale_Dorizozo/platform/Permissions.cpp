/*
 * Checks what the desktop session allows and turns the answers into a list for display.
 * x11SessionProblem() gives the first obstacle it meets, with an empty string meaning none, and
 * report() combines that with the Downloads folder check into items with a status and a readable
 * detail. Nothing is cached here: each call looks at the environment, the display and the folder
 * afresh.
 */
#include "platform/Permissions.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <X11/Xlib.h>
// Xlib defines these as macros; they would rename our own names below.
#undef Status
#undef None

bool Permissions::x11DisplayReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Opening was only the test; the connection is not kept.
    XCloseDisplay(display);
    return true;
}

QString Permissions::x11SessionProblem()
{
    // XWayland offers a DISPLAY too, but it sees only X11 clients' windows and keys.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        return QStringLiteral("this is a Wayland session");
    // qGuiApp is null until the application object exists; the platform test is skipped then, and
    // the display test below still decides.
    if (qGuiApp && QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("the window system platform is \"%1\", not X11").arg(QGuiApplication::platformName());
    if (!x11DisplayReachable())
        return QStringLiteral("no X11 display can be opened");
    return {};
}

QString Permissions::downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

bool Permissions::downloadsFolderWritable()
{
    const QString folder = downloadsFolder();
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    // Both are needed: a file named like the folder can be writable too.
    return info.isDir() && info.isWritable();
}

QList<Permissions::Item> Permissions::report()
{
    // Asked once, because each call may open a display connection.
    const QString x11Problem = x11SessionProblem();
    const bool display = x11Problem.isEmpty();
    const bool downloads = downloadsFolderWritable();
    const QString folder = downloadsFolder();
    return {
        // Why the session is not an X11 one is logged when the hot keys are set up; the founder
        // reads what it means.
        {QStringLiteral("Screen capture and hot keys"), display ? Status::Granted : Status::Missing,
         display ? QStringLiteral("Available in this desktop session")
                 : QStringLiteral("Not available in this kind of desktop session. To use the assistant's screen capture and hot "
                                  "keys, sign in to your computer with the session named \"Xorg\" or \"X11\" on its sign-in screen")},
        {QStringLiteral("Downloads folder"), downloads ? Status::Granted : Status::Missing,
         downloads ? folder
                   : (folder.isEmpty() ? QStringLiteral("Your computer names no Downloads folder, so updates cannot be downloaded")
                                       : QStringLiteral("%1 is missing or cannot be written to, so updates cannot be downloaded").arg(folder))},
        {QStringLiteral("Accessibility"), Status::NotNeeded, statusText(Status::NotNeeded)},
    };
}

QString Permissions::statusText(Status status)
{
    switch (status) {
    case Status::Granted: return QStringLiteral("granted");
    case Status::Missing: return QStringLiteral("not available");
    case Status::NotNeeded: return QStringLiteral("not needed on Linux");
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets compilers
    // warn about an enumerator not handled above.
    return {};
}
