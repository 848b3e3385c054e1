// The one budget for what the HTTP server holds in memory of requests and answers: bodies being
// read or waiting to be served, and answers not yet taken by the system. The server's thread and
// the workers claim from it; what does not fit is kept in a file or waits for room.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

class MemoryBudget
{
public:
    explicit MemoryBudget(qint64 limit) : m_limit(limit) {}

    qint64 limit() const { return m_limit; }
    qint64 held() const { return m_held.load(); }
    // Takes the bytes if they fit within the limit with everything held; false takes nothing.
    bool claim(qint64 bytes);
    void release(qint64 bytes) { m_held.fetch_sub(bytes); }

private:
    const qint64 m_limit;
    std::atomic<qint64> m_held = 0;
};

// Bytes claimed from a budget for one body or answer, given back when it goes.
class MemoryClaim
{
public:
    MemoryClaim() = default;
    explicit MemoryClaim(std::shared_ptr<MemoryBudget> budget) : m_budget(std::move(budget)) {}
    MemoryClaim(MemoryClaim &&other) noexcept;
    MemoryClaim &operator=(MemoryClaim &&other) noexcept;
    MemoryClaim(const MemoryClaim &) = delete;
    MemoryClaim &operator=(const MemoryClaim &) = delete;
    ~MemoryClaim() { releaseAll(); }

    qint64 bytes() const { return m_bytes; }
    // Claims `more` bytes on top of what is held; false claims nothing.
    bool grow(qint64 more);
    void releaseAll();

private:
    std::shared_ptr<MemoryBudget> m_budget;
    qint64 m_bytes = 0;
};
