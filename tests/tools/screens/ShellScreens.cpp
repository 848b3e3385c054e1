// The shell's screens: the sign-in screen in both modes and with an account's edits kept (and a
// kept file that could not be read), the new-password sheet, and the main window with its
// sidebar, signed in as a new user of the throw-away embedded backend.
#include "ScreenGallery.h"

#include "app/ContentView.h"
#include "app/FlagBinding.h"
#include "app/LoginView.h"
#include "app/LoginViewModel.h"
#include "app/MainWindow.h"
#include "app/NewPasswordView.h"
#include "app/NewPasswordViewModel.h"
#include "app/UpToDateBannerView.h"
#include "platform/AppSettings.h"
#include "services/auth/AuthService.h"

#include <QDir>
#include <QFile>

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPushButton>

#include <iostream>
#include <utility>

namespace {

bool renderSignIn(screens::Context &context)
{
    auto *login = new LoginView;
    context.window.setRoot(login);
    screens::settle();
    login->viewModel()->setIsRegistering(true);
    bool saved = screens::save(&context.window, context.folder, QStringLiteral("sign-in-register.png"));
    login->viewModel()->setIsRegistering(false);
    saved = screens::save(&context.window, context.folder, QStringLiteral("sign-in.png")) && saved;

    // An account's unsaved edits kept on this machine since its session expired: the screen names
    // the account; and a kept file that cannot be read, moved aside: the screen says where it is.
    const QString kept = AppSettings::shared().dataDirectory() + QStringLiteral("/kept-edits");
    QDir().mkpath(kept);
    const QString account = QStringLiteral("00000000-0000-4000-8000-000000000001");
    const QString file = kept + QLatin1Char('/') + account + QStringLiteral(".json");
    const QByteArray edits = QStringLiteral(R"({"format":1,"user_id":"%1","email":"founder@orbitfarms.example",)"
                                            R"("working":{"row":null,"steps":[]},"base":{"row":null,"steps":[]},)"
                                            R"("sequence_loaded":false,"stand_in_steps":[]})")
                                 .arg(account)
                                 .toUtf8();
    const QString damaged = kept + QStringLiteral("/00000000-0000-4000-8000-000000000002.json");
    for (const auto &[path, bytes] : {std::pair{file, edits}, std::pair{damaged, QByteArrayLiteral("{\"format\":1,\"work")}}) {
        QFile stored(path);
        if (!stored.open(QIODevice::WriteOnly) || stored.write(bytes) != bytes.size())
            return false;
    }
    auto *keeping = new LoginView;
    context.window.setRoot(keeping);
    keeping->viewModel()->setIsRegistering(false);
    screens::settle();
    saved = screens::save(&context.window, context.folder, QStringLiteral("sign-in-kept-edits.png")) && saved;
    QFile::remove(file);
    QFile::remove(damaged + QStringLiteral(".unreadable"));
    return saved;
}

bool renderNewPassword(screens::Context &context)
{
    NewPasswordView form;
    form.show();
    bool saved = screens::save(&form, context.folder, QStringLiteral("new-password.png"));
    for (const char *field : {"newPasswordField", "confirmNewPasswordField"}) {
        auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(field));
        edit->setText(QStringLiteral("abc"));
        Q_EMIT edit->textEdited(edit->text());
    }
    form.findChild<QPushButton *>(QStringLiteral("setNewPasswordButton"))->click();
    return screens::save(&form, context.folder, QStringLiteral("new-password-error.png")) && saved;
}

bool renderMainWindow(screens::Context &context)
{
    if (!screens::signUpFounder())
        return false;
    // The first-run onboarding sheet would cover the window; it has a picture of its own.
    AuthService::shared().setShowOnboarding(false);
    context.window.setRoot(new ContentView);
    bool saved = screens::save(&context.window, context.folder, QStringLiteral("main-window.png"));

    FlagBinding upToDate;
    upToDate.setValue(true);
    auto *banner = new UpToDateBannerView(&upToDate, context.window.overlayHost());
    banner->show();
    screens::settle(400);
    saved = screens::save(&context.window, context.folder, QStringLiteral("main-window-banner.png")) && saved;
    delete banner;
    return saved;
}

} // namespace

namespace screens {

namespace {

QCoro::Task<bool> registerUser()
{
    const auto result = co_await AuthService::shared().signUp(QStringLiteral("founder@example.com"), QStringLiteral("a long password"));
    co_return bool(result);
}

} // namespace

bool signUpFounder()
{
    if (QCoro::waitFor(registerUser()))
        return true;
    std::cerr << "could not register a user on the embedded backend" << std::endl;
    return false;
}

} // namespace screens

namespace {

const screens::Registration signIn(0, "sign-in", renderSignIn);
const screens::Registration newPassword(10, "new-password", renderNewPassword);
const screens::Registration mainWindow(20, "main-window", renderMainWindow);

} // namespace
