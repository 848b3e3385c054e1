/*
 * Turns research queue entries into JSON and back, singly or as a whole array. Decoding reads the
 * fields first, then checks the two values that need more than being text: the status word and the
 * UUID. Encoding writes the same keys, and the list forms apply the single-entry ones to each
 * element.
 */
#include "services/research/InvestorData.h"

#include "models/JsonRowReader.h"
#include "models/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>

InvestorData InvestorData::pending(const QString &link, std::optional<QUuid> investorId)
{
    InvestorData entry;
    entry.linkedinLink = link;
    entry.investorId = investorId;
    return entry;
}

Decoded<InvestorData> InvestorData::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    InvestorData entry;
    entry.linkedinLink = reader.requiredText(QStringLiteral("linkedinLink"));
    const QString statusText = reader.requiredText(QStringLiteral("status"));
    const std::optional<QString> investorIdText = reader.optionalText(QStringLiteral("investorId"));
    // One check covers the three reads above, so a missing link or status returns here before the
    // status text is interpreted.
    if (reader.failed())
        return reader.error();

    const std::optional<ConnectionStatus> status = ConnectionStatuses::fromRawValue(statusText);
    if (!status) {
        return DecodeError{DecodeError::Kind::DataCorrupted, QStringLiteral("status"),
                           QStringLiteral("not a research status: %1").arg(statusText)};
    }
    entry.status = *status;
    // A missing or null value skips this block and leaves the entry without an investor; text that
    // is no UUID refuses the entry.
    if (investorIdText) {
        entry.investorId = UuidText::parse(*investorIdText);
        if (!entry.investorId)
            return DecodeError{DecodeError::Kind::DataCorrupted, QStringLiteral("investorId"), QStringLiteral("not a UUID")};
    }
    return entry;
}

QJsonObject InvestorData::toJson() const
{
    QJsonObject object{{QStringLiteral("linkedinLink"), linkedinLink}, {QStringLiteral("status"), ConnectionStatuses::rawValue(status)}};
    if (investorId)
        object.insert(QStringLiteral("investorId"), UuidText::upper(*investorId));
    return object;
}

Decoded<QList<InvestorData>> InvestorData::listFromJson(const QByteArray &json)
{
    return decodeRowArrayBody<InvestorData>(json, &InvestorData::fromJson);
}

QByteArray InvestorData::listToJson(const QList<InvestorData> &entries)
{
    QJsonArray array;
    for (const InvestorData &entry : entries)
        array.append(entry.toJson());
    // InvestorQueueEncoder joins compact entries with bare commas to produce these same bytes, so
    // a change of format here must be made there too.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}
