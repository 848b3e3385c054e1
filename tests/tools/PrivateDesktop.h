// The desktop that render_screens draws real windows on: a private Xvfb with a plain window
// manager and no compositor, as many Linux desktops and remote sessions are. The drawing itself
// runs in a child copy of render_screens on that display.
#pragma once

#include <QStringList>

namespace screens {

// The exit code of a run that could not set the desktop up (no Xvfb, no window manager).
constexpr int desktopUnavailable = 77;

// True in the child copy that draws on the private desktop.
bool onPrivateDesktop();

// Starts the server and the window manager, runs render_screens with the arguments on them and
// returns its exit code; desktopUnavailable when either could not start.
int runOnPrivateDesktop(const QStringList &arguments);

// Waits until a window manager has taken the screen; false when none did in time.
bool waitForWindowManager();

}
