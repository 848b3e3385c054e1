#include "platform/ReplyWait.h"

#include "platform/EventLoopResume.h"
#include "platform/WaitInFlight.h"

// Shared with the connections and the queued resumption, so that they never point into the
// coroutine's frame.
struct ReplyWait::State
{
    std::coroutine_handle<> waiting;
    QMetaObject::Connection finishing;
    QMetaObject::Connection destruction;
    bool over = false;
    bool abandoned = false;
    ReplyResult result;
    // Held while the wait may still resume its coroutine (the state goes with the last of the
    // connections, the queued resumption and the wait itself).
    WaitInFlight inFlight;

    void disconnect()
    {
        QObject::disconnect(finishing);
        QObject::disconnect(destruction);
    }

    // Reads what the reply said and lets it go.
    void take(QNetworkReply *reply)
    {
        over = true;
        disconnect();
        result.finished = true;
        result.error = reply->error();
        result.errorString = reply->errorString();
        result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply is closed: it has no body, and reading it only warns.
        if (reply->isReadable())
            result.body = reply->readAll();
        result.headers = reply->rawHeaderPairs();
        reply->deleteLater();
    }

    static void end(const std::shared_ptr<State> &state)
    {
        resumeFromEventLoop([state] {
            if (!state->abandoned)
                state->waiting.resume();
        });
    }
};

ReplyWait::ReplyWait(QNetworkReply *reply)
    : m_reply(reply)
    , m_state(std::make_shared<State>())
{
}

ReplyWait::~ReplyWait()
{
    if (!m_state)
        return;
    m_state->abandoned = true;
    m_state->over = true;
    m_state->disconnect();
}

bool ReplyWait::await_ready()
{
    if (!m_reply) {
        m_state->over = true;
        return true;
    }
    if (m_reply->isFinished()) {
        m_state->take(m_reply);
        return true;
    }
    return false;
}

void ReplyWait::await_suspend(std::coroutine_handle<> waiting)
{
    m_state->waiting = waiting;
    QNetworkReply *reply = m_reply;
    m_state->finishing = QObject::connect(reply, &QNetworkReply::finished, [state = m_state, reply] {
        if (state->over)
            return;
        state->take(reply);
        State::end(state);
    });
    m_state->destruction = QObject::connect(reply, &QObject::destroyed, [state = m_state] {
        if (state->over)
            return;
        state->over = true;
        state->disconnect();
        State::end(state);
    });
}

ReplyResult ReplyWait::await_resume()
{
    return std::move(m_state->result);
}
