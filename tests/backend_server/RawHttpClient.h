// A client that writes raw bytes to the backend and reads its answers as they arrive, for
// requests and connections no well-behaved HTTP client would make.
#pragma once

#include "BackendFixture.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

class RawHttpClient
{
public:
    explicit RawHttpClient(quint16 port);

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes);
    // Sending bytes without waiting for them to leave, for clients that never read.
    void sendWithoutWaiting(const QByteArray &bytes) { m_socket.write(bytes); }
    // Takes no more of the server's bytes until the next read: they wait in the system's buffers
    // and then in the server, as for a client that stopped reading.
    void stopReading() { m_socket.setReadBufferSize(1); }
    // The next answer on the connection (status 0 when none arrived in time).
    HttpAnswer readAnswer(int waitMs = 20000);
    // Whether the server closed the connection within the wait; what it sent is kept for readAnswer().
    bool waitForClose(int waitMs = 20000);

private:
    bool readMore(const QDeadlineTimer &deadline);

    QTcpSocket m_socket;
    QByteArray m_buffer;
};
