/*
 * Converts angel investor rows between JSON and the AngelInvestor record, in both directions. One
 * table pairs each optional column's key with the member that holds it, and the member's type
 * selects how the value is read and written, so fromJson() and toJson() walk the same table and
 * stay in step. The id, name and link stand outside the table and are handled by name. While a row
 * is read, problems gather in a JsonRowReader that fromJson() asks once at the end.
 */
#include "models/AngelInvestor.h"

#include "models/DateText.h"
#include "models/JsonRowReader.h"
#include "models/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <variant>

namespace {

using TextField = std::optional<QString> AngelInvestor::*;
using NumberField = std::optional<double> AngelInvestor::*;
using WholeNumberField = std::optional<qint64> AngelInvestor::*;
using DateField = std::optional<QDateTime> AngelInvestor::*;
using ListField = std::optional<QStringList> AngelInvestor::*;
using Field = std::variant<TextField, NumberField, WholeNumberField, DateField, ListField>;

// One optional column: its JSON key and a pointer to the member holding its value. The five kinds
// of member pointer are distinct types, so the variant itself records which reading rule applies,
// and a new column of a known kind needs only a line in the table. A new kind of member needs its
// own alternative in Field and a look at the branches of both readColumn() and columnValue().
struct Column
{
    const char *key;
    Field field;
};

// The optional columns in the order of the record; the type of the member picks the rule.
const Column optionalColumns[] = {
    {"primary_job_title", &AngelInvestor::primary_job_title},
    {"location_identifiers", &AngelInvestor::location_identifiers},
    {"first_name", &AngelInvestor::first_name},
    {"last_name", &AngelInvestor::last_name},
    {"location_group_identifiers", &AngelInvestor::location_group_identifiers},
    {"description", &AngelInvestor::description},
    {"twitter", &AngelInvestor::twitter},
    {"linkedin", &AngelInvestor::linkedin},
    {"attended_schools", &AngelInvestor::attended_schools},
    {"organization_name", &AngelInvestor::organization_name},
    {"organization_link", &AngelInvestor::organization_link},
    {"current_organization_name", &AngelInvestor::current_organization_name},
    {"current_organization_link", &AngelInvestor::current_organization_link},
    {"company_name", &AngelInvestor::company_name},
    {"company_link", &AngelInvestor::company_link},
    {"company_categories", &AngelInvestor::company_categories},
    {"company_location_identifiers", &AngelInvestor::company_location_identifiers},
    {"company_short_description", &AngelInvestor::company_short_description},
    {"company_website", &AngelInvestor::company_website},
    {"company_linkedin", &AngelInvestor::company_linkedin},
    {"company_twitter", &AngelInvestor::company_twitter},
    {"company_description", &AngelInvestor::company_description},
    {"company_location_group_identifiers", &AngelInvestor::company_location_group_identifiers},
    {"company_category_groups", &AngelInvestor::company_category_groups},
    {"company_last_funding_at", &AngelInvestor::company_last_funding_at},
    {"company_last_funding_total", &AngelInvestor::company_last_funding_total},
    {"company_last_funding_type", &AngelInvestor::company_last_funding_type},
    {"company_funding_total", &AngelInvestor::company_funding_total},
    {"company_investor_identifiers", &AngelInvestor::company_investor_identifiers},
    {"company_revenue_range", &AngelInvestor::company_revenue_range},
    {"company_operating_status", &AngelInvestor::company_operating_status},
    {"company_founded_on", &AngelInvestor::company_founded_on},
    {"company_exited_on", &AngelInvestor::company_exited_on},
    {"company_closed_on", &AngelInvestor::company_closed_on},
    {"company_contact_email", &AngelInvestor::company_contact_email},
    {"company_founder_identifiers", &AngelInvestor::company_founder_identifiers},
    {"company_num_employees_enum", &AngelInvestor::company_num_employees_enum},
    {"company_num_funding_rounds", &AngelInvestor::company_num_funding_rounds},
    {"company_funding_stage", &AngelInvestor::company_funding_stage},
    {"company_last_equity_funding_total", &AngelInvestor::company_last_equity_funding_total},
    {"company_last_equity_funding_type", &AngelInvestor::company_last_equity_funding_type},
    {"company_equity_funding_total", &AngelInvestor::company_equity_funding_total},
    {"company_founder_links", &AngelInvestor::company_founder_links},
    {"company_funding_total_usd", &AngelInvestor::company_funding_total_usd},
    {"funding_numeric", &AngelInvestor::funding_numeric},
    {"created_at", &AngelInvestor::created_at},
    {"updated_at", &AngelInvestor::updated_at},
    {"relevant_experiences", &AngelInvestor::relevant_experiences},
    {"status", &AngelInvestor::status},
    {"match_reason", &AngelInvestor::match_reason},
    {"investor_type", &AngelInvestor::investor_type},
    {"investor_stage", &AngelInvestor::investor_stage},
    {"simplified_relevant_experiences", &AngelInvestor::simplified_relevant_experiences},
};

// A missing, null or malformed id gives a fresh identity; only a non-string fails the row.
QUuid readIdentity(JsonRowReader &reader)
{
    // A fresh identity is random, so decoding the same row without an id twice gives two records
    // with different ids.
    const std::optional<QJsonValue> value = reader.presentValue(QStringLiteral("id"));
    if (!value)
        return UuidText::random();
    if (!value->isString()) {
        // The null id returned next is never handed out: the failure noted here makes fromJson()
        // return the error instead of the record.
        reader.fail(DecodeError::Kind::TypeMismatch, QStringLiteral("id"), QStringLiteral("expected a string"));
        return {};
    }
    return UuidText::parse(value->toString()).value_or(UuidText::random());
}

// Date columns come as whole-second or fractional RFC 3339 date-times (timestamptz) or as
// plain dates (date columns); any other text leaves the date absent rather than failing.
std::optional<QDateTime> readDate(JsonRowReader &reader, const QString &key)
{
    const std::optional<QString> text = reader.optionalText(key);
    if (!text)
        return std::nullopt;
    // The fuller form is tried first: "2024-05-01T10:00:00Z" is taken here, while "2024-05-01" has
    // no time and falls through to the plain date below.
    if (auto dateTime = DateText::parseInternetDateTime(*text, DateText::Fraction::Optional))
        return dateTime;
    return DateText::parsePlainDate(*text);
}

// The experiences arrive as text: the JSON text of a list of strings, or plain prose that
// becomes a list of one entry.
std::optional<QStringList> readExperienceList(JsonRowReader &reader, const QString &key)
{
    const std::optional<QString> text = reader.optionalText(key);
    // Empty text counts as absent, whereas the text "[]" passes on and gives a list that is
    // present but has no entries.
    if (!text || text->isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    // Text that does not parse leaves a null document, which is no array either, so prose and a
    // JSON object both end up here as a single entry.
    if (!document.isArray())
        return QStringList{*text};
    QStringList entries;
    for (const QJsonValue &element : document.array()) {
        // One element that is not a string turns the whole text back into a single entry:
        // ["a","b"] gives two entries, but ["a",1] gives one entry holding the text ["a",1]
        // itself. Entries gathered so far are dropped, so no part of the text is lost without
        // notice.
        if (!element.isString())
            return QStringList{*text};
        entries.append(element.toString());
    }
    return entries;
}

// Fills one member from its column. The reader is shared by all columns of the row, so a failure
// it notes here does not stop the later columns from being read.
void readColumn(JsonRowReader &reader, AngelInvestor &investor, const Column &column)
{
    const QString key = QString::fromLatin1(column.key);
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            // The comparisons work because the lambda takes the member pointer by value, which
            // leaves Member as the plain pointer type; taken by reference, none of them would
            // match. The last branch is the one for lists.
            if constexpr (std::is_same_v<Member, TextField>)
                investor.*member = reader.optionalText(key);
            else if constexpr (std::is_same_v<Member, NumberField>)
                investor.*member = reader.optionalNumber(key);
            else if constexpr (std::is_same_v<Member, WholeNumberField>)
                investor.*member = reader.optionalWholeNumber(key);
            else if constexpr (std::is_same_v<Member, DateField>)
                investor.*member = readDate(reader, key);
            else
                investor.*member = readExperienceList(reader, key);
        },
        column.field);
}

// The counterpart of readColumn(): gives the JSON value of one member, or Undefined when the
// member is absent, which toJson() takes as the sign to leave the key out.
QJsonValue columnValue(const AngelInvestor &investor, const Column &column)
{
    return std::visit(
        [&](auto member) -> QJsonValue {
            using Member = decltype(member);
            const auto &value = investor.*member;
            if (!value)
                return QJsonValue(QJsonValue::Undefined);
            // Dates and lists need turning into text first; text and both kinds of number go into
            // a JSON value directly. A list is written as the JSON text of an array, the form
            // readExperienceList() takes apart, so prose read as one entry goes out as an array of
            // one string and reads back as the same single entry.
            if constexpr (std::is_same_v<Member, DateField>)
                return DateText::formatWholeSeconds(*value);
            else if constexpr (std::is_same_v<Member, ListField>)
                return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*value)).toJson(QJsonDocument::Compact));
            else
                return QJsonValue(*value);
        },
        column.field);
}

} // namespace

// The column names for a select, kept by hand apart from the table above: adding a column there
// does not add it here. Some of the table's columns, such as attended_schools and match_reason,
// are not named in this text.
const QString AngelInvestor::selectColumns = QStringLiteral(
    "id,name,link,company_categories,location_identifiers,investor_type,investor_stage,location_group_identifiers,"
    "company_website,twitter,linkedin,company_contact_email,company_category_groups,company_investor_identifiers,"
    "first_name,last_name,description,primary_job_title,current_organization_name,current_organization_link,"
    "organization_name,organization_link,company_name,company_link,company_location_identifiers,"
    "company_short_description,company_linkedin,company_twitter,company_description,"
    "company_location_group_identifiers,company_last_funding_at,company_last_funding_total,"
    "company_last_funding_type,company_funding_total,company_revenue_range,company_operating_status,"
    "company_founded_on,company_exited_on,company_closed_on,company_founder_identifiers,"
    "company_num_employees_enum,company_num_funding_rounds,company_funding_stage,"
    "company_last_equity_funding_total,company_last_equity_funding_type,company_equity_funding_total,"
    "company_founder_links,company_funding_total_usd,funding_numeric,created_at,updated_at,investor_type");

// Decodes one row into a record, or gives the reader's error when a value broke the rules. Reading
// goes on through all columns after a failure, so the half-filled record must not be used before
// the check at the end.
Decoded<AngelInvestor> AngelInvestor::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    AngelInvestor investor;
    investor.id = readIdentity(reader);
    investor.name = reader.requiredText(QStringLiteral("name"));
    investor.link = reader.requiredText(QStringLiteral("link"));
    for (const Column &column : optionalColumns)
        readColumn(reader, investor, column);
    // Asked only after the last column, because the read calls return plain values and leave their
    // failures in the reader.
    if (reader.failed())
        return reader.error();
    return investor;
}

// Uses fromJson() as the decoder for the rows of the body, so rows in a list follow the same rules
// as a single row.
Decoded<QList<AngelInvestor>> AngelInvestor::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<AngelInvestor>(body, &AngelInvestor::fromJson);
}

// Writes the record under the keys fromJson() reads. The id, name and link are written even when
// the texts are empty, while an absent optional column has no key at all instead of a null.
QJsonObject AngelInvestor::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), UuidText::lower(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("link"), link},
    };
    for (const Column &column : optionalColumns) {
        // Undefined stands for an absent member. A member that is present but empty, such as an
        // empty text or a list without entries, still gets its key.
        const QJsonValue value = columnValue(*this, column);
        if (!value.isUndefined())
            object.insert(QString::fromLatin1(column.key), value);
    }
    return object;
}
