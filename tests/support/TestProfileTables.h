// Lays out the founder's row and outreach sequence as a test or a benchmark needs them, past the
// profile services' writers: the one holder of the tables' write permit outside services/profile/.
#pragma once

#include "platform/backend/BackendAccount.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/ProfileTablesPermit.h"

#include <memory>

struct TestProfileTables
{
    // A request on the table that may write it.
    static BackendQuery from(BackendClient *client, const QString &table) { return client->from(table).withPermit(ProfileTablesPermit()); }
    static BackendQuery from(BackendClient &client, const QString &table) { return from(&client, table); }
    static BackendQuery from(const std::unique_ptr<BackendClient> &client, const QString &table) { return from(client.get(), table); }
    static BackendQuery from(const BackendAccount &account, const QString &table) { return account.from(table).withPermit(ProfileTablesPermit()); }

    // A procedure that writes the tables.
    static QCoro::Task<BackendResult<QJsonValue>> rpc(BackendClient *client, const QString &name, const QJsonObject &params = {})
    {
        return client->rpc(name, params, ProfileTablesPermit());
    }
    static QCoro::Task<BackendResult<QJsonValue>> rpc(const BackendAccount &account, const QString &name, const QJsonObject &params = {})
    {
        return account.rpc(name, params, ProfileTablesPermit());
    }
};
