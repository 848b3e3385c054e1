// Awaits the next emission of a signal, as qCoro(sender, signal) does, and also ends the wait
// when the sender is destroyed first. QCoro's own wait never ends for a sender that is gone, and
// the waiting coroutine's frame then stays allocated for good. co_await gives true when the
// signal came, false when the sender went (or was gone already): after false the coroutine must
// not touch the sender. Keep the result in a variable before testing it: GCC 12 breaks the
// coroutine's frame for "if (!co_await ...) co_return;" inside a loop.
#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

template<typename Sender, typename Signal>
class SignalWait
{
public:
    SignalWait(Sender *sender, Signal signal)
        : m_sender(sender)
        , m_signal(signal)
    {
    }
    // The compiler may move the wait into the coroutine's frame before it suspends.
    SignalWait(SignalWait &&) noexcept = default;
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;
    // A coroutine destroyed while it waits leaves nothing connected to resume it.
    ~SignalWait()
    {
        if (m_state)
            m_state->end();
    }

    bool await_ready() const noexcept { return m_sender.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_state = std::make_shared<State>();
        m_state->waiting = waiting;
        // The emission resumes the coroutine from the event loop, as QCoro's wait does. A call
        // still queued when the wait is over finds it over and does nothing.
        m_state->emission = QObject::connect(
            m_sender.data(), m_signal, m_sender.data(), [state = m_state] { state->finish(true); }, Qt::QueuedConnection);
        m_state->destruction = QObject::connect(m_sender.data(), &QObject::destroyed, [state = m_state] { state->finish(false); });
    }

    bool await_resume() const noexcept { return m_state && m_state->emitted; }

private:
    // Shared with the connections, so that they never point into the coroutine's frame.
    struct State
    {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection emission;
        QMetaObject::Connection destruction;
        bool over = false;
        bool emitted = false;

        void end()
        {
            over = true;
            QObject::disconnect(emission);
            QObject::disconnect(destruction);
        }

        void finish(bool signalCame)
        {
            if (over)
                return;
            end();
            emitted = signalCame;
            waiting.resume();
        }
    };

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::shared_ptr<State> m_state;
};
