// Every real wait in the application goes through here, so tests can shrink waits by a factor
// instead of sleeping for them.
#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>

class DelayScale
{
public:
    static double factor();
    static void setFactor(double factor);

    static std::chrono::milliseconds scaled(std::chrono::milliseconds delay);
    static int scaledMs(int milliseconds);

    // co_await DelayScale::sleep(2s) waits two seconds times the factor.
    static QCoro::Task<> sleep(std::chrono::milliseconds delay);
};
