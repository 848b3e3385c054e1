#include "CrashPoint.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>

void CrashPoint::reach(const char *step)
{
    static const QByteArray chosen = qgetenv("DORIZOZO_TEST_CRASH_POINT");
    if (!chosen.isEmpty() && chosen == step)
        std::raise(SIGKILL);
}
