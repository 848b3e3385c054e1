// What Linux lets the application do that the assistant and the downloads depend on: an X11
// display for screen capture and global hot keys, and a writable Downloads folder.
#pragma once

#include <QList>
#include <QString>

class Permissions
{
public:
    enum class Status { Granted, Missing, NotNeeded };

    struct Item
    {
        QString name;
        Status status = Status::Missing;
        QString detail;
    };

    // True when an X11 display can be opened (capture and XGrabKey need one).
    static bool x11DisplayReachable();
    // Why global hot keys and screen capture cannot work in this session (a Wayland session,
    // a Qt platform other than xcb, no display), or empty when they can.
    static QString x11SessionProblem();
    // Whether screen capture and global hot keys work here: the one answer the settings'
    // permission list and the assistant's checks share.
    static bool screenCaptureAvailable() { return x11SessionProblem().isEmpty(); }
    // The user's Downloads folder, empty when the system names none.
    static QString downloadsFolder();
    static bool downloadsFolderWritable();

    // One item per permission the other platform asks for, in the order the settings show them.
    static QList<Item> report();
    static QString statusText(Status status);
};
