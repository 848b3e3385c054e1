#include "models/Experience.h"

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

Decoded<Experience> Experience::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    Experience entry;
    entry.position_title = reader.requiredText(QStringLiteral("position_title"));
    entry.company_name = reader.requiredText(QStringLiteral("company_name"));
    entry.date_range = reader.optionalText(QStringLiteral("date_range"));
    entry.location = reader.optionalText(QStringLiteral("location"));
    entry.description = reader.optionalText(QStringLiteral("description"));
    if (reader.failed())
        return reader.error();
    return entry;
}

Decoded<QList<Experience>> Experience::listFromJsonText(const QString &text)
{
    const Decoded<QJsonArray> array = parseRowArrayBody(text.toUtf8());
    if (!array)
        return array.error();
    return decodeRowArray<Experience>(array.value(), &Experience::fromJson);
}

size_t qHash(const Experience &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.position_title, entry.company_name);
    seed = hashOptional(entry.date_range, seed);
    seed = hashOptional(entry.location, seed);
    seed = hashOptional(entry.description, seed);
    return seed;
}
