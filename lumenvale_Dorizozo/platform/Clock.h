// The current time as the application sees it; tests move it instead of waiting.
#pragma once

#include <QDateTime>

#include <optional>

class Clock
{
public:
    static QDateTime now();
    static qint64 nowSecs();
    // Pins now() to a fixed time until cleared with std::nullopt.
    static void setFixedNow(std::optional<QDateTime> fixed);
};
