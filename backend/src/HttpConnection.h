// One client connection of the backend's HTTP server: reads requests one at a time, has each
// judged by its head before the body is read, hands complete ones to the server and writes
// their answers. The next request is read only once the last answer has left, so a client
// that sends without reading holds one request and one answer at most. Closes itself when
// idle too long, when a request is too slow or too large, when its client stops reading an
// answer, and after an answer to a request that asked for it (Connection: close, HTTP/1.0).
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

    // How long the connection has been at its present step: receiving a request (since its first
    // byte, or since the connection was accepted), having it served, sending its answer, or
    // waiting for the next request.
    qint64 nsecsAtStep() const { return m_stepSince.nsecsElapsed(); }
    // Bytes of answers written but not yet taken by the system.
    qint64 unsentBytes() const;
    // Whether the client has closed its end, though the server may not have noticed yet.
    bool clientHasGone() const;
    void close();
    void answer(const BackendResponse &response);

    // The bytes of a complete answer: status line, headers, Content-Length and the body.
    static QByteArray serialize(const BackendResponse &response, bool withBody, bool closing);

private:
    enum class Phase { Idle, Head, Body, Serving, Sending, Closing };

    void readIncoming();
    void advance();
    void admitHead();
    void dispatch();
    void onBytesWritten();
    void awaitNextRequest();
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
    QElapsedTimer m_stepSince;
    bool m_keepAlive = true;
    bool m_headOnly = false;
};
