#include "features/search/ColumnFilter.h"

#include "models/JsonRowReader.h"
#include "models/UuidText.h"

ColumnFilter::ColumnFilter(bool active, QString text, bool matches)
    : id(UuidText::random())
    , isActive(active)
    , value(std::move(text))
    , matchesSearch(matches)
{
}

QJsonObject ColumnFilter::toJson() const
{
    return {{QStringLiteral("id"), UuidText::upper(id)},
            {QStringLiteral("isActive"), isActive},
            {QStringLiteral("value"), value},
            {QStringLiteral("matchesSearch"), matchesSearch}};
}

Decoded<ColumnFilter> ColumnFilter::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    const bool active = reader.requiredFlag(QStringLiteral("isActive"));
    const QString text = reader.requiredText(QStringLiteral("value"));
    const bool matches = reader.requiredFlag(QStringLiteral("matchesSearch"));
    if (reader.failed())
        return reader.error();
    return ColumnFilter(active, text, matches);
}

QJsonArray ColumnFilter::listToJson(const QList<ColumnFilter> &filters)
{
    QJsonArray array;
    for (const ColumnFilter &filter : filters)
        array.append(filter.toJson());
    return array;
}

Decoded<QList<ColumnFilter>> ColumnFilter::listFromJson(const QJsonValue &value, const QString &key)
{
    if (!value.isArray())
        return DecodeError{value.isUndefined() ? DecodeError::Kind::KeyNotFound : DecodeError::Kind::TypeMismatch, key};
    return decodeRowArray<ColumnFilter>(value.toArray(), &ColumnFilter::fromJson);
}

QStringList ColumnFilter::activeValues(const QList<ColumnFilter> &filters)
{
    QStringList values;
    for (const ColumnFilter &filter : filters)
        if (filter.isActive)
            values.append(filter.value);
    return values;
}
