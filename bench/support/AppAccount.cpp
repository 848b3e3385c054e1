#include "AppAccount.h"

#include "BenchRows.h"
#include "TaskCompletion.h"
#include "services/auth/AuthService.h"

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
