// One line of console output, flushed at once so it interleaves correctly with child output.
#pragma once

#include <QString>

#include <iostream>

inline void printConsoleLine(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}
