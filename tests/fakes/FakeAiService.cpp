/*
 * Answers HTTP requests on the loopback interface with replies a test has queued beforehand. The
 * static builders only fill in Reply values; enqueue() puts them in m_script, and handleRequest()
 * records each request and then takes the next reply, in order of arrival and whatever the path.
 * The reply's action decides what follows: an answer at once or from a timer, a socket parked in
 * m_hanging until answerHanging() takes it out, or a connection cut mid-body. Replies must be
 * queued before the client's request arrives, as an empty script is answered with status 500.
 */
#include "fakes/FakeAiService.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace {

// Gives the upper-case name stored in RecordedRequest::method. A method without a case here, such
// as HEAD, is recorded as "OTHER".
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

// A status without a case still gets a well-formed status line: 418 becomes "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

FakeAiService::Reply FakeAiService::chatText(const std::optional<QString> &content, const QString &finishReason, bool withUsage)
{
    QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}};
    // The key is present either way: nullopt becomes JSON null, while an empty string stays "", so
    // a test can tell the client's handling of the two apart.
    message.insert(QStringLiteral("content"), content ? QJsonValue(*content) : QJsonValue(QJsonValue::Null));
    QJsonObject body{{QStringLiteral("id"), QStringLiteral("chatcmpl-fake")},
                     {QStringLiteral("object"), QStringLiteral("chat.completion")},
                     {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                                        {QStringLiteral("message"), message},
                                                                        {QStringLiteral("finish_reason"), finishReason}}}}};
    // Without usage the key is left out altogether, not set to null or zeros. The total matches
    // its parts: 12 + 34 = 46.
    if (withUsage) {
        body.insert(QStringLiteral("usage"), QJsonObject{{QStringLiteral("prompt_tokens"), 12},
                                                         {QStringLiteral("completion_tokens"), 34},
                                                         {QStringLiteral("total_tokens"), 46}});
    }
    return json(body);
}

// The arguments go in as a JSON string and are not parsed here, so malformed text reaches the
// client exactly as the test wrote it.
FakeAiService::Reply FakeAiService::chatToolCall(const QString &name, const QString &arguments, const std::optional<QString> &content)
{
    const QJsonObject call{{QStringLiteral("id"), QStringLiteral("call_fake_1")},
                           {QStringLiteral("type"), QStringLiteral("function")},
                           {QStringLiteral("function"), QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}}}};
    QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("tool_calls"), QJsonArray{call}}};
    message.insert(QStringLiteral("content"), content ? QJsonValue(*content) : QJsonValue(QJsonValue::Null));
    return json({{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message},
                                                                    {QStringLiteral("finish_reason"), QStringLiteral("tool_calls")}}}}});
}

// The items are numbered from 0: the texts "a" and "b" give msg_0 and msg_1, each with a single
// content part. An empty list gives an empty output array, still with status 200 and a usage
// block.
FakeAiService::Reply FakeAiService::responsesText(const QString &id, const QStringList &texts, const QString &status)
{
    QJsonArray output;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QJsonObject part{{QStringLiteral("type"), QStringLiteral("output_text")},
                               {QStringLiteral("text"), texts.at(i)},
                               {QStringLiteral("annotations"), QJsonArray()}};
        output.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("msg_%1").arg(i)},
                                  {QStringLiteral("type"), QStringLiteral("message")},
                                  {QStringLiteral("role"), QStringLiteral("assistant")},
                                  {QStringLiteral("content"), QJsonArray{part}}});
    }
    return json({{QStringLiteral("id"), id},
                 {QStringLiteral("created_at"), 1760000000},
                 {QStringLiteral("model"), QStringLiteral("gpt-5-mini")},
                 {QStringLiteral("object"), QStringLiteral("response")},
                 {QStringLiteral("output"), output},
                 {QStringLiteral("status"), status},
                 {QStringLiteral("usage"), QJsonObject{{QStringLiteral("input_tokens"), 10},
                                                       {QStringLiteral("output_tokens"), 20},
                                                       {QStringLiteral("total_tokens"), 30}}}});
}

FakeAiService::Reply FakeAiService::json(const QJsonObject &body, int status)
{
    return raw(status, compact(body));
}

FakeAiService::Reply FakeAiService::raw(int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

FakeAiService::Reply FakeAiService::error(int status, const QByteArray &body)
{
    return raw(status, body);
}

FakeAiService::Reply FakeAiService::empty()
{
    return raw(200, {});
}

// Works on its own copy of the reply. Only the Answer action reads the delay, so wrapping hang()
// or dropConnection() changes nothing.
FakeAiService::Reply FakeAiService::slow(Reply reply, std::chrono::milliseconds delay)
{
    reply.delay = delay;
    return reply;
}

FakeAiService::Reply FakeAiService::hang()
{
    Reply reply;
    reply.action = Reply::Action::Hang;
    return reply;
}

FakeAiService::Reply FakeAiService::dropConnection()
{
    Reply reply;
    reply.action = Reply::Action::DropConnection;
    return reply;
}

FakeAiService::FakeAiService(QObject *parent)
    : QAbstractHttpServer(parent)
{
    // Port 0 lets the system pick a free port, so several fakes can run side by side. listen()
    // returns 0 on failure, and baseUrl() then ends in ":0".
    m_port = listen(QHostAddress::LocalHost, 0);
}

QString FakeAiService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

OpenAIService::Configuration FakeAiService::configuration(std::chrono::milliseconds timeout) const
{
    OpenAIService::Configuration configuration;
    configuration.baseUrl = baseUrl();
    configuration.apiKey = QString::fromLatin1(testApiKey);
    configuration.requestTimeout = timeout;
    return configuration;
}

OpenAIService FakeAiService::service(std::chrono::milliseconds timeout) const
{
    return OpenAIService(configuration(timeout));
}

OpenAIService::Factory FakeAiService::serviceFactory(std::chrono::milliseconds timeout) const
{
    const OpenAIService::Configuration fixed = configuration(timeout);
    // The configuration is captured by value, so the factory holds no pointer to this object; the
    // port and time-out stay those of the moment it was made.
    return [fixed] { return OpenAIService(fixed); };
}

void FakeAiService::enqueue(const Reply &reply)
{
    m_script.enqueue(reply);
}

void FakeAiService::enqueue(const QList<Reply> &replies)
{
    for (const Reply &reply : replies)
        m_script.enqueue(reply);
}

QStringList FakeAiService::paths() const
{
    QStringList result;
    for (const RecordedRequest &request : m_requests)
        result.append(request.path);
    return result;
}

bool FakeAiService::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    // path() leaves out the query: /a?b=1 is recorded as /a.
    recorded.path = request.url().path();
    // Lower-case keys are what RecordedRequest::header() looks up. When a header name is repeated,
    // the last value replaces the earlier ones.
    for (const auto &[name, value] : request.headers())
        recorded.headers.insert(name.toLower(), value);
    recorded.body = request.body();
    recorded.json = QJsonDocument::fromJson(recorded.body).object();
    // Recorded before the script is consulted, so requests that hang, are dropped or find no reply
    // left appear in requests() and paths() too.
    m_requests.append(recorded);

    // An immediate 500 lets a test with too few replies fail quickly with a telling message
    // instead of running into the client's time-out.
    if (m_script.isEmpty()) {
        write(socket, 500, R"({"error":{"message":"FakeAiService: no scripted reply left"}})");
        return true;
    }
    const Reply reply = m_script.dequeue();
    switch (reply.action) {
    case Reply::Action::Hang:
        // Held as a QPointer: the entry turns null if the socket is deleted while it waits.
        m_hanging.append(socket);
        return true;
    case Reply::Action::DropConnection:
        // Part of an answer first: a connection closed before any byte would make the client
        // quietly send the request again. Closed in order after those bytes, not reset: a reset
        // lets the client's system drop bytes it has not read yet, which a busy client may not have.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"choi");
        // disconnectFromHost() closes only after the pending bytes are written. The head promises
        // 1000 bytes and just the 6 of the broken-off JSON follow, so the client sees an
        // incomplete body.
        socket->disconnectFromHost();
        return true;
    case Reply::Action::Answer:
        break;
    }
    if (reply.delay.count() <= 0) {
        write(socket, reply.status, reply.body);
        return true;
    }
    // The client may give up during the delay, so the socket is checked again when the timer
    // fires. With this as the timer's context, nothing fires once the fake is destroyed.
    QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(reply.delay, this, [target, reply] {
        if (target && target->state() == QAbstractSocket::ConnectedState)
            write(target, reply.status, reply.body);
    });
    return true;
}

// Counts only sockets that are still connected. Entries of clients that gave up stay in m_hanging
// until answerHanging() discards them, so the list can be longer than this count.
qsizetype FakeAiService::hangingRequests() const
{
    return std::count_if(m_hanging.cbegin(), m_hanging.cend(),
                         [](const QPointer<QTcpSocket> &socket) { return socket && socket->state() == QAbstractSocket::ConnectedState; });
}

// Takes entries from the front and throws away those whose client has gone. With three parked and
// the first closed, the first is dropped, the second answered and the third keeps waiting. Only
// the status and body of the reply are used; its action is ignored like its delay.
bool FakeAiService::answerHanging(const Reply &reply)
{
    while (!m_hanging.isEmpty()) {
        const QPointer<QTcpSocket> socket = m_hanging.takeFirst();
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            write(socket, reply.status, reply.body);
            return true;
        }
    }
    return false;
}

// Neither records the request nor takes a scripted reply.
void FakeAiService::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    write(socket, 404, R"({"error":{"message":"FakeAiService: unknown route"}})");
}

void FakeAiService::write(QTcpSocket *socket, int status, const QByteArray &body)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    head += "Content-Type: application/json\r\n";
    // The connection stays open after the answer, so this length in bytes is what tells the client
    // where the body ends; an empty body sends 0.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head + body);
}
