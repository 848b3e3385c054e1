// Why the research of an investor failed, per account and link, in the founder's words: kept from
// the run that reported it until the link's research starts again, for every screen that lists
// the link (the long list, the shortlist's queue, the workflow's step two).
#pragma once

#include "services/failure/Failure.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class ResearchFailures : public QObject
{
    Q_OBJECT
public:
    // What a failed row says before its reason.
    static inline const QString rowOpening = QStringLiteral("Research failed");

    static ResearchFailures &shared();

    // "<why>. <what to do>" for a link whose research failed; none when it did not.
    std::optional<QString> reasonOf(const std::optional<QUuid> &user, const QString &link) const;
    void record(const std::optional<QUuid> &user, const QString &link, const Failure &failure);
    void forget(const std::optional<QUuid> &user, const QString &link);

Q_SIGNALS:
    void changed();

private:
    static QString keyOf(const QUuid &user, const QString &link);

    QHash<QString, QString> m_reasons;
};
