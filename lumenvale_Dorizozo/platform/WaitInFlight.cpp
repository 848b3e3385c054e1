#include "platform/WaitInFlight.h"

#include <atomic>

namespace {

std::atomic<qsizetype> waitsInFlight{0};

} // namespace

WaitInFlight::WaitInFlight()
{
    ++waitsInFlight;
}

WaitInFlight::~WaitInFlight()
{
    --waitsInFlight;
}

qsizetype WaitInFlight::count()
{
    return waitsInFlight.load();
}
