/*
 * Stretches or shortens delays by one process-wide factor, atomic so that threads can read and set
 * it without a lock.
 */
#include "platform/DelayScale.h"

#include "platform/WaitInFlight.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<double> g_factor{1.0};
}

double DelayScale::factor()
{
    return g_factor.load();
}

void DelayScale::setFactor(double factor)
{
    // Negative factors become 0, which turns every scaled delay into none.
    g_factor.store(factor < 0.0 ? 0.0 : factor);
}

std::chrono::milliseconds DelayScale::scaled(std::chrono::milliseconds delay)
{
    // Rounds to the nearest millisecond: 25 ms at 0.5 is 12.5 and becomes 13.
    return std::chrono::milliseconds(std::llround(static_cast<double>(delay.count()) * factor()));
}

int DelayScale::scaledMs(int milliseconds)
{
    return static_cast<int>(scaled(std::chrono::milliseconds(milliseconds)).count());
}

QCoro::Task<> DelayScale::sleep(std::chrono::milliseconds delay)
{
    // Lives in the coroutine's frame until the sleep is over.
    const WaitInFlight inFlight;
    co_await QCoro::sleepFor(scaled(delay));
}
