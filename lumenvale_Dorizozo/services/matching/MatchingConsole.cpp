#include "services/matching/MatchingConsole.h"

#include <iostream>

namespace {

MatchingConsole::Sink &currentSink()
{
    static MatchingConsole::Sink sink;
    return sink;
}

} // namespace

void MatchingConsole::print(const QString &line)
{
    if (const Sink &sink = currentSink()) {
        sink(line);
        return;
    }
    std::cout << line.toStdString() << std::endl;
}

void MatchingConsole::setSink(Sink sink)
{
    currentSink() = std::move(sink);
}
