// The desktop that render_screens draws real windows on: a private Xvfb with a plain window
// manager and no compositor, as many Linux desktops and remote sessions are. The drawing itself
// runs in a child copy of render_screens on that display.
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace screens {

// The exit code of a run that could not set the desktop up (no Xvfb, no window manager).
constexpr int desktopUnavailable = 77;

// The screens drawn on, one desktop after the other: a 1600 by 1000 and a 1440 by 900 one.
QList<QSize> desktopSizes();
// The picture's file name on a desktop of this size: as given on the first, with the size added
// before the extension on the others ("desktop-deck-review-1440x900.png").
QString desktopPictureName(const QString &name, const QSize &screen);

// True in the child copy that draws on the private desktop.
bool onPrivateDesktop();

// Starts a server and the window manager for each desktop size in turn, runs render_screens with
// the arguments on them and returns the first failing exit code, else 0; desktopUnavailable when
// either could not start.
int runOnPrivateDesktop(const QStringList &arguments);

// Waits until a window manager has taken the screen; false when none did in time.
bool waitForWindowManager();

}
