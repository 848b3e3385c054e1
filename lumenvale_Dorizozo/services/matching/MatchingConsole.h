// The matching engine's console: its lines (which quote the AI service's answers) are printed
// in verbose mode only, one per call.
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
