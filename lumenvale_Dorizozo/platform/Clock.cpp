/*
 * Gives the pinned time while one is set, otherwise the system's current time in UTC.
 */
#include "platform/Clock.h"

namespace {
std::optional<QDateTime> g_fixedNow;
}

QDateTime Clock::now()
{
    return g_fixedNow ? *g_fixedNow : QDateTime::currentDateTimeUtc();
}

qint64 Clock::nowSecs()
{
    return now().toSecsSinceEpoch();
}

void Clock::setFixedNow(std::optional<QDateTime> fixed)
{
    g_fixedNow = std::move(fixed);
}
