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

void BackendHttpServer::serve(HttpConnection *connection, BackendRequest request)
{
    QPointer<HttpConnection> guard(connection);
    m_workers.submit(std::move(request), [this, guard](BackendResponse response) {
        // Runs on a worker thread; the connection is only looked at on this server's thread,
        // where it may have closed in the meantime.
        QMetaObject::invokeMethod(
            this, [guard, response = std::move(response)] {
                if (guard)
                    guard->answer(response);
            },
            Qt::QueuedConnection);
    });
}

void BackendHttpServer::forget(HttpConnection *connection) { m_connections.removeOne(connection); }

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
    HttpConnection *longestIdle = nullptr;
    for (HttpConnection *connection : std::as_const(m_connections)) {
        if (connection->isIdle() && (!longestIdle || connection->idleMsecs() > longestIdle->idleMsecs()))
            longestIdle = connection;
    }
    if (!longestIdle)
        return false;
    forget(longestIdle);
    longestIdle->close();
    return true;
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
