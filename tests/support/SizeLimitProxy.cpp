#include "SizeLimitProxy.h"

#include <QTcpSocket>

namespace {

// The Content-Length the head names; 0 when it names none.
qsizetype contentLength(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

SizeLimitProxy::SizeLimitProxy(quint16 targetPort, qsizetype maxBodyBytes, Refusal refusal, QObject *parent)
    : LocalProxy(targetPort, parent)
    , m_maxBodyBytes(maxBodyBytes)
    , m_refusal(refusal)
{
}

void SizeLimitProxy::opened(Link *raw)
{
    QTcpSocket *client = raw->client;
    QTcpSocket *upstream = raw->upstream;
    connect(client, &QTcpSocket::readyRead, this, [this, raw] { readClient(raw); });
    connect(upstream, &QTcpSocket::readyRead, this, [raw] {
        const QByteArray answer = raw->upstream->readAll();
        if (!raw->client)
            return;
        if (raw->dropAnswer)
            raw->client->abort();
        else
            raw->client->write(answer);
    });
    connect(upstream, &QTcpSocket::disconnected, this, [raw] {
        if (raw->client)
            raw->client->disconnectFromHost();
    });
}

void SizeLimitProxy::readClient(Link *link)
{
    const QByteArray data = link->client->readAll();
    m_bytesReceived += data.size();
    if (link->closing)
        return;
    link->fromClient += data;
    while (takeRequest(link)) {
    }
}

bool SizeLimitProxy::takeRequest(Link *link)
{
    const qsizetype headEnd = link->fromClient.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const qsizetype length = contentLength(link->fromClient.left(headEnd));
    const bool tooLong = length > m_maxBodyBytes;
    if (tooLong && m_refusal == Refusal::CloseFromHeader) {
        refuse(link, false);
        return false;
    }
    const qsizetype end = headEnd + 4 + length;
    if (link->fromClient.size() < end)
        return false;
    const QByteArray request = link->fromClient.left(end);
    link->fromClient.remove(0, end);
    if (tooLong && m_refusal == Refusal::AnswerAfterBody) {
        refuse(link, true);
        return false;
    }
    if (tooLong) {
        ++m_refusals;
        link->closing = true;
        link->dropAnswer = true;
    }
    link->sendUpstream(request);
    return !tooLong;
}

void SizeLimitProxy::refuse(Link *link, bool answer)
{
    ++m_refusals;
    link->closing = true;
    if (!answer) {
        link->client->abort();
        return;
    }
    const QByteArray body = R"({"message":"Request Entity Too Large"})";
    link->client->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    link->client->disconnectFromHost();
}
