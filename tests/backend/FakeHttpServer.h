// A tiny HTTP server on 127.0.0.1 for the client's transport tests: records each request
// and answers through a handler, or holds the request open (to answer later), or drops the connection.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

struct FakeRequest
{
    QByteArray method;
    QByteArray target;                 // path and query exactly as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QString path() const;
};

struct FakeResponse
{
    enum class Action { Answer, Hold, Drop };
    Action action = Action::Answer;
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    static FakeResponse json(int status, const QByteArray &body);
    static FakeResponse hold();
    static FakeResponse drop();
};

class FakeHttpServer : public QObject
{
public:
    using Handler = std::function<FakeResponse(const FakeRequest &)>;

    explicit FakeHttpServer(Handler handler, QObject *parent = nullptr);

    QUrl url() const;
    const QList<FakeRequest> &requests() const { return m_requests; }
    // Closes the listening socket and every open connection.
    void stop();
    // Answers a request that the handler held, by its index in requests().
    void respond(qsizetype requestIndex, const FakeResponse &response);

private:
    void readFrom(QTcpSocket *socket);
    static void write(QTcpSocket *socket, const FakeResponse &response);

    QTcpServer m_server;
    Handler m_handler;
    QList<FakeRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_requestSockets; // the connection of each request
    QMap<QTcpSocket *, QByteArray> m_buffers;
};
