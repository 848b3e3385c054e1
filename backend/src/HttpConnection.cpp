#include "HttpConnection.h"

#include "BackendHttpServer.h"

#include <QTcpSocket>

#include <cerrno>

#include <sys/socket.h>

namespace {

// The socket stops taking bytes from the system beyond this until they are read, so a client
// that sends while its request is served fills its own send buffer, not this process.
constexpr qint64 SocketReadBuffer = 64 * 1024;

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
    default: return "Status";
    }
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, BackendHttpServer &server)
    : QObject(&server), m_socket(socket), m_server(server), m_reader(std::make_unique<HttpRequestReader>(server.limits()))
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(SocketReadBuffer);
    // An answer leaves in one write, but Nagle's algorithm would still hold back its tail.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::onDeadline);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readIncoming);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    m_stepSince.start();
    enterPhase(Phase::Idle);
}

HttpConnection::~HttpConnection() { m_server.forget(this); }

qint64 HttpConnection::unsentBytes() const { return m_socket->bytesToWrite(); }

bool HttpConnection::clientHasGone() const
{
    // The next request is not read while one is served, so what waits unread is either more of
    // it or the end of the stream.
    char next = 0;
    const ssize_t peeked = ::recv(int(m_socket->socketDescriptor()), &next, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

void HttpConnection::close()
{
    m_deadline.stop();
    m_phase = Phase::Closing;
    m_socket->abort();
}

void HttpConnection::enterPhase(Phase phase)
{
    // A body goes on with the request its head began; a phase entered again is the same step.
    if (phase != m_phase && phase != Phase::Body)
        m_stepSince.start();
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

void HttpConnection::onDeadline()
{
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Sending:
    case Phase::Closing:
        close();
        break;
    case Phase::Head:
    case Phase::Body:
        refuse(408, QStringLiteral("The request was not received in time"));
        break;
    case Phase::Serving:
        break;
    }
}

void HttpConnection::readIncoming()
{
    if (m_phase == Phase::Serving || m_phase == Phase::Sending || m_phase == Phase::Closing)
        return;
    m_incoming.append(m_socket->readAll());
    advance();
}

void HttpConnection::advance()
{
    for (;;) {
        if (m_phase == Phase::Idle) {
            if (m_incoming.isEmpty())
                return;
            enterPhase(Phase::Head);
        }
        m_reader->read(m_incoming);
        switch (m_reader->state()) {
        case HttpRequestReader::State::Head:
            return;
        case HttpRequestReader::State::HeadRead:
            admitHead();
            if (m_phase == Phase::Closing)
                return;
            continue;
        case HttpRequestReader::State::Body:
            // Every step of progress grants the body another full pause.
            enterPhase(Phase::Body);
            return;
        case HttpRequestReader::State::Complete:
            dispatch();
            return;
        case HttpRequestReader::State::Failed:
            refuse(m_reader->failureStatus(), m_reader->failure());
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
        write(*refusal, true);
        return;
    }
    if (m_reader->expectsContinue())
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_reader->readBody();
}

void HttpConnection::dispatch()
{
    enterPhase(Phase::Serving);
    BackendRequest request = m_reader->takeRequest();
    request.client = m_socket->peerAddress().toString();
    if (!m_server.serve(this, std::move(request)))
        write(BackendHttpServer::queueFullAnswer(), true);
}

void HttpConnection::answer(const BackendResponse &response)
{
    if (m_phase != Phase::Serving)
        return;
    write(response, !m_keepAlive);
    if (m_phase == Phase::Closing)
        return;
    m_reader = std::make_unique<HttpRequestReader>(m_server.limits());
    if (m_socket->bytesToWrite() > 0)
        enterPhase(Phase::Sending);
    else
        awaitNextRequest();
}

void HttpConnection::onBytesWritten()
{
    if (m_phase != Phase::Sending)
        return;
    if (m_socket->bytesToWrite() > 0) {
        // Every step of progress grants the client another full pause.
        enterPhase(Phase::Sending);
        return;
    }
    awaitNextRequest();
}

void HttpConnection::awaitNextRequest()
{
    enterPhase(Phase::Idle);
    // A request sent behind the last one may already be waiting.
    readIncoming();
}

void HttpConnection::refuse(int status, const QString &message)
{
    write(storageError(status, QString::fromLatin1(reasonPhrase(status)), message), true);
}

void HttpConnection::write(const BackendResponse &response, bool closing)
{
    m_socket->write(serialize(response, !m_headOnly, closing));
    if (!closing)
        return;
    enterPhase(Phase::Closing);
    m_socket->disconnectFromHost();
}

QByteArray HttpConnection::serialize(const BackendResponse &response, bool withBody, bool closing)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // A file served back is never run as the page a browser guesses it to be.
    out += "X-Content-Type-Options: nosniff\r\n";
    if (closing)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (withBody)
        out += response.body;
    return out;
}
