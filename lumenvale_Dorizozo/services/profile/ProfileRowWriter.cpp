#include "services/profile/ProfileRowWriter.h"

#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"

namespace {

const QString profileTable = QStringLiteral("onboarding_profiles");

BackendError noClient()
{
    return BackendError::network(QStringLiteral("The connection to your account has ended."));
}

} // namespace

ProfileRowWriter::ProfileRowWriter(QPointer<BackendClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<BackendResult<bool>> ProfileRowWriter::update(QUuid userId, QJsonObject columns) const
{
    if (!m_client)
        co_return noClient();
    BackendQuery query(m_client, profileTable);
    query.update(columns).eq(QStringLiteral("user_id"), UuidText::lower(userId)).returning(QStringLiteral("user_id"));
    const BackendResult<QueryResponse> answer = co_await query.execute();
    if (!answer)
        co_return answer.error();
    co_return !answer->rows().isEmpty();
}

QCoro::Task<BackendResult<QueryResponse>> ProfileRowWriter::upsert(QJsonObject row) const
{
    if (!m_client)
        co_return noClient();
    BackendQuery query(m_client, profileTable);
    query.upsert(row, QStringLiteral("user_id")).select();
    co_return co_await query.execute();
}

QCoro::Task<BackendResult<QJsonValue>> ProfileRowWriter::countResearchedProfile(QJsonObject parameters) const
{
    if (!m_client)
        co_return noClient();
    co_return co_await m_client->rpc(QStringLiteral("increment_daily_researched_count"), parameters);
}
