#include "HoldingProxy.h"

#include "EmbeddedBackend.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"

#include <QTcpSocket>

#include <algorithm>
#include <utility>

HoldingProxy::HoldingProxy(quint16 targetPort, QObject *parent)
    : LocalProxy(targetPort, parent)
{
}

HoldingProxy::~HoldingProxy()
{
    m_client.reset();
}

BackendClient *HoldingProxy::signedInClient()
{
    if (m_client)
        return m_client.get();
    m_client = std::make_unique<BackendClient>(url(), AuthService::shared().embeddedBackend()->anonKey());
    m_client->setSessionFilePath(m_sessionFolder.filePath(QStringLiteral("session.json")));
    const auto session = runTask(AuthService::shared().supabase()->currentSession());
    if (session && *session)
        runTask(m_client->setSession((*session)->accessToken, (*session)->refreshToken));
    return m_client.get();
}

void HoldingProxy::holdNextAnswerTo(const QByteArray &requestLine)
{
    m_holdNext = requestLine;
}

bool HoldingProxy::isHolding() const
{
    return std::any_of(links().cbegin(), links().cend(), [](const std::shared_ptr<Link> &link) { return link->held; });
}

void HoldingProxy::release()
{
    for (const std::shared_ptr<Link> &link : links()) {
        if (!link->held)
            continue;
        link->held = false;
        if (link->client)
            link->client->write(std::exchange(link->heldAnswer, {}));
    }
}

void HoldingProxy::refuse(const QByteArray &requestLine)
{
    m_refused = requestLine;
}

bool HoldingProxy::carries(const QByteArray &data, const QByteArray &requestLine)
{
    return !requestLine.isEmpty() && (data.startsWith(requestLine) || data.contains("\r\n\r\n" + requestLine));
}

void HoldingProxy::opened(Link *raw)
{
    QTcpSocket *client = raw->client;
    QTcpSocket *upstream = raw->upstream;
    connect(client, &QTcpSocket::readyRead, this, [this, raw] { fromClient(raw); });
    connect(upstream, &QTcpSocket::readyRead, this, [this, raw] { fromUpstream(raw); });
    connect(upstream, &QTcpSocket::disconnected, this, [raw] {
        if (raw->client && !raw->held)
            raw->client->disconnectFromHost();
    });
}

qsizetype HoldingProxy::requestsSeen(const QByteArray &requestLine) const
{
    return std::count_if(m_requestLines.cbegin(), m_requestLines.cend(), [&](const QByteArray &line) { return line.startsWith(requestLine); });
}

void HoldingProxy::fromClient(Link *link)
{
    const QByteArray data = link->client->readAll();
    // A request's head arrives in one piece: its first line starts the piece.
    static const QList<QByteArray> methods{"GET ", "POST ", "PATCH ", "PUT ", "DELETE ", "HEAD "};
    if (std::any_of(methods.cbegin(), methods.cend(), [&data](const QByteArray &method) { return data.startsWith(method); }))
        m_requestLines.append(data.left(data.indexOf("\r\n")));
    if (carries(data, m_refused)) {
        const QByteArray body = R"({"message":"The test refused this request"})";
        link->client->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        link->client->disconnectFromHost();
        return;
    }
    if (carries(data, m_holdNext)) {
        link->held = true;
        m_holdNext.clear();
    }
    link->sendUpstream(data);
}

void HoldingProxy::fromUpstream(Link *link)
{
    const QByteArray data = link->upstream->readAll();
    if (link->held)
        link->heldAnswer += data;
    else if (link->client)
        link->client->write(data);
}
