// A stand-in for the AI completion service on 127.0.0.1 and a free port: it records every
// request and answers from a per-test script of canned replies.
//
// It runs on the main thread, like the client: both are event driven, so the nested event
// loop of runTask() (or waitFor()) serves the fake while a test co_awaits the client. Nothing
// here blocks; slow replies wait on timers and hanging ones leave the socket open.
#pragma once

#include "services/ai/OpenAIService.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <chrono>
#include <optional>

class FakeAiService : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct RecordedRequest
    {
        QByteArray method;
        QString path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QJsonObject json; // the body parsed as a JSON object; empty when it is not one

        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    struct Reply
    {
        enum class Action { Answer, Hang, DropConnection };
        Action action = Action::Answer;
        int status = 200;
        QByteArray body;
        std::chrono::milliseconds delay{0};
    };

    static constexpr const char *testApiKey = "sk-test-fake-key-0123456789";

    // A chat completion whose first choice carries `content` (absent when nullopt).
    static Reply chatText(const std::optional<QString> &content, const QString &finishReason = QStringLiteral("stop"),
                          bool withUsage = true);
    // A chat completion whose first choice calls `name` with `arguments` (JSON text).
    static Reply chatToolCall(const QString &name, const QString &arguments,
                              const std::optional<QString> &content = std::nullopt);
    // A Responses API answer with one "message" item per text.
    static Reply responsesText(const QString &id, const QStringList &texts, const QString &status = QStringLiteral("completed"));
    static Reply json(const QJsonObject &body, int status = 200);
    static Reply raw(int status, const QByteArray &body);
    static Reply error(int status, const QByteArray &body);
    static Reply empty();
    // `reply`, sent only after `delay`.
    static Reply slow(Reply reply, std::chrono::milliseconds delay);
    // Never answers by itself; the connection stays open until the client gives up or the test
    // answers it with answerHanging().
    static Reply hang();
    // Closes the connection in the middle of an answer.
    static Reply dropConnection();

    explicit FakeAiService(QObject *parent = nullptr);

    quint16 port() const { return m_port; }
    QString baseUrl() const;
    // A client configuration aimed at this fake, with a short time-out for tests.
    OpenAIService::Configuration configuration(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    OpenAIService service(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    OpenAIService::Factory serviceFactory(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    void enqueue(const Reply &reply);
    void enqueue(const QList<Reply> &replies);
    qsizetype pendingReplies() const { return m_script.size(); }
    // Requests answered with hang() that still wait for their answer.
    qsizetype hangingRequests() const;
    // Answers the oldest request still hanging with reply (its delay ignored); false when none hangs.
    bool answerHanging(const Reply &reply);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    RecordedRequest lastRequest() const { return m_requests.isEmpty() ? RecordedRequest{} : m_requests.constLast(); }
    // Paths of the recorded requests, in order.
    QStringList paths() const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static void write(QTcpSocket *socket, int status, const QByteArray &body);

    quint16 m_port = 0;
    QQueue<Reply> m_script;
    QList<QPointer<QTcpSocket>> m_hanging;
    QList<RecordedRequest> m_requests;
};
