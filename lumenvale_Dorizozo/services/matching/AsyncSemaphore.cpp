#include "services/matching/AsyncSemaphore.h"

#include <QCoro/QCoroSignal>

// One waiting acquire(); granted() is emitted once a permit is handed to it.
class AsyncSemaphore::Waiter : public QObject
{
    Q_OBJECT
public:
    bool isGranted = false;

Q_SIGNALS:
    void granted();
};

AsyncSemaphore::Permit::Permit(AsyncSemaphore *semaphore)
    : m_semaphore(semaphore)
{
}

AsyncSemaphore::Permit::Permit(Permit &&other) noexcept
    : m_semaphore(std::exchange(other.m_semaphore, nullptr))
{
}

AsyncSemaphore::Permit &AsyncSemaphore::Permit::operator=(Permit &&other) noexcept
{
    if (this != &other) {
        release();
        m_semaphore = std::exchange(other.m_semaphore, nullptr);
    }
    return *this;
}

AsyncSemaphore::Permit::~Permit()
{
    release();
}

void AsyncSemaphore::Permit::release()
{
    if (m_semaphore)
        m_semaphore->release();
    m_semaphore = nullptr;
}

AsyncSemaphore::AsyncSemaphore(int permits, QObject *parent)
    : QObject(parent)
    , m_available(permits)
{
}

QCoro::Task<AsyncSemaphore::Permit> AsyncSemaphore::acquire()
{
    if (m_available > 0 && m_waiters.empty()) {
        --m_available;
        co_return Permit(this);
    }
    auto waiter = std::make_shared<Waiter>();
    // The waiter is parented to nothing: it outlives the semaphore if need be, and the
    // semaphore's destruction wakes it through destroyed().
    QPointer<AsyncSemaphore> self(this);
    m_waiters.push_back(waiter);
    QObject::connect(this, &QObject::destroyed, waiter.get(), &Waiter::granted, Qt::QueuedConnection);
    co_await qCoro(waiter.get(), &Waiter::granted);
    if (!self || !waiter->isGranted)
        co_return Permit();
    co_return Permit(self.data());
}

void AsyncSemaphore::release()
{
    if (m_waiters.empty()) {
        ++m_available;
        return;
    }
    std::shared_ptr<Waiter> next = m_waiters.front();
    m_waiters.pop_front();
    next->isGranted = true;
    // Resumed from the event loop, not inside the releasing coroutine's frame.
    QMetaObject::invokeMethod(next.get(), &Waiter::granted, Qt::QueuedConnection);
}

#include "AsyncSemaphore.moc"
