#include "platform/BulkWorkPool.h"

#include <QThreadPool>

namespace {

Q_GLOBAL_STATIC(QThreadPool, pool)

} // namespace

QThreadPool &bulkWorkPool()
{
    return *pool();
}
