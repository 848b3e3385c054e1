#include "BackendHttpServer.h"

#include "BackendWorkers.h"
#include "HttpConnection.h"

#include <QPointer>
#include <QTcpSocket>

namespace {

constexpr int FirstAcceptBackoffMs = 10;
constexpr int LongestAcceptBackoffMs = 1000;
constexpr int ListenBacklog = 1024;
// Connections accepted before the server turns to its other work.
constexpr int AcceptBatch = 16;

} // namespace

BackendHttpServer::BackendHttpServer(BackendWorkers &workers, const HttpLimits &limits, QObject *parent)
    : QTcpServer(parent), m_workers(workers), m_limits(limits), m_nextBackoffMs(FirstAcceptBackoffMs)
{
    m_acceptBackoff.setSingleShot(true);
    connect(&m_acceptBackoff, &QTimer::timeout, this, &QTcpServer::resumeAccepting);
    connect(this, &QTcpServer::acceptError, this, &BackendHttpServer::onAcceptError);
    // Connections that arrive while the server thread is busy wait in the system's queue; a full
    // queue would drop them, and their clients would try again only after a second or more.
    setListenBacklogSize(ListenBacklog);
    setMaxPendingConnections(AcceptBatch);
    connect(this, &QTcpServer::newConnection, this, &BackendHttpServer::admitPending, Qt::QueuedConnection);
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
    if (!queueHasRoomFor(request)) {
        dropGoneClients();
        if (!queueHasRoomFor(request))
            return false;
    }
    submit(connection, std::move(request), Turn::Due);
    return true;
}

bool BackendHttpServer::queueHasRoomFor(const BackendRequest &request) const
{
    // Only this thread adds to the queue, so it cannot grow between the look and the submit.
    const qint64 queuedBytes = m_workers.queuedBytes();
    return m_workers.queuedCount() < m_limits.maxQueuedRequests
        && (queuedBytes == 0 || queuedBytes + request.body.size() <= m_limits.maxQueuedBytes);
}

void BackendHttpServer::holdBack(HttpConnection *connection, qint64 waitMs, BackendRequest request)
{
    // The attempt waits its turn here, holding no worker; it goes with its connection.
    m_inProgress.remove(connection);
    m_held.insert(connection);
    QTimer::singleShot(waitMs, connection, [this, connection, request = std::move(request)]() mutable {
        release(connection, std::move(request));
    });
}

void BackendHttpServer::release(HttpConnection *connection, BackendRequest request)
{
    m_held.remove(connection);
    if (!queueHasRoomFor(request)) {
        connection->answer(queueFullAnswer());
        return;
    }
    submit(connection, std::move(request), Turn::Taken);
}

BackendResponse BackendHttpServer::queueFullAnswer()
{
    BackendResponse busy = storageError(503, QStringLiteral("Service Unavailable"),
                                        QStringLiteral("Too many requests are waiting; try again shortly"));
    busy.setHeader("Retry-After", "1");
    return busy;
}

void BackendHttpServer::submit(HttpConnection *connection, BackendRequest request, Turn turn)
{
    // The callbacks run on a worker thread; the connection is only looked at on this server's
    // thread, where it may have closed in the meantime.
    QPointer<HttpConnection> guard(connection);
    auto done = [this, guard, connection](BackendResponse response) {
        QMetaObject::invokeMethod(
            this, [this, guard, connection, response = std::move(response)] {
                if (guard)
                    answered(connection, response);
            },
            Qt::QueuedConnection);
    };
    if (turn == Turn::Taken) {
        m_inProgress.insert(connection, m_workers.submitInTurn(std::move(request), std::move(done)));
        return;
    }
    auto heldBack = [this, guard, connection](qint64 waitMs, BackendRequest held) {
        QMetaObject::invokeMethod(
            this, [this, guard, connection, waitMs, held = std::move(held)]() mutable {
                if (guard)
                    holdBack(connection, waitMs, std::move(held));
            },
            Qt::QueuedConnection);
    };
    m_inProgress.insert(connection, m_workers.submit(std::move(request), std::move(done), std::move(heldBack)));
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
    // Admitted once this batch of accepts ends, so that connections arriving without pause
    // never keep the server from reading the ones it has.
    addPendingConnection(socket);
}

void BackendHttpServer::admitPending()
{
    while (QTcpSocket *socket = nextPendingConnection())
        admit(socket);
}

void BackendHttpServer::admit(QTcpSocket *socket)
{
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

void BackendHttpServer::dropGoneClients()
{
    // A burst of clients that sent a request and went at once fills the queue before the server
    // has read that they went: their requests go first, unserved.
    const QList<HttpConnection *> waiting = m_inProgress.keys();
    for (HttpConnection *connection : waiting) {
        if (connection->clientHasGone()) {
            forget(connection);
            connection->close();
        }
    }
}

bool BackendHttpServer::makeRoom()
{
    HttpConnection *leaving = evictable();
    if (!leaving) {
        dropGoneClients();
        return m_connections.size() < m_limits.maxConnections;
    }
    forget(leaving);
    leaving->close();
    return true;
}

HttpConnection *BackendHttpServer::evictable() const
{
    // Whatever a connection waits for (the rest of a request, its client to read an answer, its
    // next request, a sign-in's turn), the one longest at its step gives way: however fast slow
    // clients trickle or come back, a newcomer, which sends its request at once, is the last
    // to leave. A request in a worker's hands is never dropped.
    HttpConnection *longest = nullptr;
    for (HttpConnection *connection : m_connections) {
        if (m_inProgress.contains(connection))
            continue;
        if (!longest || connection->nsecsAtStep() > longest->nsecsAtStep())
            longest = connection;
    }
    return longest;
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
