// The shell's screens: the sign-in screen in both modes, asking for a recovery link, with an
// account's edits kept (and a kept file that could not be read) and after the server ended the
// session; the new-password sheet, and the main window with its sidebar, signed in as a new user
// of the throw-away embedded backend.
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
#include "services/session/UnsavedWork.h"
#include "support/SessionHelpers.h"

#include <QDir>
#include <QFile>

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPushButton>

#include <iostream>
#include <utility>

namespace {

// "Forgot password?" pressed with no address typed, then with one: the refusal, and where the link
// arrives (the throw-away backend's outbox folder).
bool saveRecoveryRequests(screens::Context &context, LoginView *login)
{
    auto *email = login->findChild<QLineEdit *>(QStringLiteral("emailField"));
    auto *forgot = login->findChild<QPushButton *>(QStringLiteral("forgotPasswordButton"));
    auto *notice = login->findChild<QWidget *>(QStringLiteral("passwordRecoveryNotice"));
    if (!email || !forgot || !notice)
        return false;
    // The notice's room comes up through the card's layouts, one posted request a level; on a busy
    // machine that takes longer than a settle.
    const auto shownWhole = [notice, forgot] {
        return notice->isVisible() && forgot->isEnabled() && notice->parentWidget()->rect().contains(notice->geometry());
    };
    forgot->click();
    bool saved = screens::waitUntil(shownWhole) && screens::save(&context.window, context.folder, QStringLiteral("sign-in-recovery-no-address.png"));
    email->setText(QStringLiteral("ada.founder@example.com"));
    Q_EMIT email->textEdited(email->text());
    forgot->click();
    saved = screens::waitUntil(shownWhole) && screens::save(&context.window, context.folder, QStringLiteral("sign-in-recovery-sent.png")) && saved;
    return saved;
}

bool renderSignIn(screens::Context &context)
{
    auto *login = new LoginView;
    context.window.setRoot(login);
    screens::settle();
    login->viewModel()->setIsRegistering(true);
    bool saved = screens::save(&context.window, context.folder, QStringLiteral("sign-in-register.png"));
    login->viewModel()->setIsRegistering(false);
    saved = screens::save(&context.window, context.folder, QStringLiteral("sign-in.png")) && saved;
    saved = saveRecoveryRequests(context, login) && saved;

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
    if (screens::awaited(registerUser()))
        return true;
    std::cerr << "could not register a user on the embedded backend" << std::endl;
    return false;
}

} // namespace screens

namespace {

// The server ended the session (a sign-out on another device) while the founder had typing held:
// the next request brings the sign-in screen, which says what happened and that the typing is kept.
bool renderSessionEndedByServer(screens::Context &context)
{
    if (!AuthService::shared().isAuthenticated()) {
        std::cerr << "the session-ended picture needs the founder signed in" << std::endl;
        return false;
    }
    UnsavedWork::shared().hold({QStringLiteral("screens/note"), QStringLiteral("your note"), false}, QStringLiteral("A note not saved yet"));
    if (!SessionHelpers::endSessionOnServer()) {
        std::cerr << "could not end the session on the embedded backend" << std::endl;
        return false;
    }
    screens::awaited(AuthService::shared().refreshProfile());
    if (!screens::waitUntil([] { return AuthService::shared().sessionEndedByServer(); })) {
        std::cerr << "the refused request did not end the session" << std::endl;
        return false;
    }
    auto *login = new LoginView;
    context.window.setRoot(login);
    screens::settle();
    return screens::save(&context.window, context.folder, QStringLiteral("sign-in-session-ended.png"));
}

const screens::Registration signIn(0, "sign-in", renderSignIn);
const screens::Registration newPassword(10, "new-password", renderNewPassword);
const screens::Registration mainWindow(20, "main-window", renderMainWindow);
// Last of all: it leaves nobody signed in.
const screens::Registration sessionEnded(1000, "sign-in-session-ended", renderSessionEndedByServer);

} // namespace
