#include "platform/backend/BackendAccount.h"

#include "platform/backend/BackendClient.h"

namespace {

QCoro::Task<BackendResult<QJsonValue>> signedOut()
{
    co_return BackendError{BackendError::Kind::Unauthorized, 0, QStringLiteral("No one is signed in."), {}, {}};
}

} // namespace

HeldSession::~HeldSession()
{
    if (endWhenReleased && client)
        client->endReleasedSession(session);
}

BackendAccount::BackendAccount(std::shared_ptr<HeldSession> held)
    : m_held(std::move(held))
{
}

QString BackendAccount::userId() const
{
    return m_held ? m_held->session.user.id : QString();
}

BackendQuery BackendAccount::from(const QString &table) const
{
    TableRequest request;
    request.table = table;
    request.account = m_held;
    return BackendQuery(m_held ? m_held->client : QPointer<BackendClient>(), std::move(request));
}

QCoro::Task<BackendResult<QJsonValue>> BackendAccount::rpc(QString name, QJsonObject params) const
{
    return callProcedure(std::move(name), std::move(params), false);
}

QCoro::Task<BackendResult<QJsonValue>> BackendAccount::rpc(QString name, QJsonObject params, const ProfileTablesPermit &) const
{
    return callProcedure(std::move(name), std::move(params), true);
}

QCoro::Task<BackendResult<QJsonValue>> BackendAccount::callProcedure(QString name, QJsonObject params, bool permitted) const
{
    if (!m_held || !m_held->client)
        return signedOut();
    return m_held->client->callProcedure(std::move(name), std::move(params), m_held, permitted);
}
