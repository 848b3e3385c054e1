#include "platform/Permissions.h"

#include <QFileInfo>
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
    XCloseDisplay(display);
    return true;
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
    return info.isDir() && info.isWritable();
}

QList<Permissions::Item> Permissions::report()
{
    const bool display = x11DisplayReachable();
    const bool downloads = downloadsFolderWritable();
    const QString folder = downloadsFolder();
    return {
        {QStringLiteral("Screen capture and hot keys"), display ? Status::Granted : Status::Missing,
         display ? QStringLiteral("X11 display reachable")
                 : QStringLiteral("No X11 display: screen capture and global hot keys need an X11 session")},
        {QStringLiteral("Downloads folder"), downloads ? Status::Granted : Status::Missing,
         downloads ? folder
                   : (folder.isEmpty() ? QStringLiteral("The system names no Downloads folder")
                                       : QStringLiteral("%1 is missing or not writable").arg(folder))},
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
    return {};
}
