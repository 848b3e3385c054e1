// Awaits the end of a network reply: the coroutine resumes once, from the event loop, with what
// the reply said, and nothing stays connected to the reply afterwards. Qt can finish a reply twice
// (one aborted while its start was still queued sends its request anyway and finishes again when
// that connection closes); a wait that stayed connected would resume a coroutine that had ended.
//
// The wait takes the reply: once it has finished it is deleted later, so read everything from the
// result, never from the reply. A reply destroyed unfinished (with its network manager) ends the
// wait too, with `finished` false.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <coroutine>
#include <memory>

struct ReplyResult
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::OperationCanceledError;
    QString errorString = QStringLiteral("The request was closed before it finished.");
    // 0 when no HTTP answer arrived.
    int httpStatus = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
};

class ReplyWait
{
public:
    explicit ReplyWait(QNetworkReply *reply);
    // The compiler may move the wait into the coroutine's frame before it suspends.
    ReplyWait(ReplyWait &&) noexcept = default;
    ReplyWait(const ReplyWait &) = delete;
    ReplyWait &operator=(const ReplyWait &) = delete;
    // A coroutine destroyed while it waits leaves nothing connected, or queued, to resume it.
    ~ReplyWait();

    bool await_ready();
    void await_suspend(std::coroutine_handle<> waiting);
    ReplyResult await_resume();

private:
    struct State;

    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<State> m_state;
};
