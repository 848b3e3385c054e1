// Reads one HTTP/1.x request from a connection's bytes as they arrive: the head (CRLF or bare
// LF line ends), then a body framed by Content-Length or chunked transfer coding, refusing a
// head or body over the limits as soon as it shows, before the rest is read. A body is held in
// memory within the server's budget while it is small; a larger one goes to a file of the data
// folder's temporary area as it arrives. When the budget has no room, the reader takes no more
// of the body until it has.
#pragma once

#include "BackendHttp.h"
#include "HttpLimits.h"
#include "MemoryBudget.h"
#include "StorageFault.h"

class HttpRequestReader
{
public:
    enum class State { Head, HeadRead, Body, Complete, Failed };

    // Where bodies go: the memory budget and the folder of the files for larger ones.
    struct BodyStore
    {
        std::shared_ptr<MemoryBudget> budget;
        QString spoolFolder;
    };

    HttpRequestReader(const HttpLimits &limits, BodyStore store) : m_limits(limits), m_store(std::move(store)) {}

    // Takes what it can use from the front of `incoming`; bytes of a following request stay there.
    void read(QByteArray &incoming);
    // After HeadRead: go on with the body (the head was admitted), of at most `cap` bytes: a
    // chunked body is refused (413) once it would pass it.
    void readBody(qint64 cap);
    // The body waits for room in the memory budget: read() again once there may be some.
    bool waitsForRoom() const { return m_waitsForRoom; }

    State state() const { return m_state; }
    // The request; its body is complete once state() is Complete.
    const BackendRequest &request() const { return m_request; }
    BackendRequest takeRequest() { return std::move(m_request); }
    bool keepsAlive() const { return m_keepAlive; }
    bool expectsContinue() const { return m_expectsContinue; }
    // On Failed: the status to answer with (400, 413, 431, 501, or 503 or 507 when the body
    // could not be kept) and why.
    int failureStatus() const { return m_failureStatus; }
    QString failure() const { return m_failure; }
    // On Failed because the body could not be kept: what the data folder could not take (a full
    // disk, a folder that may not be changed), else Unknown.
    StorageFault::Cause failureCause() const { return m_failureCause; }

private:
    void readHead(QByteArray &incoming);
    bool parseHead(QByteArrayView head);
    bool parseRequestLine(QByteArrayView line);
    bool parseHeaderLine(QByteArrayView line);
    bool parseFraming();
    void readFixedBody(QByteArray &incoming);
    void readChunkedBody(QByteArray &incoming);
    bool readChunkSize(const QByteArray &line);
    // Adds bytes to the body, in memory or in its file; false when they must wait for room (or
    // the body could not be kept: the reader has failed).
    bool appendBody(const char *data, qsizetype length);
    // Claims room for the body in memory to hold `bytes` in all; false when there is none yet.
    bool claimFor(qint64 bytes);
    bool moveBodyToFile();
    void failToKeepBody();
    void fail(int status, const QString &why);

    enum class ChunkPart { Size, Data, DataEnd, Trailer };

    const HttpLimits &m_limits;
    BodyStore m_store;
    State m_state = State::Head;
    bool m_waitsForRoom = false;
    // A header's name in lower case, kept between lines so that repeats allocate nothing.
    QByteArray m_lowerName;
    qsizetype m_scanned = 0;
    // Lines of the head found so far, and where the next one begins (the scan may look at the
    // end of a line twice, to find the empty line after it).
    int m_headLines = 0;
    qsizetype m_countedTo = 0;
    BackendRequest m_request;
    bool m_keepAlive = true;
    bool m_expectsContinue = false;
    bool m_chunked = false;
    qint64 m_remaining = 0;
    qint64 m_declaredLength = 0;
    qint64 m_bodyCap = 0;
    ChunkPart m_chunkPart = ChunkPart::Size;
    qint64 m_trailerBytes = 0;
    int m_failureStatus = 0;
    QString m_failure;
    StorageFault::Cause m_failureCause = StorageFault::Cause::Unknown;
};
