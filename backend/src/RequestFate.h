// Whether a request a worker serves may still store its writes. A stop that can wait no longer
// cancels it, and from then on its database connection commits nothing (its transaction rolls
// back); once it has committed, a cancel fails and the request is finished and answered. The
// two sides decide once, atomically, so a request is never both stored and dropped.
#pragma once

#include <atomic>

class RequestFate
{
public:
    // On the worker, at a commit: true when the commit may go ahead (and the request may no
    // longer be cancelled), false when it was cancelled.
    bool mayCommit()
    {
        State expected = State::Open;
        return m_state.compare_exchange_strong(expected, State::Committed) || expected == State::Committed;
    }
    // At a stop: true when the request is cancelled (it has stored nothing and never will),
    // false when it committed already.
    bool cancel()
    {
        State expected = State::Open;
        return m_state.compare_exchange_strong(expected, State::Cancelled) || expected == State::Cancelled;
    }
    bool isCancelled() const { return m_state.load() == State::Cancelled; }

private:
    enum class State { Open, Committed, Cancelled };
    std::atomic<State> m_state{State::Open};
};
