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
    // Connects and sends the bytes waiting on this socket alone, so a server on this thread sees
    // the connection and its request only at the next wait: clients made so arrive together.
    RawHttpClient(quint16 port, const QByteArray &bytes);

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Sends the bytes and waits until the system has taken them (or the connection closed).
    void send(const QByteArray &bytes, int waitMs = 10000);
    // Sending bytes without waiting for them to leave, for clients that never read.
    void sendWithoutWaiting(const QByteArray &bytes) { m_socket.write(bytes); }
    // Takes no more of the server's bytes until the next read: they wait in the system's buffers
    // and then in the server, as for a client that stopped reading.
    void stopReading() { m_socket.setReadBufferSize(1); }
    // Takes the server's bytes again as they arrive, at every wait of this thread, as a client
    // reading at full speed does.
    void resumeReading() { m_socket.setReadBufferSize(0); }
    // Reads until `bytes` of answers have arrived in all, kept for readAnswer(); false when they did not in time.
    bool receive(qint64 bytes, int waitMs = 20000);
    // Bytes sent that the system has not taken yet.
    qint64 unsentBytes() const { return m_socket.bytesToWrite(); }
    // Bytes that arrived and no readAnswer() took: after a failed one, how far the answer came.
    qint64 pendingBytes() const { return m_buffer.size() + m_socket.bytesAvailable(); }
    // Whether any byte of an answer has arrived.
    bool hasReceived() const { return !m_buffer.isEmpty() || m_socket.bytesAvailable() > 0; }
    // The next answer on the connection (status 0 when none arrived in time).
    HttpAnswer readAnswer(int waitMs = 20000);
    // Whether the server closed the connection within the wait; what it sent is kept for readAnswer().
    bool waitForClose(int waitMs = 20000);

private:
    bool readMore(const QDeadlineTimer &deadline);

    QTcpSocket m_socket;
    QByteArray m_buffer;
};
