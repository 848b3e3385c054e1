/*
 * Sends table queries and procedure calls with the permit attached, through the account when it is
 * valid and otherwise through the client. With neither left, a procedure call yields the
 * connection error.
 */
#include "services/profile/ProfileTables.h"

#include "platform/backend/BackendClient.h"
#include "platform/backend/ProfileTablesPermit.h"

namespace {

// rpc is not a coroutine itself but passes on a task, so the failure needs one of its own.
QCoro::Task<BackendResult<QJsonValue>> noConnection()
{
    co_return ProfileTables::connectionEnded();
}

} // namespace

BackendError ProfileTables::connectionEnded()
{
    return BackendError::network(QStringLiteral("The connection to your account has ended."));
}

ProfileTables::ProfileTables(QPointer<BackendClient> client)
    : m_client(std::move(client))
{
}

ProfileTables::ProfileTables(BackendAccount account)
    : m_account(std::move(account))
{
}

BackendQuery ProfileTables::from(const QString &table) const
{
    BackendQuery query = m_account.isValid() ? m_account.from(table) : BackendQuery(m_client, table);
    query.withPermit(ProfileTablesPermit());
    return query;
}

QCoro::Task<BackendResult<QJsonValue>> ProfileTables::rpc(QString name, QJsonObject params) const
{
    if (m_account.isValid())
        return m_account.rpc(std::move(name), std::move(params), ProfileTablesPermit());
    // The client may have been destroyed since, which leaves this pointer null.
    if (m_client)
        return m_client->rpc(std::move(name), std::move(params), ProfileTablesPermit());
    return noConnection();
}
