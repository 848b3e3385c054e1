// Holds every worker of the app's pool for large work busy until released (or the end of the
// scope), so a test can act while a file read, an index or a decode it queued has not run yet.
#pragma once

#include "platform/BulkWorkPool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

class HeldBulkWorkers
{
public:
    HeldBulkWorkers()
        : m_workers(bulkWorkPool().maxThreadCount())
    {
        // A worker gives up waiting on its own after a while, so a failed test never hangs.
        for (int worker = 0; worker < m_workers; ++worker)
            bulkWorkPool().start([gate = m_gate] { gate->tryAcquire(1, 60000); });
    }
    ~HeldBulkWorkers() { release(); }
    HeldBulkWorkers(const HeldBulkWorkers &) = delete;
    HeldBulkWorkers &operator=(const HeldBulkWorkers &) = delete;

    void release()
    {
        if (!m_released)
            m_gate->release(m_workers);
        m_released = true;
    }

private:
    int m_workers;
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    bool m_released = false;
};
