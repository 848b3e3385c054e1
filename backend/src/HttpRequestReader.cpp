/*
 * Turns the bytes a client sends into one request, as they arrive. read() removes from the
 * caller's buffer only what it has dealt with, so an unfinished line or the start of a following
 * request stays there for a later call. It stops once the head is parsed; the caller must then
 * call readBody() before further calls take the body, by its declared length or chunk by chunk,
 * into memory counted against a budget or into a file. When the budget has no room the state stays
 * Body and the same bytes are tried again at the next read().
 */
#include "HttpRequestReader.h"

#include "SpoolFile.h"
#include "StorageFault.h"

#include <QUrl>

namespace {

// Also bounds the line end after a chunk's data; without it, a line that never ends would pile up
// in the buffer.
constexpr qsizetype LongestChunkSizeLine = 1024;

// Compared byte for byte, so "get" is unknown and answered 501.
const QList<QByteArray> &knownMethods()
{
    static const QList<QByteArray> methods = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
    return methods;
}

bool isTokenCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// Refusing an empty name is how parseHeaderLine turns down a line without a colon. A space is no
// token character, so "Host : x" and a folded line starting with a blank are refused too.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenCharacter(c))
            return false;
    }
    return true;
}

// A header value may hold visible characters, spaces, tabs and bytes of UTF-8, never CR, LF or NUL.
bool isFieldValue(QByteArrayView value)
{
    for (const char c : value) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return false;
    }
    return true;
}

// Eighteen digits always fit a qint64, so the later toLongLong cannot overflow.
bool isDigits(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Query text decoded as the hosted service decodes it: "+" is a space, then percent escapes.
QString decodeQueryPart(QByteArray part)
{
    // Comes before the escapes are decoded, so an escaped plus survives: "a+b%2Bc" becomes "a
    // b+c".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

} // namespace

// No branch of read() handles Failed, so later input is ignored. Nothing may set m_state after
// this call, or the refusal is lost.
void HttpRequestReader::fail(int status, const QString &why)
{
    m_state = State::Failed;
    m_failureStatus = status;
    m_failure = why;
}

void HttpRequestReader::read(QByteArray &incoming)
{
    m_waitsForRoom = false;
    // A parsed head leaves HeadRead, not Body, so body bytes that came with it wait in `incoming`
    // until readBody() is called.
    if (m_state == State::Head)
        readHead(incoming);
    if (m_state == State::Body && !m_chunked)
        readFixedBody(incoming);
    if (m_state == State::Body && m_chunked)
        readChunkedBody(incoming);
}

void HttpRequestReader::readHead(QByteArray &incoming)
{
    // Empty lines before a request are allowed and skipped.
    while (m_scanned == 0 && (incoming.startsWith("\r\n") || incoming.startsWith('\n')))
        incoming.remove(0, incoming.startsWith('\n') ? 1 : 2);
    // Each byte is looked at about once: the search for the empty line resumes where it stopped.
    for (qsizetype at = m_scanned;;) {
        const qsizetype end = incoming.indexOf('\n', at);
        // An LF at or past the limit means more than maxHeadBytes are buffered, so the size check
        // after the loop refuses the head.
        if (end < 0 || end >= m_limits.maxHeadBytes)
            break;
        // The request line and each header line: a head of thousands of short lines is refused
        // before any of them is parsed.
        if (end >= m_countedTo) {
            // A resumed search steps back two bytes and may meet the same LF again; this mark
            // keeps its line from being counted twice.
            m_countedTo = end + 1;
            // The extra one is the request line: with a limit of 100, the 102nd line is refused.
            if (++m_headLines > m_limits.maxHeaderLines + 1) {
                fail(431, QStringLiteral("The request head has too many header lines"));
                return;
            }
        }
        qsizetype next = end + 1;
        if (next < incoming.size() && incoming.at(next) == '\r')
            ++next;
        if (next < incoming.size() && incoming.at(next) == '\n') {
            // `end` is the LF of the last header line and `next` that of the empty line. For "GET
            // / HTTP/1.1" and an empty line, both ended by CR LF, they are 15 and 17, and 18 bytes
            // are removed.
            const bool parsed = parseHead(QByteArrayView(incoming).first(end));
            incoming.remove(0, next + 1);
            m_scanned = 0;
            if (parsed)
                m_state = State::HeadRead;
            return;
        }
        at = end + 1;
    }
    if (incoming.size() > m_limits.maxHeadBytes) {
        fail(431, QStringLiteral("The request head is too large"));
        return;
    }
    // The buffer may end in LF CR, and that LF must be looked at again once the next byte shows
    // whether the head ends there.
    m_scanned = qMax<qsizetype>(0, incoming.size() - 2);
}

bool HttpRequestReader::parseHead(QByteArrayView head)
{
    // Line by line in place: a head of thousands of short lines copies none of them.
    bool requestLine = true;
    for (qsizetype start = 0; start <= head.size();) {
        qsizetype end = head.indexOf('\n', start);
        if (end < 0)
            end = head.size();
        QByteArrayView line = head.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!(requestLine ? parseRequestLine(line) : parseHeaderLine(line)))
            return false;
        requestLine = false;
        start = end + 1;
    }
    // Runs last because it needs every header, with repeated ones already joined.
    return parseFraming();
}

bool HttpRequestReader::parseRequestLine(QByteArrayView line)
{
    const qsizetype methodEnd = line.indexOf(' ');
    const qsizetype targetEnd = methodEnd < 0 ? -1 : line.indexOf(' ', methodEnd + 1);
    const QByteArrayView version = targetEnd < 0 ? QByteArrayView() : line.sliced(targetEnd + 1);
    // A missing second space ends the test before line.at() could reach past the line. Absolute
    // URLs, "*" and a doubled space after the method all get 400.
    if (targetEnd < 0 || version.contains(' ') || line.at(methodEnd + 1) != '/'
        || (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        fail(400, QStringLiteral("The request line is malformed"));
        return false;
    }
    const QByteArray method = line.first(methodEnd).toByteArray();
    if (!knownMethods().contains(method)) {
        fail(501, QStringLiteral("The method is not supported"));
        return false;
    }
    const QByteArray target = line.sliced(methodEnd + 1, targetEnd - methodEnd - 1).toByteArray();
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) {
            fail(400, QStringLiteral("The request target is malformed"));
            return false;
        }
    }
    m_request.method = method;
    // parseFraming can only turn this off, so an HTTP/1.0 request closes even if it asks for
    // keep-alive.
    m_keepAlive = version == "HTTP/1.1";
    // Split before decoding, so an escaped "%3F" stays in the path. A plus in the path stays a
    // plus.
    const qsizetype question = target.indexOf('?');
    const QByteArray path = question < 0 ? target : target.left(question);
    m_request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(path));
    if (question < 0)
        return true;
    for (const QByteArray &item : target.mid(question + 1).split('&')) {
        if (item.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" gives "a" and "b=c".
        const qsizetype equals = item.indexOf('=');
        if (equals < 0)
            m_request.query.append({decodeQueryPart(item), QString()});
        else
            m_request.query.append({decodeQueryPart(item.left(equals)), decodeQueryPart(item.mid(equals + 1))});
    }
    return true;
}

bool HttpRequestReader::parseHeaderLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView name = colon < 0 ? QByteArrayView() : line.first(colon);
    const QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1).trimmed();
    if (!isToken(name) || !isFieldValue(value)) {
        fail(400, QStringLiteral("A request header is malformed"));
        return false;
    }
    m_lowerName.resize(name.size());
    char *lower = m_lowerName.data();
    for (qsizetype i = 0; i < name.size(); ++i)
        lower[i] = name.at(i) >= 'A' && name.at(i) <= 'Z' ? char(name.at(i) + ('a' - 'A')) : name.at(i);
    // Repeated headers are joined as one list, as HTTP allows; each line is appended in place
    // and a repeated name is looked up without a copy, so thousands of repeats cost less than
    // as many distinct names.
    const auto existing = m_request.headers.find(m_lowerName);
    // Equal Content-Length lines are kept as one, since "5, 5" would fail isDigits later. They are
    // compared as text, so "5" and "05" conflict.
    if (existing == m_request.headers.end())
        m_request.headers.insert(m_lowerName, value.toByteArray());
    else if (m_lowerName == "content-length" && QByteArrayView(existing.value()) != value) {
        fail(400, QStringLiteral("The request has conflicting Content-Length headers"));
        return false;
    } else if (m_lowerName != "content-length")
        existing.value().append(", ").append(value);
    return true;
}

bool HttpRequestReader::parseFraming()
{
    const QByteArray connection = m_request.header("connection").toLower();
    if (connection.contains("close"))
        m_keepAlive = false;
    m_expectsContinue = m_request.header("expect").toLower() == "100-continue";
    const bool hasLength = m_request.headers.contains("content-length");
    const bool hasCoding = m_request.headers.contains("transfer-encoding");
    // The two could put the body's end in different places, and what follows that end is read as
    // the next request.
    if (hasLength && hasCoding) {
        fail(400, QStringLiteral("The request has both Content-Length and Transfer-Encoding"));
        return false;
    }
    if (hasCoding) {
        // The whole value must match: "gzip, chunked" is refused, and so are two "chunked"
        // headers, joined by now as "chunked, chunked".
        if (m_request.header("transfer-encoding").toLower() != "chunked") {
            fail(501, QStringLiteral("Only the chunked transfer coding is supported"));
            return false;
        }
        m_chunked = true;
        return true;
    }
    if (!hasLength)
        return true;
    const QByteArray length = m_request.header("content-length");
    if (!isDigits(length)) {
        fail(400, QStringLiteral("The Content-Length is not a number"));
        return false;
    }
    m_remaining = length.toLongLong();
    if (m_remaining > m_limits.maxBodyBytes) {
        fail(413, QStringLiteral("The request body is too large"));
        return false;
    }
    return true;
}

void HttpRequestReader::readBody(qint64 cap)
{
    // readChunkSize holds each chunk against this cap; a declared length was already held against
    // maxBodyBytes in parseFraming.
    m_bodyCap = qMin(cap, m_limits.maxBodyBytes);
    if (!m_chunked && m_remaining == 0) {
        m_state = State::Complete;
        return;
    }
    // Set before moveBodyToFile, whose failure would otherwise be overwritten. The claim must
    // exist by then too, as moveBodyToFile releases it.
    m_state = State::Body;
    m_request.bodyClaim = std::make_shared<MemoryClaim>(m_store.budget);
    m_declaredLength = m_chunked ? 0 : m_remaining;
    // A body announced larger than memory holds goes to its file from the first byte.
    if (m_declaredLength > m_limits.maxHeldBodyBytes)
        moveBodyToFile();
}

// Bytes already held are written first, which keeps the body in order; memory and claim are given
// up only once that has succeeded.
bool HttpRequestReader::moveBodyToFile()
{
    m_request.bodyFile = SpoolFile::create(m_store.spoolFolder);
    if (!m_request.bodyFile || !m_request.bodyFile->append(m_request.body)) {
        failToKeepBody();
        return false;
    }
    m_request.body = QByteArray();
    m_request.bodyClaim->releaseAll();
    return true;
}

void HttpRequestReader::failToKeepBody()
{
    // A full disk or a folder that may not be changed stays so until someone acts: the client
    // is told which, and what to do, rather than to try again.
    const StorageFault::Cause cause = StorageFault::of(m_store.spoolFolder);
    if (cause == StorageFault::Cause::Unknown)
        fail(503, QStringLiteral("The server could not keep the request body; try again shortly"));
    else
        fail(cause == StorageFault::Cause::DiskFull ? 507 : 503, StorageFault::sentence(cause));
    m_failureCause = cause;
}

// `bytes` is the total to be covered, not an addition: with 10 claimed and 25 asked, the claim
// grows by 15, so a retry claims nothing twice. False means wait, not failure.
bool HttpRequestReader::claimFor(qint64 bytes)
{
    const qint64 more = bytes - m_request.bodyClaim->bytes();
    if (more <= 0 || m_request.bodyClaim->grow(more))
        return true;
    m_waitsForRoom = true;
    return false;
}

// False means failed or waiting for room, and m_state tells which. On a wait the caller must keep
// the bytes and its counters as they were.
bool HttpRequestReader::appendBody(const char *data, qsizetype length)
{
    // Only a chunked body crosses the limit here. With 256 KB allowed, 200 KB held and 100 KB more
    // go to a file, while exactly 256 KB stay in memory.
    if (!m_request.bodyFile && m_request.body.size() + length > m_limits.maxHeldBodyBytes && !moveBodyToFile())
        return false;
    if (m_request.bodyFile) {
        if (m_request.bodyFile->append(data, length))
            return true;
        failToKeepBody();
        return false;
    }
    // A body of known length claims all of it at once; a chunked one as it grows.
    if (!claimFor(m_chunked ? m_request.body.size() + length : m_declaredLength))
        return false;
    m_request.body.append(data, length);
    return true;
}

void HttpRequestReader::readFixedBody(QByteArray &incoming)
{
    // With 10 bytes lacking and 14 buffered, 10 are taken and 4 stay for the next request.
    const qsizetype taken = qsizetype(qMin<qint64>(m_remaining, incoming.size()));
    // The whole buffer becomes the body without a copy, but only after the claim is granted.
    if (taken == incoming.size() && m_request.body.isEmpty() && !m_request.bodyFile) {
        if (!claimFor(m_declaredLength))
            return;
        m_request.body = std::exchange(incoming, QByteArray());
    } else {
        if (!appendBody(incoming.constData(), taken))
            return;
        incoming.remove(0, taken);
    }
    m_remaining -= taken;
    if (m_remaining == 0)
        m_state = State::Complete;
}

// The parts go Size, Data, DataEnd and back to Size, until a size of 0 leads to Trailer, where an
// empty line completes the request.
void HttpRequestReader::readChunkedBody(QByteArray &incoming)
{
    // Works through the bytes with a position and drops them once, so many small chunks cost
    // no more than one large one.
    qsizetype at = 0;
    while (m_state == State::Body) {
        if (m_chunkPart == ChunkPart::Data) {
            const qsizetype taken = qsizetype(qMin<qint64>(m_remaining, incoming.size() - at));
            // `at` has not moved past the bytes not taken, so they are still in the buffer at the
            // next call.
            if (taken == 0 || !appendBody(incoming.constData() + at, taken))
                break;
            at += taken;
            m_remaining -= taken;
            if (m_remaining == 0)
                m_chunkPart = ChunkPart::DataEnd;
            continue;
        }
        const qsizetype end = incoming.indexOf('\n', at);
        const qint64 lineLength = (end < 0 ? incoming.size() : end) - at;
        if (lineLength > LongestChunkSizeLine && m_chunkPart != ChunkPart::Trailer) {
            fail(400, QStringLiteral("A chunk size line is too long"));
            break;
        }
        if (end < 0)
            break;
        QByteArray line = incoming.mid(at, end - at);
        at = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (m_chunkPart == ChunkPart::Size)
            readChunkSize(line);
        else if (m_chunkPart == ChunkPart::DataEnd) {
            if (!line.isEmpty())
                fail(400, QStringLiteral("A chunk does not end where its size says"));
            m_chunkPart = ChunkPart::Size;
        } else if (line.isEmpty()) {
            // Trailer lines are dropped; only their lengths are added up.
            m_state = State::Complete;
        } else if ((m_trailerBytes += line.size()) > m_limits.maxHeadBytes) {
            fail(431, QStringLiteral("The request trailer is too large"));
        }
    }
    // Counts the unfinished last line too, which the loop has not added.
    if (m_state == State::Body && m_chunkPart == ChunkPart::Trailer && m_trailerBytes + (incoming.size() - at) > m_limits.maxHeadBytes)
        fail(431, QStringLiteral("The request trailer is too large"));
    incoming.remove(0, at);
}

bool HttpRequestReader::readChunkSize(const QByteArray &line)
{
    // What follows ";" is a chunk extension and is ignored: "1a;x=1" announces 26 bytes.
    const QByteArray size = line.split(';').first().trimmed();
    // Fifteen hex digits reach at most 2^60 - 1, which leaves room to add the body's size without
    // overflow.
    bool ok = size.size() <= 15 && !size.isEmpty();
    const qint64 bytes = ok ? size.toLongLong(&ok, 16) : 0;
    if (!ok || bytes < 0) {
        fail(400, QStringLiteral("A chunk size is malformed"));
        return false;
    }
    if (m_request.bodySize() + bytes > m_bodyCap) {
        fail(413, QStringLiteral("The request body is too large"));
        return false;
    }
    m_remaining = bytes;
    // Data is entered only with bytes remaining, so taking none there means the buffer has run
    // out.
    m_chunkPart = bytes == 0 ? ChunkPart::Trailer : ChunkPart::Data;
    return true;
}
