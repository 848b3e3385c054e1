#include "platform/BulkWorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

Q_GLOBAL_STATIC(QThreadPool, pool)

// Work still running when the application object goes would make fonts and measure texts
// without it, which aborts the program: the application waits for the work first.
void waitForBulkWork()
{
    if (pool.exists())
        pool()->waitForDone();
}

} // namespace

QThreadPool &bulkWorkPool()
{
    static const bool waitedForOnQuit = [] {
        // Run while the application object is destroyed, before its fonts go.
        qAddPostRoutine(&waitForBulkWork);
        return true;
    }();
    Q_UNUSED(waitedForOnQuit);
    return *pool();
}
