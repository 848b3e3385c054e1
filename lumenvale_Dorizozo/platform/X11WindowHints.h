// What our floating panels ask of an X11 window manager that Qt has no call for: to show a
// window on every desktop, and whether a compositor draws translucent windows.
#pragma once

class QWidget;

class X11WindowHints
{
public:
    // True when the application runs on Qt's xcb platform.
    static bool isX11Platform();
    // Sets _NET_WM_DESKTOP to "all desktops" on the window; nothing outside X11.
    static void showOnAllDesktops(QWidget *window);
    // True when a compositing manager owns the screen; outside X11 translucency is assumed.
    static bool compositorRunning();
};
