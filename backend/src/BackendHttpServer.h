// The HTTP front of the backend: accepts connections on 127.0.0.1 within a cap (evicting the
// longest-idle one when full), backs off when the process runs out of descriptors, and passes
// each complete request to the workers; answers return to the connection that asked.
#pragma once

#include "HttpLimits.h"

#include <QList>
#include <QTcpServer>
#include <QTimer>

#include <optional>

class BackendWorkers;
class HttpConnection;
struct BackendRequest;
struct BackendResponse;

class BackendHttpServer : public QTcpServer
{
public:
    BackendHttpServer(BackendWorkers &workers, const HttpLimits &limits, QObject *parent = nullptr);
    ~BackendHttpServer() override;

    const HttpLimits &limits() const { return m_limits; }
    std::optional<BackendResponse> refusalBeforeBody(const BackendRequest &head) const;
    void serve(HttpConnection *connection, BackendRequest request);
    void forget(HttpConnection *connection);
    qsizetype connectionCount() const { return m_connections.size(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    bool makeRoom();
    void onAcceptError(QAbstractSocket::SocketError error);

    BackendWorkers &m_workers;
    HttpLimits m_limits;
    QList<HttpConnection *> m_connections;
    QTimer m_acceptBackoff;
    int m_nextBackoffMs;
};
