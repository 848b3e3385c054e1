// The one request spacer of the matching engine: every AI request waits here for its own
// slot, at least the minimum interval after the slot before it, so a burst of callers leaves
// one by one instead of all at once.
#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class MatchingRateLimiter
{
public:
    static constexpr std::chrono::milliseconds minInterval{200};

    // Returns when the caller may send. The interval is scaled by DelayScale.
    QCoro::Task<> waitIfNeeded();

private:
    using SteadyClock = std::chrono::steady_clock;

    // The slot given to the latest caller; absent until the first request.
    std::optional<SteadyClock::time_point> m_lastSlot;
};
