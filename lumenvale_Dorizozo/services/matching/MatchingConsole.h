// The matching engine's console: its progress lines go to standard output, one per call.
// Tests and benchmarks can route the lines elsewhere.
#pragma once

#include <QString>

#include <functional>

class MatchingConsole
{
public:
    using Sink = std::function<void(const QString &line)>;

    static void print(const QString &line);
    // Replaces standard output as the destination; an empty sink restores it.
    static void setSink(Sink sink);
};
