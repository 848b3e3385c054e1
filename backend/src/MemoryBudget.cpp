/*
 * Counts claimed bytes in one atomic number, with movable claims that give their share back when
 * destroyed.
 */
#include "MemoryBudget.h"

#include <utility>

bool MemoryBudget::claim(qint64 bytes)
{
    qint64 held = m_held.load();
    do {
        // A failed exchange reloads the held amount, so the limit is tested again: with 90 of 100
        // held, 20 more is refused.
        if (held + bytes > m_limit)
            return false;
    } while (!m_held.compare_exchange_weak(held, held + bytes));
    return true;
}

MemoryClaim::MemoryClaim(MemoryClaim &&other) noexcept
    : m_budget(std::move(other.m_budget)), m_bytes(std::exchange(other.m_bytes, 0))
{
}

MemoryClaim &MemoryClaim::operator=(MemoryClaim &&other) noexcept
{
    if (this != &other) {
        releaseAll();
        m_budget = std::move(other.m_budget);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

bool MemoryClaim::grow(qint64 more)
{
    if (!m_budget || !m_budget->claim(more))
        return false;
    m_bytes += more;
    return true;
}

void MemoryClaim::releaseAll()
{
    if (m_budget && m_bytes > 0)
        m_budget->release(m_bytes);
    m_bytes = 0;
}
