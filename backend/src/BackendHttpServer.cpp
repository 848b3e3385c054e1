#include "BackendHttpServer.h"

#include "BackendWorkers.h"
#include "HttpConnection.h"

#include <QPointer>
#include <QTcpSocket>

namespace {

constexpr int FirstAcceptBackoffMs = 10;
constexpr int LongestAcceptBackoffMs = 1000;

} // namespace

BackendHttpServer::BackendHttpServer(BackendWorkers &workers, const HttpLimits &limits, QObject *parent)
    : QTcpServer(parent), m_workers(workers), m_limits(limits), m_nextBackoffMs(FirstAcceptBackoffMs)
{
    m_acceptBackoff.setSingleShot(true);
    connect(&m_acceptBackoff, &QTimer::timeout, this, &QTcpServer::resumeAccepting);
    connect(this, &QTcpServer::acceptError, this, &BackendHttpServer::onAcceptError);
}

BackendHttpServer::~BackendHttpServer()
{
    // Connections tell the server when they go, so they go while it is whole.
    const QList<HttpConnection *> open = m_connections;
    qDeleteAll(open);
}

std::optional<BackendResponse> BackendHttpServer::refusalBeforeBody(const BackendRequest &head) const
{
    return BackendService::refusalBeforeBody(head, m_workers.signer());
}

bool BackendHttpServer::serve(HttpConnection *connection, BackendRequest request)
{
    // Only this thread adds to the queue, so it cannot grow between the look and the submit.
    if (m_workers.queuedCount() >= m_limits.maxQueuedRequests)
        return false;
    if (const qint64 wait = m_workers.signInWait(request); wait > 0) {
        // The attempt waits its turn here, holding no worker; it goes with its connection.
        m_held.insert(connection);
        QTimer::singleShot(wait, connection, [this, connection, request = std::move(request)]() mutable {
            release(connection, std::move(request));
        });
        return true;
    }
    submit(connection, std::move(request));
    return true;
}

void BackendHttpServer::release(HttpConnection *connection, BackendRequest request)
{
    m_held.remove(connection);
    if (m_workers.queuedCount() >= m_limits.maxQueuedRequests) {
        connection->answer(queueFullAnswer());
        return;
    }
    submit(connection, std::move(request));
}

BackendResponse BackendHttpServer::queueFullAnswer()
{
    BackendResponse busy = storageError(503, QStringLiteral("Service Unavailable"),
                                        QStringLiteral("Too many requests are waiting; try again shortly"));
    busy.setHeader("Retry-After", "1");
    return busy;
}

void BackendHttpServer::submit(HttpConnection *connection, BackendRequest request)
{
    QPointer<HttpConnection> guard(connection);
    const quint64 ticket = m_workers.submit(std::move(request), [this, guard, connection](BackendResponse response) {
        // Runs on a worker thread; the connection is only looked at on this server's thread,
        // where it may have closed in the meantime.
        QMetaObject::invokeMethod(
            this, [this, guard, connection, response = std::move(response)] {
                if (guard)
                    answered(connection, response);
            },
            Qt::QueuedConnection);
    });
    m_inProgress.insert(connection, ticket);
}

void BackendHttpServer::answered(HttpConnection *connection, const BackendResponse &response)
{
    m_inProgress.remove(connection);
    connection->answer(response);
}

void BackendHttpServer::forget(HttpConnection *connection)
{
    m_connections.removeOne(connection);
    m_held.remove(connection);
    // Its client will read no answer: a request still waiting for a worker is dropped.
    if (const auto ticket = m_inProgress.constFind(connection); ticket != m_inProgress.cend()) {
        m_workers.withdraw(ticket.value());
        m_inProgress.erase(ticket);
    }
}

qint64 BackendHttpServer::unsentBytes() const
{
    qint64 total = 0;
    for (const HttpConnection *connection : m_connections)
        total += connection->unsentBytes();
    return total;
}

void BackendHttpServer::incomingConnection(qintptr descriptor)
{
    m_nextBackoffMs = FirstAcceptBackoffMs;
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (m_connections.size() >= m_limits.maxConnections && !makeRoom()) {
        socket->write(HttpConnection::serialize(
            storageError(503, QStringLiteral("Service Unavailable"), QStringLiteral("Too many open connections")), true, true));
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(m_limits.bodyTimeoutMs, socket, &QTcpSocket::abort);
        socket->disconnectFromHost();
        return;
    }
    m_connections.append(new HttpConnection(socket, *this));
}

bool BackendHttpServer::makeRoom()
{
    HttpConnection *leaving = evictable();
    if (!leaving)
        return false;
    forget(leaving);
    leaving->close();
    return true;
}

HttpConnection *BackendHttpServer::evictable() const
{
    HttpConnection *longestIdle = nullptr;
    HttpConnection *oldestHead = nullptr;
    for (HttpConnection *connection : m_connections) {
        if (connection->isIdle() && (!longestIdle || connection->idleMsecs() > longestIdle->idleMsecs()))
            longestIdle = connection;
        if (connection->isReadingHead() && (!oldestHead || connection->phaseMsecs() > oldestHead->phaseMsecs()))
            oldestHead = connection;
    }
    // A head that trickles in holds its place no longer than the newcomer would need it.
    return longestIdle ? longestIdle : oldestHead;
}

void BackendHttpServer::onAcceptError(QAbstractSocket::SocketError)
{
    // Out of descriptors (or another failure of accept): wait before trying again instead of
    // failing at once on every wake-up.
    pauseAccepting();
    if (!m_acceptBackoff.isActive()) {
        m_acceptBackoff.start(m_nextBackoffMs);
        m_nextBackoffMs = qMin(m_nextBackoffMs * 2, LongestAcceptBackoffMs);
    }
}
