// Draws the shell's screens offscreen to PNG files so that a person can look at them: the
// sign-in screen in both modes, the new-password sheet, and the main window with its sidebar,
// signed in as a new user of a temporary embedded backend.
#include "app/ContentView.h"
#include "app/FlagBinding.h"
#include "app/LightAppearance.h"
#include "app/LoginView.h"
#include "app/LoginViewModel.h"
#include "app/MainWindow.h"
#include "app/NewPasswordView.h"
#include "app/NewPasswordViewModel.h"
#include "app/UpToDateBannerView.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/SystemLog.h"
#include "services/auth/AuthService.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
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

// Lets layouts, animations and deferred deletions settle before a picture is taken.
void settle(int milliseconds = 200)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool save(QWidget *widget, const QDir &folder, const QString &name)
{
    settle();
    const QString path = folder.filePath(name);
    if (!widget->grab().save(path, "PNG")) {
        std::cerr << "could not write " << path.toStdString() << std::endl;
        return false;
    }
    std::cout << path.toStdString() << std::endl;
    return true;
}

bool renderSignIn(MainWindow &window, const QDir &folder)
{
    auto *login = new LoginView;
    window.setRoot(login);
    settle();
    login->viewModel()->setIsRegistering(true);
    bool saved = save(&window, folder, QStringLiteral("sign-in-register.png"));
    login->viewModel()->setIsRegistering(false);
    return save(&window, folder, QStringLiteral("sign-in.png")) && saved;
}

bool renderNewPassword(const QDir &folder)
{
    NewPasswordView form;
    form.show();
    bool saved = save(&form, folder, QStringLiteral("new-password.png"));
    for (const char *field : {"newPasswordField", "confirmNewPasswordField"}) {
        auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(field));
        edit->setText(QStringLiteral("abc"));
        Q_EMIT edit->textEdited(edit->text());
    }
    form.findChild<QPushButton *>(QStringLiteral("setNewPasswordButton"))->click();
    return save(&form, folder, QStringLiteral("new-password-error.png")) && saved;
}

QCoro::Task<bool> registerUser()
{
    const auto result = co_await AuthService::shared().signUp(QStringLiteral("founder@example.com"), QStringLiteral("a long password"));
    co_return bool(result);
}

bool renderMainWindow(MainWindow &window, const QDir &folder)
{
    if (!QCoro::waitFor(registerUser())) {
        std::cerr << "could not register a user on the embedded backend" << std::endl;
        return false;
    }
    // The first-run onboarding sheet would cover the window; it has a picture of its own.
    AuthService::shared().setShowOnboarding(false);
    window.setRoot(new ContentView);
    bool saved = save(&window, folder, QStringLiteral("main-window.png"));

    FlagBinding upToDate;
    upToDate.setValue(true);
    auto *banner = new UpToDateBannerView(&upToDate, window.overlayHost());
    banner->show();
    settle(400);
    saved = save(&window, folder, QStringLiteral("main-window-banner.png")) && saved;
    delete banner;
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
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

    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens"));
    if (!QDir().mkpath(folder.absolutePath())) {
        std::cerr << "could not create " << folder.absolutePath().toStdString() << std::endl;
        return 2;
    }

    MainWindow window;
    window.resize(1440, 900);
    window.show();
    bool ok = renderSignIn(window, folder);
    ok = renderNewPassword(folder) && ok;
    ok = renderMainWindow(window, folder) && ok;
    return ok ? 0 : 1;
}
