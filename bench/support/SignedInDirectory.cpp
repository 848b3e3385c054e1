/*
 * Starts a backend on a generated directory, signs one user up through a client of its own, and
 * lends that client to the contexts it hands out. The contexts hold a plain pointer to it, so they
 * must not outlive this object.
 */
#include "SignedInDirectory.h"

#include "BenchRows.h"
#include "GeneratedDirectory.h"
#include "TaskCompletion.h"
#include "models/UuidText.h"

#include <QDir>

namespace {

// Takes the id by value, so the coroutine's frame owns a copy and does not depend on the lambda
// that started it.
QCoro::Task<std::optional<QUuid>> signedInDirectoryUser(QUuid user)
{
    co_return user;
}

} // namespace

SignedInDirectory::SignedInDirectory(int investorCount, const QString &email)
{
    // Comes first because the client needs the address and key of a running server.
    GeneratedDirectory::serve(m_folder.path(), investorCount, m_backend);
    m_client = std::make_unique<BackendClient>(m_backend.url(), m_backend.anonKey());
    m_client->setSessionFilePath(QDir(m_folder.path()).filePath(QStringLiteral("session.json")));
    const auto signUp = TaskCompletion::resultOf(m_client->signUp(email, QStringLiteral("bench-password")));
    if (!signUp.ok())
        qFatal("sign-up failed");
    m_userId = *UuidText::parse(signUp.value().user.id);
}

// The file the server has open, for callers that want a second, direct connection.
QString SignedInDirectory::databasePath() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("backend.sqlite"));
}

SearchContext SignedInDirectory::searchContext() const
{
    SearchContext made;
    made.session.client = m_client.get();
    const QUuid user = m_userId;
    made.session.signedInUser = [user] { return signedInDirectoryUser(user); };
    made.currentUserId = [user] { return std::optional<QUuid>(user); };
    return made;
}

WorkflowContext SignedInDirectory::workflowContext() const
{
    WorkflowContext made;
    made.client = m_client.get();
    const QUuid user = m_userId;
    made.currentUserId = [user] { return std::optional<QUuid>(user); };
    return made;
}

QJsonArray SignedInDirectory::firstInvestors(int count, const QString &columns) const
{
    BackendQuery query = m_client->from(QStringLiteral("angel_investors"));
    // Ordered by id, so repeated calls on the same data return the same investors.
    query.select(columns).order(QStringLiteral("id")).limit(count);
    const BackendResult<QJsonArray> rows = TaskCompletion::resultOf(query.selectAll());
    if (!rows.ok())
        qFatal("could not list the investors");
    return rows.value();
}

void SignedInDirectory::insert(const QString &table, const QJsonArray &rows)
{
    BenchRows::insert(*m_client, table, rows);
}
