/*
 * Spaces callers in time by handing each a slot one scaled interval after the previous one and
 * suspending its coroutine until then; at factor 1, three calls at once wait about 0, 200 and 400
 * ms.
 */
#include "services/matching/MatchingRateLimiter.h"

#include "platform/DelayScale.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <cmath>

QCoro::Task<> MatchingRateLimiter::waitIfNeeded()
{
    const auto interval = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double, std::milli>(static_cast<double>(minInterval.count()) * DelayScale::factor()));
    const SteadyClock::time_point now = SteadyClock::now();
    // The slot is taken before waiting, so the next caller queues behind it.
    const SteadyClock::time_point slot = m_lastSlot ? std::max(now, *m_lastSlot + interval) : now;
    m_lastSlot = slot;
    if (slot <= now)
        co_return;

    const double waitMs = std::chrono::duration<double, std::milli>(slot - now).count();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // Rounded up because the timer counts whole milliseconds: a wait of 199.4 ms must not end at
    // 199.
    timer.start(std::chrono::milliseconds(static_cast<qint64>(std::ceil(waitMs))));
    co_await timer;
}
