// Holds every read of long stored research lists on its worker until released, so a test can act
// while a founder's queue is still being read; reads pass freely again once it goes.
#pragma once

#include "services/research/ResearchQueueStore.h"

#include <QSemaphore>

#include <memory>

class HeldQueueReads
{
public:
    HeldQueueReads()
    {
        ResearchQueueStore::setBeforeReadForTesting([gate = m_gate] { gate->acquire(); });
    }
    ~HeldQueueReads()
    {
        release();
        ResearchQueueStore::setBeforeReadForTesting({});
    }
    HeldQueueReads(const HeldQueueReads &) = delete;
    HeldQueueReads &operator=(const HeldQueueReads &) = delete;

    // Lets every read held now, and every later one, go on.
    void release()
    {
        if (!m_released)
            m_gate->release(heldAtMost);
        m_released = true;
    }

private:
    static constexpr int heldAtMost = 1000;
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    bool m_released = false;
};
