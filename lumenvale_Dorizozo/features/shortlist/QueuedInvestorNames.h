// The names of queued investors as their placeholder rows show them, found in the investor
// directory by one query per batch of links (every link form at once) and kept by link; a link
// the directory does not know is named after its profile path.
#pragma once

#include "platform/backend/BackendClient.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QueuedInvestorNames : public QObject
{
    Q_OBJECT
public:
    explicit QueuedInvestorNames(QObject *parent = nullptr, QPointer<BackendClient> client = nullptr);

    // The name found for a link; empty while it has not been looked up.
    QString name(const QString &link) const { return m_names.value(link); }
    // Looks up the links that have no name yet and are not being looked up, in one query.
    void request(const QStringList &links);

Q_SIGNALS:
    void namesChanged();

private:
    QCoro::Task<> lookUp(QStringList links);

    QPointer<BackendClient> m_client;
    QHash<QString, QString> m_names;
    QSet<QString> m_pending;
};
