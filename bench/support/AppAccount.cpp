/*
 * Works through the one shared AuthService session, so a sign-up has to come before any insert,
 * whose rows go out through that session's client.
 */
#include "AppAccount.h"

#include "BenchRows.h"
#include "TaskCompletion.h"
#include "services/auth/AuthService.h"
#include "services/research/ResearchQueueStore.h"

QString AppAccount::signUp(const QString &email)
{
    AuthService &auth = AuthService::shared();
    if (!TaskCompletion::resultOf(auth.signUp(email, QStringLiteral("bench-password"))).ok() || !auth.currentUser())
        qFatal("sign-up failed");
    return auth.currentUser()->id;
}

void AppAccount::insert(const QString &table, const QJsonArray &rows)
{
    BenchRows::insert(*AuthService::shared().supabase(), table, rows);
}

void AppAccount::signUpOnboarded(const QString &email, OnboardingProfile profile)
{
    // The row must be stored before the status check below, which is to find a finished
    // onboarding.
    profile.userId = signUp(email).toLower();
    profile.onboardingCompleted = true;
    insert(QStringLiteral("onboarding_profiles"), QJsonArray{profile.toJson()});
    // As a sign-in finds the account: its profile loaded, the onboarding complete and not shown.
    TaskCompletion::finish(AuthService::shared().checkOnboardingStatus());
    // Comes last, when the new account is the current user.
    ResearchQueueStore::shared().reloadForCurrentUser();
}
