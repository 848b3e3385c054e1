/*
 * Turns the calling thread's return addresses into text, one line per frame, at most 64.
 */
#include "platform/CallStack.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>

QStringList CallStack::symbols()
{
    std::array<void *, 64> frames{};
    const int depth = backtrace(frames.data(), static_cast<int>(frames.size()));
    char **names = backtrace_symbols(frames.data(), depth);
    QStringList lines;
    if (!names)
        return lines;
    for (int frame = 0; frame < depth; ++frame)
        lines.append(QString::fromLocal8Bit(names[frame]));
    // The array and its strings are one malloc block, so a single free releases both.
    std::free(names);
    return lines;
}
