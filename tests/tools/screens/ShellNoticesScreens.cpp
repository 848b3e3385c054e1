// The shell's notices: the sign-in screen when the built-in backend could not start, and the
// main window when the founder's profile could not be loaded (its row does not decode, or the
// backend does not answer), each with its "Retry".
#include "ScreenGallery.h"

#include "EmbeddedBackend.h"
#include "app/ContentView.h"
#include "app/LoginView.h"
#include "app/LoginViewModel.h"
#include "app/MainWindow.h"
#include "models/OnboardingProfile.h"
#include "platform/AppSettings.h"
#include "services/auth/AuthService.h"
#include "services/auth/EmbeddedBackendProblem.h"
#include "support/TestProfileTables.h"

#include <QCoro/QCoroTask>

#include <iostream>

namespace {

// Signing in over a damaged data file and, with its third field, signing up in a folder that
// may not be changed: the two longest of the causes' sentences, each naming the data folder.
bool renderSignInWithoutBackend(screens::Context &context)
{
    bool saved = true;
    const QString folder = AppSettings::shared().dataDirectory();
    for (const bool registering : {false, true}) {
        auto *login = new LoginView;
        context.window.setRoot(login);
        login->viewModel()->setIsRegistering(registering);
        const auto cause = registering ? EmbeddedBackendProblem::Cause::NoPermission : EmbeddedBackendProblem::Cause::DamagedFile;
        login->viewModel()->setBackendProblem(EmbeddedBackendProblem::textFor(cause, folder));
        const QString name = registering ? QStringLiteral("sign-up-backend-problem.png") : QStringLiteral("sign-in-backend-problem.png");
        saved = screens::save(&context.window, context.folder, name) && saved;
    }
    return saved;
}

QCoro::Task<bool> writeUndecodableProfileRow()
{
    AuthService &auth = AuthService::shared();
    OnboardingProfile profile = OnboardingProfile::emptyProfile();
    profile.userId = auth.currentUser()->id;
    profile.firstName = QStringLiteral("Ada");
    QJsonObject row = profile.toJson();
    row.insert(QStringLiteral("competition"), QJsonValue::Null);
    const BackendQuery insert = TestProfileTables::from(auth.supabase(), QStringLiteral("onboarding_profiles")).insert(row);
    const auto inserted = co_await insert.execute();
    co_return bool(inserted);
}

QCoro::Task<bool> removeProfileRow()
{
    AuthService &auth = AuthService::shared();
    BackendQuery remove = TestProfileTables::from(auth.supabase(), QStringLiteral("onboarding_profiles")).deleteRows();
    remove.eq(QStringLiteral("user_id"), auth.currentUser()->id);
    const auto removed = co_await remove.execute();
    co_return bool(removed);
}

bool renderProfileNotice(screens::Context &context, const QString &name)
{
    screens::awaited(AuthService::shared().checkOnboardingStatus());
    context.window.setRoot(new ContentView);
    return screens::save(&context.window, context.folder, name);
}

// Leaves the account as the later groups expect it: signed in, no row, no onboarding sheet.
void restoreAccount()
{
    screens::awaited(AuthService::shared().checkOnboardingStatus());
    AuthService::shared().setShowOnboarding(false);
}

bool renderProfileNotices(screens::Context &context)
{
    if (!AuthService::shared().currentUser() || !screens::awaited(writeUndecodableProfileRow())) {
        std::cerr << "could not write the founder's profile row" << std::endl;
        return false;
    }
    bool saved = renderProfileNotice(context, QStringLiteral("main-window-profile-undecodable.png"));
    saved = screens::awaited(removeProfileRow()) && saved;

    EmbeddedBackend *backend = AuthService::shared().embeddedBackend();
    const quint16 port = backend->port();
    backend->stop();
    saved = renderProfileNotice(context, QStringLiteral("main-window-profile-unreachable.png")) && saved;
    saved = backend->start(AppSettings::shared().dataDirectory(), port) && saved;
    restoreAccount();
    return saved;
}

const screens::Registration signInWithoutBackend(30, "sign-in-backend-problem", renderSignInWithoutBackend);
const screens::Registration profileNotices(40, "profile-notices", renderProfileNotices);

} // namespace
