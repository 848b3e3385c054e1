/*
 * Reads work entries from JSON rows and hashes them. The list reader hands each array element to
 * fromJson.
 */
#include "models/Experience.h"

#include "models/JsonRowReader.h"
#include "models/OptionalColumn.h"

Decoded<Experience> Experience::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    Experience entry;
    entry.position_title = reader.requiredText(QStringLiteral("position_title"));
    entry.company_name = reader.requiredText(QStringLiteral("company_name"));
    entry.date_range = reader.optionalText(QStringLiteral("date_range"));
    entry.location = reader.optionalText(QStringLiteral("location"));
    entry.description = reader.optionalText(QStringLiteral("description"));
    // One check covers the five reads above; a partly filled entry never leaves this method.
    if (reader.failed())
        return reader.error();
    return entry;
}

Decoded<QList<Experience>> Experience::listFromJsonText(const QString &text)
{
    return decodeRowArrayBody<Experience>(text.toUtf8(), &Experience::fromJson);
}

// Mixes in the same five fields that operator== compares. A field added to the struct can be added
// here as well, but one left out of equality must not be.
size_t qHash(const Experience &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.position_title, entry.company_name);
    seed = hashOptional(entry.date_range, seed);
    seed = hashOptional(entry.location, seed);
    seed = hashOptional(entry.description, seed);
    return seed;
}
