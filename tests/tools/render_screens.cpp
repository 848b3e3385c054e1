// Draws the app's screens offscreen to PNG files so that a person can look at them. Each screen
// family registers its pictures in screens/ (see ScreenGallery.h); this entry point isolates the
// run in a throw-away home with its own embedded backend and runs them all. With --desktop it
// draws the sheets and separate windows as real windows on a private desktop instead.
//   render_screens [--desktop] [folder]
#include "PrivateDesktop.h"
#include "ScreenGallery.h"

#include "app/LightAppearance.h"
#include "app/MainWindow.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <iostream>

namespace {

// Settings, data and the embedded backend live in a throw-away home, never the user's own.
void isolateHome(const QString &root)
{
    const QByteArray path = root.toUtf8();
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_CACHE_HOME", path + "/cache");
    qputenv("XDG_RUNTIME_DIR", path + "/runtime");
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString &key : AppSettings::knownKeys())
        qunsetenv(key.toUtf8().constData());
    qputenv("DORIZOZO_DATA_DIR", path + "/dorizozo-data");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const bool desktop = arguments.removeAll(QStringLiteral("--desktop")) > 0;
    if (desktop && !screens::onPrivateDesktop()) {
        QCoreApplication launcher(argc, argv);
        return screens::runOnPrivateDesktop(QCoreApplication::arguments().mid(1));
    }

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    isolateHome(home.path());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("lumenvale"));
    QApplication::setApplicationName(QStringLiteral("Dorizozo"));
    SystemLog::shared().setSyslogEnabled(false);
    AppSettings::shared().reload();
    DelayScale::setFactor(0.2);
    LightAppearance::apply();

    if (desktop && !screens::waitForWindowManager()) {
        std::cerr << "no window manager took the private desktop" << std::endl;
        return screens::desktopUnavailable;
    }
    const QDir folder(arguments.isEmpty() ? QStringLiteral("screens") : arguments.constFirst());
    if (!QDir().mkpath(folder.absolutePath())) {
        std::cerr << "could not create " << folder.absolutePath().toStdString() << std::endl;
        return 2;
    }

    MainWindow window;
    window.resize(1440, 900);
    window.show();
    screens::Context context{window, folder, desktop ? screens::Drawing::desktop : screens::Drawing::offscreen};
    return screens::renderAll(context) ? 0 : 1;
}
