// A gateway on 127.0.0.1 in front of the embedded backend that takes request bodies up to a limit,
// as hosted servers do, and refuses a longer one in the way it is told: closing the connection
// once the request's head names its length, answering 413 once it has read the whole body, or
// passing it to the backend and closing the connection before the answer comes back. It counts
// what the client sent and what it refused.
#pragma once

#include "LocalProxy.h"
#include "ProxiedSockets.h"

#include <QByteArray>

struct SizeLimitProxyLink : ProxiedSockets
{
    QByteArray fromClient;   // the request being read
    bool closing = false;    // refused: the rest the client sends is dropped
    bool dropAnswer = false; // the backend's answer to this request never reaches the client
};

class SizeLimitProxy : public LocalProxy<SizeLimitProxyLink>
{
public:
    enum class Refusal {
        CloseFromHeader,   // closes without an answer once the head says the body is too long
        AnswerAfterBody,   // reads the whole body, then answers 413 and closes
        StoreThenClose,    // the backend takes the request; the connection closes before its answer
    };

    SizeLimitProxy(quint16 targetPort, qsizetype maxBodyBytes, Refusal refusal, QObject *parent = nullptr);

    // Every byte the clients sent, heads and bodies.
    qint64 bytesReceived() const { return m_bytesReceived; }
    // The requests refused for their length.
    qsizetype refusals() const { return m_refusals; }

private:
    using Link = SizeLimitProxyLink;

    void opened(Link *link) override;
    void readClient(Link *link);
    // Handles the request at the front of fromClient once enough of it has come; false when
    // more is needed.
    bool takeRequest(Link *link);
    void refuse(Link *link, bool answer);

    qsizetype m_maxBodyBytes;
    Refusal m_refusal;
    qint64 m_bytesReceived = 0;
    qsizetype m_refusals = 0;
};
