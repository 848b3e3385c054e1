/*
 * Updates or upserts the founder's row after turning away requests that name a column listed in
 * ProfileMerge::rowParts(). The public update and upsert run that check first and then hand over
 * to updateAny and upsertAny, which test the connection and send the query through m_tables. The
 * count goes straight to a backend procedure, without the column check. Refusals and lost
 * connections come back as errors in the result.
 */
#include "services/profile/ProfileRowWriter.h"

#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileCopy.h"

namespace {

const QString profileTable = QStringLiteral("onboarding_profiles");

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
    // Matched whatever the case, so that no spelling of a column slips past.
    const QStringList keys = columns.keys();
    // Answers with the part's own spelling, not the caller's, so the refusal names the real
    // columns.
    for (const ProfilePart &part : ProfileMerge::rowParts()) {
        if (keys.contains(part.column, Qt::CaseInsensitive))
            owned.append(part.column);
    }
    return owned;
}

ProfileRowWriter::ProfileRowWriter(QPointer<BackendClient> client)
    : m_tables(std::move(client))
{
}

ProfileRowWriter::ProfileRowWriter(BackendAccount account)
    : m_tables(std::move(account))
{
}

QCoro::Task<BackendResult<bool>> ProfileRowWriter::update(QUuid userId, QJsonObject columns) const
{
    // One owned column refuses the whole request; the other columns are not written either.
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
    if (!m_tables.isConnected())
        co_return ProfileTables::connectionEnded();
    BackendQuery query = m_tables.from(profileTable);
    // Asking for user_id back is what shows whether a row matched: one returned row answers true,
    // none answers false, and neither is an error.
    query.update(columns).eq(QStringLiteral("user_id"), UuidText::lower(userId)).returning(QStringLiteral("user_id"));
    const BackendResult<QueryResponse> answer = co_await query.execute();
    if (!answer)
        co_return answer.error();
    co_return !answer->rows().isEmpty();
}

QCoro::Task<BackendResult<QueryResponse>> ProfileRowWriter::upsertAny(QJsonObject row) const
{
    if (!m_tables.isConnected())
        co_return ProfileTables::connectionEnded();
    BackendQuery query = m_tables.from(profileTable);
    // user_id is the column that decides between setting an existing row and creating one.
    query.upsert(row, QStringLiteral("user_id")).select();
    co_return co_await query.execute();
}

QCoro::Task<BackendResult<QJsonValue>> ProfileRowWriter::countResearchedProfile(QJsonObject parameters) const
{
    co_return co_await m_tables.rpc(QStringLiteral("increment_daily_researched_count"), parameters);
}
