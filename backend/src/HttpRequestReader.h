// Reads one HTTP/1.x request from a connection's bytes as they arrive: the head (CRLF or bare
// LF line ends), then a body framed by Content-Length or chunked transfer coding, refusing a
// head or body over the limits as soon as it shows, before the rest is read.
#pragma once

#include "BackendHttp.h"
#include "HttpLimits.h"

class HttpRequestReader
{
public:
    enum class State { Head, HeadRead, Body, Complete, Failed };

    explicit HttpRequestReader(const HttpLimits &limits) : m_limits(limits) {}

    // Takes what it can use from the front of `incoming`; bytes of a following request stay there.
    void read(QByteArray &incoming);
    // After HeadRead: go on with the body (the head was admitted).
    void readBody() { m_state = m_chunked || m_remaining > 0 ? State::Body : State::Complete; }

    State state() const { return m_state; }
    // The request; its body is complete once state() is Complete.
    const BackendRequest &request() const { return m_request; }
    BackendRequest takeRequest() { return std::move(m_request); }
    bool keepsAlive() const { return m_keepAlive; }
    bool expectsContinue() const { return m_expectsContinue; }
    // On Failed: the status to answer with (400, 413, 431 or 501) and why.
    int failureStatus() const { return m_failureStatus; }
    QString failure() const { return m_failure; }

private:
    void readHead(QByteArray &incoming);
    bool parseHead(const QByteArray &head);
    bool parseRequestLine(const QByteArray &line);
    bool parseHeaderLine(const QByteArray &line);
    bool parseFraming();
    void readFixedBody(QByteArray &incoming);
    void readChunkedBody(QByteArray &incoming);
    bool readChunkSize(const QByteArray &line);
    void fail(int status, const QString &why);

    enum class ChunkPart { Size, Data, DataEnd, Trailer };

    const HttpLimits &m_limits;
    State m_state = State::Head;
    qsizetype m_scanned = 0;
    BackendRequest m_request;
    bool m_keepAlive = true;
    bool m_expectsContinue = false;
    bool m_chunked = false;
    qint64 m_remaining = 0;
    ChunkPart m_chunkPart = ChunkPart::Size;
    qint64 m_trailerBytes = 0;
    int m_failureStatus = 0;
    QString m_failure;
};
