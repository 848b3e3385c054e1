// The current call stack as symbol lines (glibc backtrace_symbols), for diagnostics that print
// where a call came from.
#pragma once

#include <QStringList>

class CallStack
{
public:
    static QStringList symbols();
};
