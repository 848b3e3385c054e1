#include "platform/X11WindowHints.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Display *x11WindowHintsDisplay()
{
    if (!X11WindowHints::isX11Platform())
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool X11WindowHints::isX11Platform()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void X11WindowHints::showOnAllDesktops(QWidget *window)
{
    Display *display = x11WindowHintsDisplay();
    if (!display || !window)
        return;
    const auto id = static_cast<Window>(window->winId());
    const unsigned long allDesktops = 0xFFFFFFFFul;
    const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
    XChangeProperty(display, id, desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&allDesktops), 1);
    // A mapped window moves only when the window manager is asked through the root window.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = id;
    message.xclient.message_type = desktop;
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(allDesktops);
    message.xclient.data.l[1] = 1; // sent by an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(display);
}

bool X11WindowHints::compositorRunning()
{
    Display *display = x11WindowHintsDisplay();
    if (!display)
        return true;
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.constData(), False)) != 0;
}
