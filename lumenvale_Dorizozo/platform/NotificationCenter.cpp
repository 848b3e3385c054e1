/*
 * Keeps a list of observers and calls the handlers registered under a posted name. post() runs
 * deliver() directly on the center's own thread and queues it there from others. The observer list
 * has no lock, so observe() and the remove calls belong on that thread too.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

NotificationCenter &NotificationCenter::shared()
{
    static NotificationCenter *instance = new NotificationCenter;
    return *instance;
}

NotificationCenter::NotificationCenter()
{
    // The first call to shared() may come from a worker thread; queued posts must still run in the
    // application's thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

void NotificationCenter::post(const QString &name, const QVariantMap &info)
{
    if (QThread::currentThread() == thread()) {
        deliver(name, info);
        return;
    }
    QMetaObject::invokeMethod(this, [this, name, info] { deliver(name, info); }, Qt::QueuedConnection);
}

int NotificationCenter::observe(const QString &name, QObject *receiver, Handler handler)
{
    Q_ASSERT(receiver);
    const int id = m_nextId++;
    m_observers.append({id, name, receiver, std::move(handler)});
    return id;
}

void NotificationCenter::removeObserver(int id)
{
    m_observers.removeIf([id](const Observer &o) { return o.id == id; });
}

void NotificationCenter::removeObservers(QObject *receiver)
{
    m_observers.removeIf([receiver](const Observer &o) { return o.receiver == receiver; });
}

void NotificationCenter::deliver(const QString &name, const QVariantMap &info)
{
    dropDeadObservers();
    // A handler may add or remove observers, so walk a snapshot and re-check each receiver.
    const QList<Observer> snapshot = m_observers;
    for (const Observer &observer : snapshot) {
        if (observer.name != name || observer.receiver.isNull())
            continue;
        // A handler run earlier in this round may have removed this observer, which the snapshot
        // still holds; ids are not reused, so the id settles it.
        const bool stillObserving = std::any_of(m_observers.cbegin(), m_observers.cend(),
                                                [&](const Observer &o) { return o.id == observer.id; });
        if (stillObserving)
            observer.handler(info);
    }
}

void NotificationCenter::dropDeadObservers()
{
    m_observers.removeIf([](const Observer &o) { return o.receiver.isNull(); });
}
