// The profile services' way to write the founder's row and outreach sequence: table requests and
// procedure calls carrying the permit without which the backend client refuses those writes. Only
// ProfileDocument and ProfileRowWriter can make one, and neither hands one out; a copy writes with
// the client or the account it was made for.
#pragma once

#include "platform/backend/BackendAccount.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendQuery.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

class BackendClient;

class ProfileTables
{
public:
    // A request on the table that may write it.
    BackendQuery from(const QString &table) const;
    // A procedure that writes the tables.
    QCoro::Task<BackendResult<QJsonValue>> rpc(QString name, QJsonObject params = {}) const;
    bool isConnected() const { return m_account.isValid() || m_client; }
    // The failure of a write made with neither a client nor an account left.
    static BackendError connectionEnded();

private:
    friend class ProfileDocument;
    friend class ProfileRowWriter;

    explicit ProfileTables(QPointer<BackendClient> client);
    // Writes go with that account's session, whoever is signed in meanwhile.
    explicit ProfileTables(BackendAccount account);

    QPointer<BackendClient> m_client;
    BackendAccount m_account;
};
