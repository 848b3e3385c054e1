/*
 * Converts list rows to and from compact JSON, and makes a row from a queue entry. The two list
 * functions go through fromJson and toJson for each row, so the shape of a row is decided in those
 * two alone. A row without researched data is written without a supabaseData key, and fromJson
 * reads a missing key back as an empty optional.
 */
#include "services/research/CombinedProfileData.h"

#include "models/JsonRowReader.h"

#include <QJsonArray>
#include <QJsonDocument>

CombinedProfileData CombinedProfileData::forEntry(const InvestorData &entry, std::optional<SupabaseProfile> row)
{
    CombinedProfileData combined;
    combined.linkedinUrl = entry.linkedinLink;
    combined.status = ConnectionStatuses::rawValue(entry.status);
    combined.supabaseData = std::move(row);
    return combined;
}

Decoded<CombinedProfileData> CombinedProfileData::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    CombinedProfileData combined;
    combined.linkedinUrl = reader.requiredText(QStringLiteral("linkedinUrl"));
    combined.status = reader.requiredText(QStringLiteral("status"));
    const std::optional<QJsonValue> row = reader.presentValue(QStringLiteral("supabaseData"));
    // One check covers the three reads above, and comes before row is used.
    if (reader.failed())
        return reader.error();
    if (row) {
        // toObject() turns a value of another type into an empty object, so the type is checked
        // first and the error can name the key.
        if (!row->isObject())
            return DecodeError{DecodeError::Kind::TypeMismatch, QStringLiteral("supabaseData"), QStringLiteral("expected an object")};
        Decoded<SupabaseProfile> profile = SupabaseProfile::fromJson(row->toObject());
        if (!profile)
            return profile.error();
        combined.supabaseData = std::move(profile).value();
    }
    return combined;
}

QJsonObject CombinedProfileData::toJson() const
{
    QJsonObject object{{QStringLiteral("linkedinUrl"), linkedinUrl}, {QStringLiteral("status"), status}};
    if (supabaseData)
        object.insert(QStringLiteral("supabaseData"), supabaseData->toJson());
    return object;
}

Decoded<QList<CombinedProfileData>> CombinedProfileData::listFromJson(const QByteArray &json)
{
    return decodeRowArrayBody<CombinedProfileData>(json, &CombinedProfileData::fromJson);
}

QByteArray CombinedProfileData::listToJson(const QList<CombinedProfileData> &rows)
{
    QJsonArray array;
    for (const CombinedProfileData &row : rows)
        array.append(row.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}
