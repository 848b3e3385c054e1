#include "PrivateDesktop.h"

#include "overlay/XvfbServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

#include <iostream>

namespace screens {

namespace {

const char *desktopChildVariable = "DORIZOZO_SCREENS_ON_DESKTOP";
const QString windowManager = QStringLiteral("openbox");

// Ends a process this run started, politely first.
void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(2000);
}

QProcessEnvironment desktopEnvironment(const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

} // namespace

bool onPrivateDesktop()
{
    return !qEnvironmentVariableIsEmpty(desktopChildVariable);
}

QList<QSize> desktopSizes()
{
    return {QSize(1600, 1000), QSize(1440, 900)};
}

QString desktopPictureName(const QString &name, const QSize &screen)
{
    if (screen == desktopSizes().constFirst())
        return name;
    const QString size = QStringLiteral("-%1x%2").arg(screen.width()).arg(screen.height());
    const qsizetype extension = name.lastIndexOf(QLatin1Char('.'));
    return extension < 0 ? name + size : name.left(extension) + size + name.mid(extension);
}

namespace {

int drawOnDesktop(const QString &managerProgram, const QSize &size, const QStringList &arguments)
{
    XvfbServer server(size);
    if (!server.isRunning()) {
        std::cerr << "screens: no private X server: " << server.failure().toStdString() << std::endl;
        return desktopUnavailable;
    }
    const QProcessEnvironment environment = desktopEnvironment(server.display());
    QProcess manager;
    manager.setProcessEnvironment(environment);
    manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager.setStandardOutputFile(QProcess::nullDevice());
    manager.start(managerProgram, {QStringLiteral("--sm-disable")});
    if (!manager.waitForStarted(5000)) {
        std::cerr << "screens: " << windowManager.toStdString() << " did not start: " << manager.errorString().toStdString() << std::endl;
        return desktopUnavailable;
    }
    QProcessEnvironment childEnvironment = environment;
    childEnvironment.insert(QString::fromLatin1(desktopChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    endProcess(manager);
    return code;
}

} // namespace

int runOnPrivateDesktop(const QStringList &arguments)
{
    const QString managerProgram = QStandardPaths::findExecutable(windowManager);
    if (managerProgram.isEmpty()) {
        std::cerr << "screens: " << windowManager.toStdString() << " is not installed (./dev deps installs it)" << std::endl;
        return desktopUnavailable;
    }
    for (const QSize &size : desktopSizes()) {
        if (const int code = drawOnDesktop(managerProgram, size, arguments); code != 0)
            return code;
    }
    return 0;
}

bool waitForWindowManager()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // A window manager that follows the ICCCM owns the WM_Sn selection of its screen.
    const QByteArray selection = "WM_S" + QByteArray::number(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.constData(), False);
    QElapsedTimer waited;
    waited.start();
    while (XGetSelectionOwner(display, atom) == 0) {
        if (waited.hasExpired(10000))
            return false;
        QThread::msleep(50);
    }
    return true;
}

}
