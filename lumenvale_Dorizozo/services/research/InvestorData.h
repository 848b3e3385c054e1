// One entry of the research queue: an investor's LinkedIn link with its research status, and
// the investor directory row it came from when known. Stored as JSON without its id: a decoded
// entry gets a new one, so entries are matched across loads by their link.
#pragma once

#include "models/Decoded.h"
#include "services/research/ConnectionStatus.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct InvestorData
{
    QUuid id = QUuid::createUuid();
    QString linkedinLink;
    ConnectionStatus status = ConnectionStatus::Pending;
    std::optional<QUuid> investorId;

    // A new pending entry for a link.
    static InvestorData pending(const QString &link, std::optional<QUuid> investorId = std::nullopt);

    // "id" is never read; "investorId" may be missing or null but must be a UUID when present.
    static Decoded<InvestorData> fromJson(const QJsonObject &object);
    // The id is left out (a long queue's ids made most of its stored size), and "investorId"
    // when there is none.
    QJsonObject toJson() const;

    // The stored form of a whole queue: a JSON array; one bad element fails the whole list.
    static Decoded<QList<InvestorData>> listFromJson(const QByteArray &json);
    static QByteArray listToJson(const QList<InvestorData> &entries);

    bool operator==(const InvestorData &other) const = default;
};
