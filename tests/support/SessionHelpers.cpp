#include "support/SessionHelpers.h"

#include "EmbeddedBackend.h"
#include "models/OnboardingProfile.h"
#include "platform/AppSettings.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendQuery.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Sign-up hashes a password and opens a session: generous for a loaded machine.
constexpr std::chrono::seconds sessionHelpersTimeout(120);

} // namespace

QString SessionHelpers::uniqueEmail()
{
    return QStringLiteral("founder-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

bool SessionHelpers::signUpFresh(const QString &email)
{
    const auto result = runTask(AuthService::shared().signUp(email, QString::fromLatin1(password)), sessionHelpersTimeout);
    return result && bool(*result) && AuthService::shared().isAuthenticated();
}

bool SessionHelpers::signIn(const QString &email, const QString &passwordText)
{
    const auto result = runTask(AuthService::shared().signIn(email, passwordText), sessionHelpersTimeout);
    return result && bool(*result) && AuthService::shared().isAuthenticated();
}

bool SessionHelpers::writeOnboardedProfile()
{
    AuthService &auth = AuthService::shared();
    if (!auth.currentUser() || !auth.supabase())
        return false;
    OnboardingProfile profile = OnboardingProfile::emptyProfile();
    profile.userId = auth.currentUser()->id.toLower();
    profile.firstName = QStringLiteral("Ada");
    profile.onboardingCompleted = true;
    BackendQuery insertion = TestProfileTables::from(auth.supabase(), QStringLiteral("onboarding_profiles"));
    insertion.insert(profile.toJson());
    const auto inserted = runTask([](BackendQuery query) -> QCoro::Task<bool> { co_return (co_await query.execute()).ok(); }(insertion),
                                  sessionHelpersTimeout);
    if (!inserted.value_or(false))
        return false;
    return runVoidTask(auth.refreshProfile(), sessionHelpersTimeout) && auth.currentProfile().has_value();
}

bool SessionHelpers::endSessionOnServer()
{
    const std::optional<Session> session = AuthService::shared().supabase()->storedSession();
    if (!session)
        return false;
    QTemporaryDir folder;
    BackendClient elsewhere(AuthService::shared().supabase()->baseUrl(), AuthService::shared().supabaseAnonKey());
    elsewhere.setSessionFilePath(folder.filePath(QStringLiteral("session.json")));
    elsewhere.useSession(*session);
    const auto ended = runTask(elsewhere.signOut(), sessionHelpersTimeout);
    return ended && ended->ok();
}

void SessionHelpers::signOut()
{
    if (AuthService::shared().isAuthenticated())
        runTask(AuthService::shared().signOut(), sessionHelpersTimeout);
}

QString SessionHelpers::newestRecoveryLink()
{
    const QDir outbox(EmbeddedBackend::outboxFolder(AppSettings::shared().dataDirectory()));
    const QFileInfoList messages = outbox.entryInfoList({QStringLiteral("recovery-*.txt")}, QDir::Files, QDir::Time);
    if (messages.isEmpty())
        return {};
    QFile message(messages.first().filePath());
    if (!message.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("dorizozo://\\S+")).match(QString::fromUtf8(message.readAll()));
    return match.hasMatch() ? match.captured(0) : QString();
}
