#include "services/research/ShortlistedPeople.h"

#include "platform/BulkWorkPool.h"
#include "platform/WorkerResult.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/research/LinkedInProfileLink.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QSet<QString> keysOf(const QJsonArray &rows)
{
    QSet<QString> keys;
    keys.reserve(rows.size());
    for (const QJsonValue &row : rows)
        keys.insert(LinkedInProfileLink::keyOf(row.toObject().value(QStringLiteral("profile_url")).toString()));
    return keys;
}

} // namespace

QCoro::Task<BackendResult<QSet<QString>>> ShortlistedPeople::keys(Rows rows)
{
    AuthService &auth = AuthService::shared();
    const std::optional<BackendUser> user = auth.currentUser();
    if (!user || !auth.supabase())
        co_return BackendError::network(QStringLiteral("Sign in again to import the file."));
    BackendQuery query = auth.supabase()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("profile_url")).eq(QStringLiteral("user_id"), user->id.toLower()).eq(QStringLiteral("archived"), false);
    if (rows == Rows::StoredWithMessages)
        query.eq(QStringLiteral("reason"), researchDoneByUser);
    query.order(QStringLiteral("id"));
    BackendResult<QJsonArray> stored = co_await query.selectAll();
    if (!stored.ok())
        co_return stored.error();
    co_return co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &keysOf, std::move(stored).value()));
}
