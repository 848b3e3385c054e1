// Counts the coroutine waits of the process that have begun and not ended yet (a reply, a
// signal, a worker's result, a delay): each wait holds one while it may still resume its
// coroutine. A test program lets them end before its application goes; a frame left suspended
// then would be freed by nobody.
#pragma once

#include <QtGlobal>

class WaitInFlight
{
public:
    WaitInFlight();
    ~WaitInFlight();
    WaitInFlight(const WaitInFlight &) = delete;
    WaitInFlight &operator=(const WaitInFlight &) = delete;

    static qsizetype count();
};
