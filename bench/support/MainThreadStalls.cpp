/*
 * Measures how long the main thread goes without returning to its event loop. Every tick, from the
 * timer or from a direct call, closes the gap since the previous one and updates both maxima. All
 * state is unguarded, so everything must run on the thread that made the object.
 */
#include "MainThreadStalls.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::chrono::milliseconds tracedStall{20};

// The processor time the calling (main) thread has used.
std::chrono::nanoseconds threadCpu()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

double secondsOf(std::chrono::steady_clock::time_point at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

} // namespace

MainThreadStalls::MainThreadStalls()
    : m_traced(qEnvironmentVariableIsSet("DORIZOZO_STALL_TRACE"))
{
    m_ticks.setTimerType(Qt::PreciseTimer);
    m_ticks.setInterval(1);
    QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
    m_last = Clock::now();
    m_lastCpu = threadCpu();
    m_ticks.start();
}

void MainThreadStalls::mark(const char *step)
{
    // Closes the running gap first, so its time is charged to the step that is ending. The name is
    // kept as a pointer and must stay valid, as a literal does.
    tick();
    m_step = step;
}

double MainThreadStalls::longestMs()
{
    // Counts a stall that no timer tick has closed yet.
    tick();
    return static_cast<double>(m_longest.count()) / 1e6;
}

double MainThreadStalls::longestCpuMs()
{
    tick();
    return static_cast<double>(m_longestCpu.count()) / 1e6;
}

void MainThreadStalls::tick()
{
    const Clock::time_point at = Clock::now();
    const std::chrono::nanoseconds cpu = threadCpu();
    const std::chrono::nanoseconds gap = at - m_last;
    const std::chrono::nanoseconds gapCpu = cpu - m_lastCpu;
    // The maxima are independent: gaps of 30 ms with 5 ms processor and 12 ms with 11 ms give 30
    // and 11.
    m_longest = std::max(m_longest, gap);
    m_longestCpu = std::max(m_longestCpu, gapCpu);
    if (m_traced && gap >= tracedStall)
        std::fprintf(stderr, "stall %7.1f ms (%7.1f ms processor) in %-24s from %.6f to %.6f\n", static_cast<double>(gap.count()) / 1e6,
                     static_cast<double>(gapCpu.count()) / 1e6, m_step, secondsOf(m_last), secondsOf(at));
    m_last = at;
    m_lastCpu = cpu;
}
