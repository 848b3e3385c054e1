// Every write of the founder's onboarding_profiles row goes through here: the columns the screens
// edit, which ProfileDocument saves and the forms that write their own hand over to it, and the
// app's own state kept in the row (the workflow's filters and flags, the counters, the deck's
// labels and analysis). A writer works with the backend client of the account it writes for, so a
// run that captured its account keeps writing for it.
#pragma once

#include "platform/backend/BackendAccount.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendQuery.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QUuid>

#include <QCoro/QCoroTask>

class BackendClient;

class ProfileRowWriter
{
public:
    explicit ProfileRowWriter(QPointer<BackendClient> client);
    // For the account a run holds: its writes go with that account's session, whoever is signed
    // in meanwhile.
    explicit ProfileRowWriter(BackendAccount account);

    // Sets these columns of the account's row; answers whether the account has a row to set.
    QCoro::Task<BackendResult<bool>> update(QUuid userId, QJsonObject columns) const;
    // Sets the columns the row names (its "user_id" among them), creating the row when the
    // account has none; answers the row as stored.
    QCoro::Task<BackendResult<QueryResponse>> upsert(QJsonObject row) const;
    // Counts one more researched profile for today on the caller's own row, in one statement of
    // the backend; answers the new count (null when the caller has no row).
    QCoro::Task<BackendResult<QJsonValue>> countResearchedProfile(QJsonObject parameters) const;

private:
    bool isConnected() const { return m_account.isValid() || m_client; }
    BackendQuery rowQuery() const;

    QPointer<BackendClient> m_client;
    BackendAccount m_account;
};
