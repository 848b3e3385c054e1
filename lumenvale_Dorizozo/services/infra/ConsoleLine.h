// One console line: to the in-app log viewer, and to standard output in verbose mode.
#pragma once

#include "platform/ConsoleOutput.h"

inline void printConsoleLine(const QString &line)
{
    ConsoleOutput::printLine(line);
}
