// A counting semaphore for coroutines on the main thread: acquire() waits, in arrival order,
// until one of the permits is free. Used to bound how many investors are analysed at once.
#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>

class AsyncSemaphore : public QObject
{
    Q_OBJECT
public:
    // Releases the permit on destruction unless the semaphore is gone.
    class Permit
    {
    public:
        Permit() = default;
        explicit Permit(AsyncSemaphore *semaphore);
        Permit(Permit &&other) noexcept;
        Permit &operator=(Permit &&other) noexcept;
        Permit(const Permit &) = delete;
        Permit &operator=(const Permit &) = delete;
        ~Permit();

    private:
        void release();
        QPointer<AsyncSemaphore> m_semaphore;
    };

    explicit AsyncSemaphore(int permits, QObject *parent = nullptr);

    // Waits for a permit; an empty permit when the semaphore was destroyed meanwhile.
    QCoro::Task<Permit> acquire();

    int available() const { return m_available; }
    int waiting() const { return static_cast<int>(m_waiters.size()); }

private:
    class Waiter;

    void release();

    int m_available = 0;
    std::deque<std::shared_ptr<Waiter>> m_waiters;
};
