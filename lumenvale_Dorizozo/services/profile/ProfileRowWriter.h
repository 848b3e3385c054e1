// Writes the app's own state kept in the founder's onboarding_profiles row (the workflow's filters
// and flags, the counters, the deck's labels and analysis). The columns the founder's screens edit
// (the profile's text, the message templates, the settings) belong to ProfileDocument, which
// alone writes them: a write naming one is refused here, so that no form writes around the
// document's copy. A writer works with the backend client of the account it writes for, so a run
// that captured its account keeps writing for it.
#pragma once

#include "platform/backend/BackendAccount.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendQuery.h"
#include "services/profile/ProfileTables.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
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
    // Refused, writing nothing, when a column is one the profile document owns.
    QCoro::Task<BackendResult<bool>> update(QUuid userId, QJsonObject columns) const;
    // Sets the columns the row names (its "user_id" among them), creating the row when the
    // account has none; answers the row as stored. Refused like update().
    QCoro::Task<BackendResult<QueryResponse>> upsert(QJsonObject row) const;
    // Counts one more researched profile for today on the caller's own row, in one statement of
    // the backend; answers the new count (null when the caller has no row).
    QCoro::Task<BackendResult<QJsonValue>> countResearchedProfile(QJsonObject parameters) const;

    // The columns of these that the profile document owns.
    static QStringList documentColumns(const QJsonObject &columns);

private:
    friend class ProfileDocument;
    // The writes without the refusal, for the document's own columns.
    QCoro::Task<BackendResult<bool>> updateAny(QUuid userId, QJsonObject columns) const;
    QCoro::Task<BackendResult<QueryResponse>> upsertAny(QJsonObject row) const;

    ProfileTables m_tables;
};
