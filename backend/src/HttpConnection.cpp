#include "HttpConnection.h"

#include "BackendHttpServer.h"
#include "BackendService.h"
#include "SpoolFile.h"
#include "StorageFault.h"

#include <QTcpSocket>

#include <cerrno>
#include <chrono>

#include <sys/socket.h>

namespace {

// The socket stops taking bytes from the system beyond this until they are read, so a client
// that sends while its request is served fills its own send buffer, not this process.
constexpr qint64 SocketReadBuffer = 64 * 1024;
// An answer's file is read this much at a time.
constexpr qint64 SendChunkBytes = 64 * 1024;
// The most of a body going to its file taken from the system in one turn of the event loop.
constexpr qint64 DrainedPerTurn = 1024 * 1024;

// Connections are numbered on the server's thread, the only one that makes them.
quint64 lastSerial = 0;

qint64 monotonicNsecs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 507: return "Insufficient Storage";
    default: return "Status";
    }
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, BackendHttpServer &server)
    : QObject(&server), m_socket(socket), m_server(server), m_reader(newReader()), m_stepSince(monotonicNsecs()),
      m_serial(++lastSerial)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(SocketReadBuffer);
    // An answer leaves in one write, but Nagle's algorithm would still hold back its tail.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::onDeadline);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readIncoming);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    // Its place is given up at once, whichever event loop deletes it.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_server.forget(this);
        deleteLater();
    });
    enterPhase(Phase::Idle);
}

HttpConnection::~HttpConnection() { m_server.forget(this); }

std::unique_ptr<HttpRequestReader> HttpConnection::newReader() const
{
    return std::make_unique<HttpRequestReader>(m_server.limits(), m_server.bodyStore());
}

qint64 HttpConnection::nsecsAtStep() const { return monotonicNsecs() - m_stepSince; }

qint64 HttpConnection::unsentBytes() const
{
    return m_socket->bytesToWrite() + (m_answerFile ? m_answerFile->size() - m_answerFileNext : 0);
}

HttpConnection::Unread HttpConnection::peekUnread() const
{
    char next = 0;
    const ssize_t peeked = ::recv(int(m_socket->socketDescriptor()), &next, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked > 0)
        return Unread::Bytes;
    return peeked == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ? Unread::End : Unread::Nothing;
}

bool HttpConnection::clientHasGone() const
{
    // The next request is not read while one is served, so what waits unread is either more of
    // it or the end of the stream.
    return peekUnread() == Unread::End;
}

bool HttpConnection::hasUnreadRequest() const
{
    // Bytes the socket took before the connection was admitted, or that the event loop has not
    // yet handed over, are read at its next turn.
    if (m_phase != Phase::Idle && m_phase != Phase::Head)
        return false;
    return m_socket->bytesAvailable() > 0 || peekUnread() == Unread::Bytes;
}

void HttpConnection::close()
{
    m_deadline.stop();
    m_phase = Phase::Closing;
    m_socket->abort();
}

bool HttpConnection::finishAndClose()
{
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Head:
    case Phase::Body:
        close();
        return false;
    case Phase::Serving:
        m_keepAlive = false;
        break;
    case Phase::Sending:
        m_closeAfterAnswer = true;
        break;
    case Phase::Closing:
        break;
    }
    return true;
}

void HttpConnection::enterPhase(Phase phase)
{
    // A body goes on with the request its head began; a phase entered again is the same step.
    if (phase != m_phase && phase != Phase::Body) {
        m_stepSince = monotonicNsecs();
        m_bytesAtStep = 0;
        // Waiting for a request, or at its end, it may give its place to a newcomer at once (a
        // head left unfinished is judged once its first bytes are read, in advance()).
        if (phase == Phase::Idle || phase == Phase::Closing)
            m_server.mayMakeRoom();
    }
    m_phase = phase;
    const HttpLimits &limits = m_server.limits();
    switch (phase) {
    case Phase::Idle:
        m_deadline.start(limits.idleTimeoutMs);
        break;
    case Phase::Head:
        m_deadline.start(limits.headTimeoutMs);
        break;
    case Phase::Body:
    case Phase::Closing:
        m_deadline.start(limits.bodyTimeoutMs);
        break;
    case Phase::Sending:
        m_deadline.start(limits.sendTimeoutMs);
        break;
    case Phase::Serving:
        m_deadline.stop();
        break;
    }
}

void HttpConnection::credit(qint64 bytes)
{
    // Progress moves the step's start up to now, by as much as the bytes would take at the
    // credited pace: a transfer at that pace or faster is as young as its last bytes.
    constexpr qint64 NsecsPerSecond = 1000 * 1000 * 1000;
    m_stepSince = qMin(monotonicNsecs(), m_stepSince + bytes * NsecsPerSecond / CreditedBytesPerSecond);
    m_bytesAtStep += bytes;
}

void HttpConnection::onDeadline()
{
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Sending:
    case Phase::Closing:
        close();
        break;
    case Phase::Head:
        refuse(408, QStringLiteral("The request was not received in time"));
        break;
    case Phase::Body:
        if (m_waitsForRoom)
            refuse(503, QStringLiteral("The server is busy; try again shortly"));
        else
            refuse(408, QStringLiteral("The request was not received in time"));
        break;
    case Phase::Serving:
        break;
    }
}

void HttpConnection::readIncoming()
{
    if (m_phase == Phase::Closing) {
        discardIncoming();
        return;
    }
    // While a body waits for room, its bytes stay with the system, which slows the client down.
    if (m_phase == Phase::Serving || m_phase == Phase::Sending || m_waitsForRoom)
        return;
    m_incoming.append(m_socket->readAll());
    advance();
    drainBodyToFile();
}

void HttpConnection::drainBodyToFile()
{
    // A body going to its file is taken as far as the system has it, a buffer at a time, each
    // stored before the next is read: a large upload moves at the disk's pace however busy the
    // server is, and holds no more memory. The end of the stream is left for the socket to see.
    const int descriptor = int(m_socket->socketDescriptor());
    for (qint64 drained = 0; drained < DrainedPerTurn;) {
        if (m_phase != Phase::Body || m_waitsForRoom || !m_incoming.isEmpty() || !m_reader->request().bodyFile)
            return;
        QByteArray chunk(SocketReadBuffer, Qt::Uninitialized);
        const ssize_t received = ::recv(descriptor, chunk.data(), size_t(chunk.size()), MSG_DONTWAIT);
        if (received <= 0)
            return;
        chunk.truncate(received);
        drained += received;
        m_incoming = std::move(chunk);
        advance();
    }
}

void HttpConnection::advance()
{
    bool headBegunNow = false;
    for (;;) {
        if (m_phase == Phase::Idle) {
            if (m_incoming.isEmpty())
                return;
            m_begunRequest = true;
            headBegunNow = true;
            enterPhase(Phase::Head);
        }
        const bool readingBody = m_reader->state() == HttpRequestReader::State::Body;
        const qsizetype before = m_incoming.size();
        m_reader->read(m_incoming);
        if (readingBody)
            credit(before - m_incoming.size());
        switch (m_reader->state()) {
        case HttpRequestReader::State::Head:
            // A head that did not arrive whole may give its place to a newcomer; one read whole
            // goes to the workers at once, and is judged again when its answer has left.
            if (headBegunNow)
                m_server.mayMakeRoom();
            return;
        case HttpRequestReader::State::HeadRead:
            admitHead();
            if (m_phase != Phase::Head)
                return;
            continue;
        case HttpRequestReader::State::Body:
            if (m_reader->waitsForRoom()) {
                waitForRoom();
                return;
            }
            // Every step of progress grants the body another full pause.
            enterPhase(Phase::Body);
            return;
        case HttpRequestReader::State::Complete:
            dispatch();
            return;
        case HttpRequestReader::State::Failed:
            send(readerRefusal(), nullptr, true);
            return;
        }
    }
}

void HttpConnection::admitHead()
{
    m_keepAlive = m_reader->keepsAlive();
    m_headOnly = m_reader->request().method == "HEAD";
    if (const auto refusal = m_server.refusalBeforeBody(m_reader->request())) {
        // The body, if any, is never read: the connection ends with the answer.
        send(*refusal, nullptr, true);
        return;
    }
    if (m_reader->expectsContinue())
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_reader->readBody(BackendService::bodyCap(m_reader->request()));
}

void HttpConnection::dispatch()
{
    enterPhase(Phase::Serving);
    BackendRequest request = m_reader->takeRequest();
    request.client = m_socket->peerAddress().toString();
    request.connection = request.client + QLatin1Char('#') + QString::number(m_serial);
    if (!m_server.serve(this, std::move(request)))
        send(BackendHttpServer::queueFullAnswer(), nullptr, true);
}

void HttpConnection::answer(const BackendResponse &response, std::shared_ptr<MemoryClaim> claim)
{
    if (m_phase == Phase::Serving)
        send(response, std::move(claim), !m_keepAlive);
}

void HttpConnection::send(const BackendResponse &response, std::shared_ptr<MemoryClaim> claim, bool closing)
{
    m_closeAfterAnswer = closing;
    m_answerClaim = std::move(claim);
    enterPhase(Phase::Sending);
    const bool withBody = !m_headOnly;
    m_socket->write(serialize(response, withBody, closing));
    if (withBody && response.bodyFile) {
        m_answerFile = response.bodyFile;
        m_answerFileNext = 0;
    }
    sendMore();
}

void HttpConnection::sendMore()
{
    if (m_answerFile) {
        // What the socket holds of the file counts against the memory budget like any answer.
        constexpr qint64 Window = SendWindowBytes + SendChunkBytes;
        if (!m_answerClaim)
            m_answerClaim = std::make_shared<MemoryClaim>(m_server.memoryBudget());
        if (m_answerClaim->bytes() < Window && !m_answerClaim->grow(Window - m_answerClaim->bytes())) {
            waitForRoom();
            return;
        }
        while (m_socket->bytesToWrite() < SendWindowBytes && m_answerFileNext < m_answerFile->size()) {
            const QByteArray chunk = m_answerFile->read(m_answerFileNext, SendChunkBytes);
            if (chunk.isEmpty()) {
                // The rest of the answer cannot be read: its client must not take it for whole.
                close();
                return;
            }
            m_socket->write(chunk);
            m_answerFileNext += chunk.size();
        }
        if (m_answerFileNext >= m_answerFile->size())
            m_answerFile.reset();
    }
    if (!m_answerFile && m_socket->bytesToWrite() == 0)
        answerSent();
}

void HttpConnection::onBytesWritten(qint64 bytes)
{
    if (m_phase != Phase::Sending)
        return;
    credit(bytes);
    // Every step of progress grants the client another full pause.
    enterPhase(Phase::Sending);
    if (!m_waitsForRoom)
        sendMore();
}

void HttpConnection::answerSent()
{
    m_answerClaim.reset();
    if (m_closeAfterAnswer) {
        closeAfterAnswer();
        return;
    }
    m_reader = newReader();
    awaitNextRequest();
}

void HttpConnection::closeAfterAnswer()
{
    // The answer has left; the end of the stream follows it. Whatever the client still sends
    // (the rest of a body refused by its head, a request behind it) is read and dropped until
    // the client closes its end: closing with bytes unread would reset the connection, and the
    // client could lose the answer before it read it.
    enterPhase(Phase::Closing);
    m_incoming.clear();
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    discardIncoming();
}

void HttpConnection::discardIncoming()
{
    m_discarded += m_socket->bytesAvailable();
    m_socket->skip(m_socket->bytesAvailable());
    // A client that sends on and on is not read for ever.
    if (m_discarded > m_server.limits().maxBodyBytes)
        close();
}

void HttpConnection::waitForRoom()
{
    m_waitsForRoom = true;
    m_server.waitForRoom(this);
}

void HttpConnection::retryWithRoom()
{
    m_waitsForRoom = false;
    if (m_phase == Phase::Sending)
        sendMore();
    else
        readIncoming();
}

void HttpConnection::awaitNextRequest()
{
    enterPhase(Phase::Idle);
    // A request sent behind the last one may already be waiting.
    readIncoming();
}

BackendResponse HttpConnection::readerRefusal() const
{
    // Once the head has named the endpoint, a body it could not keep or that passed its cap is
    // refused in the endpoint's own shape, with the code the endpoint gives the same fault.
    const BackendRequest &request = m_reader->request();
    if (m_reader->failureCause() != StorageFault::Cause::Unknown)
        return StorageFault::answer(m_reader->failureCause(), request.path);
    if (m_reader->failureStatus() == 413)
        return BackendService::bodyTooLarge(request);
    return storageError(m_reader->failureStatus(), QString::fromLatin1(reasonPhrase(m_reader->failureStatus())), m_reader->failure());
}

void HttpConnection::refuse(int status, const QString &message)
{
    send(storageError(status, QString::fromLatin1(reasonPhrase(status)), message), nullptr, true);
}

QByteArray HttpConnection::serialize(const BackendResponse &response, bool withBody, bool closing)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.bodySize()) + "\r\n";
    // A file served back is never run as the page a browser guesses it to be.
    out += "X-Content-Type-Options: nosniff\r\n";
    if (closing)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (withBody)
        out += response.body;
    return out;
}
