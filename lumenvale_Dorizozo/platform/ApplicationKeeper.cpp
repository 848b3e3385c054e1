/*
 * Keeps one QObject per name, parented to the application object, which deletes it at the end.
 */
#include "platform/ApplicationKeeper.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

QObject &applicationKeeper(const QString &name)
{
    static QHash<QString, QPointer<QObject>> keepers;
    QPointer<QObject> &keeper = keepers[name];
    // The QPointer turns null once its object is destroyed, so the next call makes a new one.
    if (!keeper) {
        keeper = new QObject(QCoreApplication::instance());
        keeper->setObjectName(name);
    }
    return *keeper;
}
