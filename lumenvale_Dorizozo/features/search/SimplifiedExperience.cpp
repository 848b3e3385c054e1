/*
 * Reads an investor's relevant experiences from a backend row whose column may come in several
 * shapes: an array of objects, a string holding a JSON array, or null. fromColumnRow picks the
 * shape and passes arrays to listFromJson, which decodes each element by fromJson. Where the
 * column cannot be read, one entry is made up from the investor's own company fields.
 */
#include "features/search/SimplifiedExperience.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString experienceColumn = QStringLiteral("simplified_relevant_experiences");

// Turns a loosely typed value into text, or nothing for null and objects. With joinTextArray,
// ["AI", "Health"] becomes "AI, Health"; one element that is not a string discards the field,
// while an empty array gives an empty text.
std::optional<QString> experienceField(const QJsonValue &value, bool joinTextArray)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers print without exponent or decimals, so 42.0 gives "42" and 2.5 takes the
        // branch below. The bound lies under 2^53, where a double still holds every integer
        // exactly, and keeps the cast within qint64.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (joinTextArray && value.isArray()) {
        QStringList parts;
        for (const QJsonValue &part : value.toArray()) {
            if (!part.isString())
                return std::nullopt;
            parts.append(part.toString());
        }
        return parts.join(QStringLiteral(", "));
    }
    return std::nullopt;
}

// With textsOnly a field counts only if it is a JSON string, so a number or an array of categories
// leaves it unset instead of being converted.
SimplifiedExperience experienceFromObject(const QJsonObject &object, bool textsOnly)
{
    SimplifiedExperience experience;
    const auto field = [&](const char *key, bool joinTextArray) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (textsOnly)
            return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
        return experienceField(value, joinTextArray);
    };
    experience.company_name = field("company_name", false);
    experience.company_description = field("company_description", false);
    experience.company_categories = field("company_categories", true);
    experience.investor_relationship = field("investor_relationship", false);
    return experience;
}

} // namespace

// Accepts an object, or a string that is Base64 of one. Anything else gives an experience with all
// fields unset, not a failure, so listFromJson returns as many entries as the array has elements.
SimplifiedExperience SimplifiedExperience::fromJson(const QJsonValue &value)
{
    if (value.isObject())
        return experienceFromObject(value.toObject(), false);
    if (value.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            const QJsonDocument document = QJsonDocument::fromJson(*decoded);
            if (document.isObject())
                return experienceFromObject(document.object(), true);
        }
    }
    return SimplifiedExperience();
}

// Unset fields are left out, not written as null.
QJsonObject SimplifiedExperience::toJson() const
{
    QJsonObject object;
    const auto put = [&object](const char *key, const std::optional<QString> &field) {
        if (field)
            object.insert(QLatin1String(key), *field);
    };
    put("company_name", company_name);
    put("company_description", company_description);
    put("company_categories", company_categories);
    put("investor_relationship", investor_relationship);
    return object;
}

std::optional<QList<SimplifiedExperience>> SimplifiedExperience::listFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<SimplifiedExperience> list;
    for (const QJsonValue &element : value.toArray())
        list.append(fromJson(element));
    return list;
}

SimplifiedExperience SimplifiedExperience::fallbackFor(const AngelInvestor &investor)
{
    SimplifiedExperience experience;
    experience.company_name = investor.company_name ? investor.company_name : investor.current_organization_name;
    experience.company_description = investor.company_description.value_or(QStringLiteral("No detailed description available."));
    experience.company_categories = investor.company_categories;
    experience.investor_relationship = QStringLiteral("Current");
    return experience;
}

// A null column means no experiences and gives an empty list, whereas a missing column or an
// unusable value gives the single fallback entry.
QList<SimplifiedExperience> SimplifiedExperience::fromColumnRow(const QByteArray &body, const AngelInvestor &investor)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject() || !document.object().contains(experienceColumn))
        return {fallbackFor(investor)};
    const QJsonValue value = document.object().value(experienceColumn);
    if (value.isNull())
        return {};
    const QJsonArray elements = value.toArray();
    // The isArray() test is needed because toArray() yields an empty array for other types, for
    // which all_of is true. A real empty array passes and gives an empty list; an array with any
    // element that is not an object ends at the fallback.
    if (value.isArray() && std::all_of(elements.cbegin(), elements.cend(), [](const QJsonValue &element) { return element.isObject(); }))
        return *listFromJson(value);
    if (value.isString()) {
        // Elements of an array held as text are not checked to be objects, so Base64 strings among
        // them are decoded by fromJson.
        const QJsonDocument text = QJsonDocument::fromJson(value.toString().toUtf8());
        if (text.isArray())
            return *listFromJson(text.array());
    }
    return {fallbackFor(investor)};
}
