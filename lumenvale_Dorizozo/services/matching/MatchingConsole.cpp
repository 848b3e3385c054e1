/*
 * Hands each line to the installed sink, or to ConsoleOutput while none is set; the sink is one
 * static shared by the whole process.
 */
#include "services/matching/MatchingConsole.h"

#include "platform/ConsoleOutput.h"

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
    ConsoleOutput::printPrivateLine(line);
}

void MatchingConsole::setSink(Sink sink)
{
    currentSink() = std::move(sink);
}
