/*
 * Talks to a server on this machine over one TCP connection. Arriving bytes gather in one buffer,
 * and readAnswer() cuts a single answer from its front, so answers that follow on the same
 * connection wait for the next call. The three reading methods all draw on readMore() and give it
 * one deadline for the whole call, not a new one for each piece.
 */
#include "RawHttpClient.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTest>

// Every wait runs this thread's events, so the client also works against a server on this thread.
RawHttpClient::RawHttpClient(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    static_cast<void>(QTest::qWaitFor([this] { return m_socket.state() != QAbstractSocket::ConnectingState
                                                     && m_socket.state() != QAbstractSocket::HostLookupState; }, 10000));
}

RawHttpClient::RawHttpClient(quint16 port, const QByteArray &bytes)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    if (m_socket.waitForConnected(10000)) {
        m_socket.write(bytes);
        static_cast<void>(m_socket.waitForBytesWritten(10000));
    }
}

void RawHttpClient::send(const QByteArray &bytes, int waitMs)
{
    m_socket.write(bytes);
    static_cast<void>(QTest::qWaitFor([this] { return m_socket.bytesToWrite() == 0 || !isConnected(); }, waitMs));
}

bool RawHttpClient::readMore(const QDeadlineTimer &deadline)
{
    // After stopReading() the socket holds at most one byte, so the limit is lifted before waiting
    // for more.
    resumeReading();
    // The wait also ends when the connection closes, so the bytes are counted once more: data that
    // came with the close is still taken.
    if (m_socket.bytesAvailable() == 0
        && (!isConnected()
            || !QTest::qWaitFor([this] { return m_socket.bytesAvailable() > 0 || !isConnected(); },
                                int(qMax<qint64>(0, deadline.remainingTime())))
            || m_socket.bytesAvailable() == 0))
        return false;
    m_buffer += m_socket.readAll();
    return true;
}

HttpAnswer RawHttpClient::readAnswer(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    qsizetype headEnd = -1;
    while ((headEnd = m_buffer.indexOf("\r\n\r\n")) < 0) {
        if (!readMore(deadline))
            return {};
    }
    HttpAnswer answer;
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    answer.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        answer.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    const qsizetype length = answer.header("Content-Length").toLongLong();
    // The 4 stands for the empty line's "\r\n\r\n". On a timeout the partial answer stays in the
    // buffer.
    while (m_buffer.size() < headEnd + 4 + length) {
        if (!readMore(deadline))
            return {};
    }
    answer.body = m_buffer.mid(headEnd + 4, length);
    m_buffer.remove(0, headEnd + 4 + length);
    return answer;
}

bool RawHttpClient::receive(qint64 bytes, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (m_buffer.size() < bytes) {
        if (!readMore(deadline))
            return false;
    }
    return true;
}

bool RawHttpClient::waitForClose(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (isConnected()) {
        // A failed read may just mean the connection has closed, which is success here, so the
        // state is asked again.
        if (!readMore(deadline) && isConnected())
            return false;
    }
    m_buffer += m_socket.readAll();
    return true;
}
