// One account's way to the backend, as a run holds it from its start to its end: the account's
// user and the session it was signed in with. While that user is the client's, requests go with
// the client's session (renewed as the client renews it); once the account has signed out or
// another has signed in, they go with the last tokens of the account's own session, never with
// another account's. A sign-out keeps a held session open on the server until its last holder
// lets go, so that what a run still does for its account is done for that account.
#pragma once

#include "platform/backend/BackendError.h"
#include "platform/backend/BackendQuery.h"
#include "platform/backend/BackendSession.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class BackendClient;
class ProfileTablesPermit;

// The session the holders of one account share. Its client renews it while it is the client's
// own, and ends it on the server when the last holder lets go after a sign-out.
struct HeldSession
{
    QPointer<BackendClient> client;
    Session session;
    bool endWhenReleased = false;

    ~HeldSession();
};

class BackendAccount
{
public:
    // No account: every request fails as signed out.
    BackendAccount() = default;

    bool isValid() const { return m_held != nullptr; }
    // The account's user id as the server sends it (lower case); empty without an account.
    QString userId() const;

    BackendQuery from(const QString &table) const;
    QCoro::Task<BackendResult<QJsonValue>> rpc(QString name, QJsonObject params = {}) const;
    // A procedure that writes the tables only the profile services write; refused without the permit.
    QCoro::Task<BackendResult<QJsonValue>> rpc(QString name, QJsonObject params, const ProfileTablesPermit &permit) const;

private:
    friend class BackendClient;
    explicit BackendAccount(std::shared_ptr<HeldSession> held);
    QCoro::Task<BackendResult<QJsonValue>> callProcedure(QString name, QJsonObject params, bool permitted) const;

    std::shared_ptr<HeldSession> m_held;
};
