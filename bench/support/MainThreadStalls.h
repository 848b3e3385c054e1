// The longest gap between the ticks of a 1 ms timer on the main thread while it lives, and the
// most processor time the main thread spent within one gap (on a loaded machine a gap also holds
// the time the thread waited for a processor, so this is the part the code itself is to blame
// for). With DORIZOZO_STALL_TRACE set, each gap of 20 ms or more is printed to standard error with
// its processor time, the step it followed and its times on the monotonic clock (the clock "perf
// record -k CLOCK_MONOTONIC" stamps its samples with), so a profile can be cut to the stalls.
#pragma once

#include <QTimer>

#include <chrono>

class MainThreadStalls
{
public:
    MainThreadStalls();

    // Names the step that starts now, for the trace.
    void mark(const char *step);
    double longestMs();
    double longestCpuMs();

private:
    using Clock = std::chrono::steady_clock;

    void tick();

    QTimer m_ticks;
    const bool m_traced;
    const char *m_step = "start";
    Clock::time_point m_last;
    std::chrono::nanoseconds m_lastCpu{0};
    std::chrono::nanoseconds m_longest{0};
    std::chrono::nanoseconds m_longestCpu{0};
};
