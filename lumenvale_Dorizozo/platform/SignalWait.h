// Awaits the next emission of a signal, as qCoro(sender, signal) does, and also ends the wait
// when the sender is destroyed first. QCoro's own wait never ends for a sender that is gone, and
// the waiting coroutine's frame then stays allocated for good.
//
// The wait is over at the first emission or at the sender's destruction: it disconnects, keeps
// what happened in its result, and resumes the coroutine once, from the event loop (never inside
// the emission or the sender's destructor). The result converts to true when the signal came and
// the sender is still there, so the coroutine may go on using it; after false it must not touch
// the sender. A sender that deletes itself right after signalling (a dialog closed by its own
// button) still tells that it signalled, in `signalled`.
#pragma once

#include "platform/EventLoopResume.h"
#include "platform/WaitInFlight.h"

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

template<typename Sender, typename Signal>
class SignalWait
{
public:
    struct Result
    {
        // The signal came before the sender was destroyed.
        bool signalled = false;
        // The sender was destroyed before the coroutine resumed.
        bool senderGone = true;

        operator bool() const { return signalled && !senderGone; }
    };

    SignalWait(Sender *sender, Signal signal)
        : m_sender(sender)
        , m_signal(signal)
    {
    }
    // The compiler may move the wait into the coroutine's frame before it suspends.
    SignalWait(SignalWait &&) noexcept = default;
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;
    // A coroutine destroyed while it waits leaves nothing connected, or queued, to resume it.
    ~SignalWait()
    {
        if (m_state)
            m_state->abandon();
    }

    bool await_ready() const noexcept { return m_sender.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_state = std::make_shared<State>();
        m_state->waiting = waiting;
        m_state->emission = QObject::connect(m_sender.data(), m_signal, [state = m_state] { State::finish(state, true); });
        m_state->destruction = QObject::connect(m_sender.data(), &QObject::destroyed, [state = m_state] { State::finish(state, false); });
    }

    Result await_resume() const noexcept
    {
        if (!m_state)
            return Result{};
        return Result{m_state->signalled, m_sender.isNull()};
    }

private:
    // Shared with the connections and the queued resumption, so that they never point into the
    // coroutine's frame.
    struct State
    {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection emission;
        QMetaObject::Connection destruction;
        bool over = false;
        bool abandoned = false;
        bool signalled = false;
        // Held while the wait may still resume its coroutine.
        WaitInFlight inFlight;

        void disconnect()
        {
            QObject::disconnect(emission);
            QObject::disconnect(destruction);
        }

        void abandon()
        {
            abandoned = true;
            over = true;
            disconnect();
        }

        static void finish(const std::shared_ptr<State> &state, bool signalCame)
        {
            if (state->over)
                return;
            state->over = true;
            state->disconnect();
            state->signalled = signalCame;
            resumeFromEventLoop([state] {
                if (!state->abandoned)
                    state->waiting.resume();
            });
        }
    };

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::shared_ptr<State> m_state;
};
