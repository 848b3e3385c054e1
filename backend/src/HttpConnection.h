// One client connection of the backend's HTTP server: reads requests one at a time, has each
// judged by its head before the body is read, hands complete ones to the server and writes
// their answers. Closes itself when idle too long, when a request is too slow or too large,
// and after an answer to a request that asked for it (Connection: close, HTTP/1.0).
#pragma once

#include "HttpRequestReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class QTcpSocket;
class BackendHttpServer;

class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket *socket, BackendHttpServer &server);
    ~HttpConnection() override;

    // Waiting for a request with nothing of it received yet.
    bool isIdle() const;
    qint64 idleMsecs() const { return m_idleSince.elapsed(); }
    void close();
    void answer(const BackendResponse &response);

    // The bytes of a complete answer: status line, headers, Content-Length and the body.
    static QByteArray serialize(const BackendResponse &response, bool withBody, bool closing);

private:
    enum class Phase { Idle, Head, Body, Serving, Closing };

    void readIncoming();
    void advance();
    void admitHead();
    void dispatch();
    void refuse(int status, const QString &message);
    void write(const BackendResponse &response, bool closing);
    void enterPhase(Phase phase);
    void onDeadline();

    QTcpSocket *m_socket;
    BackendHttpServer &m_server;
    std::unique_ptr<HttpRequestReader> m_reader;
    QByteArray m_incoming;
    Phase m_phase = Phase::Idle;
    QTimer m_deadline;
    QElapsedTimer m_idleSince;
    bool m_keepAlive = true;
    bool m_headOnly = false;
};
