/*
 * Reads education entries from JSON rows and hashes them. The list reader hands each array element
 * to fromJson.
 */
#include "models/Education.h"

#include "models/JsonRowReader.h"
#include "models/OptionalColumn.h"

Decoded<Education> Education::fromJson(const QJsonObject &object)
{
    JsonRowReader reader(object);
    Education entry;
    entry.institution_name = reader.requiredText(QStringLiteral("institution_name"));
    entry.degree = reader.requiredText(QStringLiteral("degree"));
    entry.field_of_study = reader.optionalText(QStringLiteral("field_of_study"));
    entry.date_range = reader.optionalText(QStringLiteral("date_range"));
    // Asked once after all the reads, so the reader must hold on to an earlier failure until here.
    if (reader.failed())
        return reader.error();
    return entry;
}

Decoded<QList<Education>> Education::listFromJsonText(const QString &text)
{
    return decodeRowArrayBody<Education>(text.toUtf8(), &Education::fromJson);
}

size_t qHash(const Education &entry, size_t seed)
{
    // Covers the same four fields as operator==, so equal entries hash alike; keep both in step.
    seed = qHashMulti(seed, entry.institution_name, entry.degree);
    seed = hashOptional(entry.field_of_study, seed);
    seed = hashOptional(entry.date_range, seed);
    return seed;
}
