// One client connection of the backend's HTTP server: reads requests one at a time, has each
// judged by its head before the body is read, hands complete ones to the server and writes
// their answers, a window at a time (from memory, or from a file for a large one). The next
// request is read only once the last answer has left, so a client that sends without reading
// holds one request and one answer at most. Closes itself when idle too long, when a request is
// too slow or too large, when its client stops reading an answer, and after an answer to a
// request that asked for it (Connection: close, HTTP/1.0) or was refused, then reading and
// dropping what the client still sends until it closes its end, so the answer is never lost to
// a reset.
#pragma once

#include "HttpRequestReader.h"
#include "MemoryBudget.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QTcpSocket;
class BackendHttpServer;
class SpoolFile;

class HttpConnection : public QObject
{
public:
    // Bytes a transfer is credited with each second at most: one that moves at least this fast
    // stays as young as its last progress, a trickle ages almost as if it stood still.
    static constexpr qint64 CreditedBytesPerSecond = 64 * 1024;
    // Bytes of an answer handed to the socket ahead of what the system has taken.
    static constexpr qint64 SendWindowBytes = 128 * 1024;
    // Bytes of a body moved at a step that make it a transfer: more than any head, or a trickle's hours.
    static constexpr qint64 TransferBytes = 64 * 1024;

    HttpConnection(QTcpSocket *socket, BackendHttpServer &server);
    ~HttpConnection() override;

    // Whether it is receiving a head that has begun and not ended: such connections make room first.
    bool isReadingHead() const { return m_phase == Phase::Head; }
    // Whether, waiting for a request or reading its head, it has bytes of it the server has not
    // read yet: it only looks idle or stalled because the server is behind.
    bool hasUnreadRequest() const;
    // Whether it is sending an answer, or has received enough of a body at its step, to be a
    // transfer, which makes room only after a while without progress.
    // Whether it was admitted and has not begun a request yet: such a newcomer has a short grace
    // before it counts as idle.
    bool awaitsFirstRequest() const { return m_phase == Phase::Idle && !m_begunRequest; }
    bool isTransferring() const { return m_phase == Phase::Sending || m_bytesAtStep >= TransferBytes; }
    // How long the connection has been at its present step (receiving a request, having it
    // served, sending its answer, or waiting for the next request), counted from its last
    // progress: a head from its first byte, a body or an answer from when the bytes moved so
    // far would have been done at the credited pace, an idle connection from its accept or its
    // last answer.
    qint64 nsecsAtStep() const;
    // Bytes of the answer not yet taken by the system, in memory or still in its file.
    qint64 unsentBytes() const;
    // Whether the client has closed its end, though the server may not have noticed yet.
    bool clientHasGone() const;
    void close();
    // The server stops: a request not read whole goes unserved at once (false: the connection
    // is closed); one being served or answered is answered, and the connection closes after it.
    bool finishAndClose();
    // `claim` holds the budget's bytes for an answer held in memory.
    void answer(const BackendResponse &response, std::shared_ptr<MemoryClaim> claim);
    // Goes on with a body or an answer that waited for room in the memory budget.
    void retryWithRoom();

    // The bytes of a complete answer: status line, headers, Content-Length and the body in memory.
    static QByteArray serialize(const BackendResponse &response, bool withBody, bool closing);

private:
    enum class Phase { Idle, Head, Body, Serving, Sending, Closing };

    void readIncoming();
    void drainBodyToFile();
    void advance();
    void admitHead();
    void dispatch();
    void onBytesWritten(qint64 bytes);
    void sendMore();
    void answerSent();
    void closeAfterAnswer();
    void discardIncoming();
    void awaitNextRequest();
    void refuse(int status, const QString &message);
    // The answer to a request the reader refused.
    BackendResponse readerRefusal() const;
    void send(const BackendResponse &response, std::shared_ptr<MemoryClaim> claim, bool closing);
    void waitForRoom();
    void enterPhase(Phase phase);
    void credit(qint64 bytes);
    void onDeadline();
    std::unique_ptr<HttpRequestReader> newReader() const;
    // What the system holds that the client sent and the socket has not taken.
    enum class Unread { Nothing, Bytes, End };
    Unread peekUnread() const;

    QTcpSocket *m_socket;
    BackendHttpServer &m_server;
    std::unique_ptr<HttpRequestReader> m_reader;
    QByteArray m_incoming;
    Phase m_phase = Phase::Idle;
    QTimer m_deadline;
    // The moment the present step counts from (monotonic nanoseconds).
    qint64 m_stepSince = 0;
    // Tells this connection's requests from those of other connections of the same address.
    quint64 m_serial;
    qint64 m_bytesAtStep = 0;
    bool m_keepAlive = true;
    bool m_begunRequest = false;
    bool m_headOnly = false;
    bool m_waitsForRoom = false;
    // The answer on its way: the part of its body still in its file, and what it holds of the budget.
    std::shared_ptr<SpoolFile> m_answerFile;
    qint64 m_answerFileNext = 0;
    std::shared_ptr<MemoryClaim> m_answerClaim;
    bool m_closeAfterAnswer = false;
    // Bytes read and dropped while closing.
    qint64 m_discarded = 0;
};
