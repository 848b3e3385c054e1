// The HTTP front of the backend: accepts connections on 127.0.0.1 in batches, within a cap
// (when full, the connection longest at its present step makes room, whatever it waits for; one
// whose request a worker holds never does, and when all do, those whose clients have gone are
// closed, else the newcomer is answered 503), backs off when the process runs out of
// descriptors, and passes each complete request to the workers within a bound on the requests
// and bytes waiting; answers return to the connection that asked, and a request whose client
// goes before a worker takes it is dropped unserved.
#pragma once

#include "HttpLimits.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <QTimer>

#include <optional>

class BackendWorkers;
class HttpConnection;
class QTcpSocket;
struct BackendRequest;
struct BackendResponse;

class BackendHttpServer : public QTcpServer
{
public:
    BackendHttpServer(BackendWorkers &workers, const HttpLimits &limits, QObject *parent = nullptr);
    ~BackendHttpServer() override;

    const HttpLimits &limits() const { return m_limits; }
    std::optional<BackendResponse> refusalBeforeBody(const BackendRequest &head) const;
    // Hands the request to the workers (a sign-in after repeated failures waits here for its
    // turn first, holding no worker); false when the queue holds too many requests or bytes
    // (nothing was queued).
    bool serve(HttpConnection *connection, BackendRequest request);
    // The answer to a request beyond the queue's bound: 503 with Retry-After.
    static BackendResponse queueFullAnswer();
    void forget(HttpConnection *connection);
    qsizetype connectionCount() const { return m_connections.size(); }
    // Requests handed to the workers and not yet answered, and bytes of answers the
    // connections still have to send.
    qsizetype requestsInProgress() const { return m_inProgress.size(); }
    // Sign-ins held back after repeated failures, waiting for their turn without a worker.
    qsizetype heldSignIns() const { return m_held.size(); }
    qint64 unsentBytes() const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    // Whether a sign-in has still to take its turn with the throttle.
    enum class Turn { Due, Taken };

    void admitPending();
    void admit(QTcpSocket *socket);
    // Closes the connections whose requests wait or are served for clients that have gone.
    void dropGoneClients();
    bool makeRoom();
    HttpConnection *evictable() const;
    bool queueHasRoomFor(const BackendRequest &request) const;
    void submit(HttpConnection *connection, BackendRequest request, Turn turn);
    void holdBack(HttpConnection *connection, qint64 waitMs, BackendRequest request);
    void release(HttpConnection *connection, BackendRequest request);
    void answered(HttpConnection *connection, const BackendResponse &response);
    void onAcceptError(QAbstractSocket::SocketError error);

    BackendWorkers &m_workers;
    HttpLimits m_limits;
    QList<HttpConnection *> m_connections;
    // The workers' ticket of each connection's request not yet answered.
    QHash<HttpConnection *, quint64> m_inProgress;
    QSet<HttpConnection *> m_held;
    QTimer m_acceptBackoff;
    int m_nextBackoffMs;
};
