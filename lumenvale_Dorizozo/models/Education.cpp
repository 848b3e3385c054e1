#include "models/Education.h"

#include "models/JsonRowReader.h"

#include <QHashFunctions>

namespace {

// Absent and present-but-empty hash differently, as they compare differently.
size_t hashOptional(const std::optional<QString> &value, size_t seed)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? qHash(*value, seed) : seed;
}

} // namespace

Decoded<Education> Education::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    Education entry;
    entry.institution_name = reader.requiredText(QStringLiteral("institution_name"));
    entry.degree = reader.requiredText(QStringLiteral("degree"));
    entry.field_of_study = reader.optionalText(QStringLiteral("field_of_study"));
    entry.date_range = reader.optionalText(QStringLiteral("date_range"));
    if (reader.failed())
        return reader.error();
    return entry;
}

Decoded<QList<Education>> Education::listFromJsonText(const QString &text)
{
    const Decoded<QJsonArray> array = parseRowArrayBody(text.toUtf8());
    if (!array)
        return array.error();
    return decodeRowArray<Education>(array.value(), &Education::fromJson);
}

size_t qHash(const Education &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.institution_name, entry.degree);
    seed = hashOptional(entry.field_of_study, seed);
    seed = hashOptional(entry.date_range, seed);
    return seed;
}
