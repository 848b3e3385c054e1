// Named notifications between screens and services. Observers are tied to a receiver object,
// so they end with it; posts from any thread are delivered on the main thread in posting order.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariantMap &info)>;

    static NotificationCenter &shared();

    // On the main thread the observers run before post() returns; from another thread the
    // post is queued to the main thread.
    void post(const QString &name, const QVariantMap &info = {});

    // Returns an id for removeObserver(); the observation also ends when receiver is destroyed.
    int observe(const QString &name, QObject *receiver, Handler handler);
    void removeObserver(int id);
    void removeObservers(QObject *receiver);

private:
    struct Observer
    {
        int id;
        QString name;
        QPointer<QObject> receiver;
        Handler handler;
    };

    NotificationCenter();
    void deliver(const QString &name, const QVariantMap &info);
    void dropDeadObservers();

    QList<Observer> m_observers;
    int m_nextId = 1;
};
