#include "services/profile/ProfileRowWriter.h"

#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileCopy.h"

namespace {

const QString profileTable = QStringLiteral("onboarding_profiles");

BackendError noClient()
{
    return BackendError::network(QStringLiteral("The connection to your account has ended."));
}

BackendError ownedByTheDocument(const QStringList &columns)
{
    const QString words = QStringLiteral("Not written: %1 belong to the profile document, which writes them.").arg(columns.join(QStringLiteral(", ")));
    printConsoleLine(QStringLiteral("❌ ") + words);
    return BackendError::badRequest(words);
}

} // namespace

QStringList ProfileRowWriter::documentColumns(const QJsonObject &columns)
{
    QStringList owned;
    for (const ProfilePart &part : ProfileMerge::rowParts()) {
        if (columns.contains(part.column))
            owned.append(part.column);
    }
    return owned;
}

ProfileRowWriter::ProfileRowWriter(QPointer<BackendClient> client)
    : m_client(std::move(client))
{
}

ProfileRowWriter::ProfileRowWriter(BackendAccount account)
    : m_account(std::move(account))
{
}

BackendQuery ProfileRowWriter::rowQuery() const
{
    return m_account.isValid() ? m_account.from(profileTable) : BackendQuery(m_client, profileTable);
}

QCoro::Task<BackendResult<bool>> ProfileRowWriter::update(QUuid userId, QJsonObject columns) const
{
    const QStringList owned = documentColumns(columns);
    if (!owned.isEmpty())
        co_return ownedByTheDocument(owned);
    BackendResult<bool> answer = co_await updateAny(userId, columns);
    co_return answer;
}

QCoro::Task<BackendResult<QueryResponse>> ProfileRowWriter::upsert(QJsonObject row) const
{
    const QStringList owned = documentColumns(row);
    if (!owned.isEmpty())
        co_return ownedByTheDocument(owned);
    BackendResult<QueryResponse> answer = co_await upsertAny(row);
    co_return answer;
}

QCoro::Task<BackendResult<bool>> ProfileRowWriter::updateAny(QUuid userId, QJsonObject columns) const
{
    if (!isConnected())
        co_return noClient();
    BackendQuery query = rowQuery();
    query.update(columns).eq(QStringLiteral("user_id"), UuidText::lower(userId)).returning(QStringLiteral("user_id"));
    const BackendResult<QueryResponse> answer = co_await query.execute();
    if (!answer)
        co_return answer.error();
    co_return !answer->rows().isEmpty();
}

QCoro::Task<BackendResult<QueryResponse>> ProfileRowWriter::upsertAny(QJsonObject row) const
{
    if (!isConnected())
        co_return noClient();
    BackendQuery query = rowQuery();
    query.upsert(row, QStringLiteral("user_id")).select();
    co_return co_await query.execute();
}

QCoro::Task<BackendResult<QJsonValue>> ProfileRowWriter::countResearchedProfile(QJsonObject parameters) const
{
    if (!isConnected())
        co_return noClient();
    if (m_account.isValid())
        co_return co_await m_account.rpc(QStringLiteral("increment_daily_researched_count"), parameters);
    co_return co_await m_client->rpc(QStringLiteral("increment_daily_researched_count"), parameters);
}
