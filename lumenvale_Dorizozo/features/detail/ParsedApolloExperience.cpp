/*
 * Turns two JSON texts into a sorted list of positions. The people text supplies the entries; the
 * company text becomes a map in which positionFrom looks up each entry's organization_id, and
 * applyCompany then fills the optional company fields. The inputs fail differently: an unreadable
 * people text ends the parse with nothing, while an unreadable company text only leaves those
 * fields empty. In a readable history, an entry that lacks a required field is skipped on its own.
 */
#include "features/detail/ParsedApolloExperience.h"

#include "features/detail/ApolloCompany.h"
#include "models/ApolloDates.h"
#include "models/Investor.h"
#include "services/infra/ConsoleLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The company map: every value must be an object, else no company is known at all.
QJsonObject companyEntriesOf(const std::optional<QString> &companyData)
{
    if (!companyData || companyData->isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(companyData->toUtf8());
    if (!document.isObject())
        return {};
    const QJsonObject entries = document.object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isObject())
            return {};
    }
    return entries;
}

// A JSON boolean, or the numbers 0 and 1 that some exports write for one.
std::optional<bool> currentFlagOf(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    // Other numbers, such as 2, and strings give nothing, which makes positionFrom drop the entry.
    if (value.isDouble() && (value.toDouble() == 0.0 || value.toDouble() == 1.0))
        return value.toDouble() == 1.0;
    return std::nullopt;
}

// A missing, null or non-string value gives nothing, while an empty string stays an empty string.
std::optional<QString> textOf(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// A single non-string keyword rejects the whole list. An empty array gives an empty list, which is
// not the same as nothing.
std::optional<QStringList> keywordsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList keywords;
    for (const QJsonValue &keyword : value.toArray()) {
        if (!keyword.isString())
            return std::nullopt;
        keywords.append(keyword.toString());
    }
    return keywords;
}

// "Austin" and "TX" give "Austin, TX", and a city alone stands by itself. A state without a city
// gives nothing.
std::optional<QString> locationOf(const ApolloCompany &company)
{
    if (!company.city)
        return std::nullopt;
    return company.state ? *company.city + QStringLiteral(", ") + *company.state : *company.city;
}

// The two enhanced fields sit beside the organization in the entry and are set first, so they are
// kept even when the organization cannot be decoded.
void applyCompany(ParsedApolloExperience &position, const QJsonObject &entry)
{
    position.enhancedBriefDescription = textOf(entry.value(QStringLiteral("enhanced_brief_description")));
    position.enhancedKeywords = keywordsOf(entry.value(QStringLiteral("enhanced_keywords")));
    const Decoded<ApolloCompany> company = ApolloCompany::fromJson(entry.value(QStringLiteral("organization")).toObject());
    if (!company)
        return;
    position.companyLogo = company->logo_url;
    position.location = locationOf(company.value());
    position.industry = company->industry;
    position.description = company->short_description;
    position.companyWebsite = company->website_url;
    position.companyLinkedIn = company->linkedin_url;
    position.employees = company->estimated_num_employees;
    position.funding = company->total_funding_printed;
    position.foundedYear = company->founded_year;
    if (company->owned_by_organization)
        position.acquiredBy = company->owned_by_organization->name;
}

std::optional<ParsedApolloExperience> positionFrom(const QJsonObject &entry, const QJsonObject &companies, QDate today)
{
    const QJsonValue title = entry.value(QStringLiteral("title"));
    const QJsonValue companyName = entry.value(QStringLiteral("organization_name"));
    const QJsonValue organizationId = entry.value(QStringLiteral("organization_id"));
    const std::optional<bool> current = currentFlagOf(entry.value(QStringLiteral("current")));
    // These four are required; the dates may be missing.
    if (!title.isString() || !companyName.isString() || !organizationId.isString() || !current)
        return std::nullopt;

    ParsedApolloExperience position;
    // The id is random and new on each parse, so it cannot match a position from an earlier parse
    // of the same text.
    position.id = QUuid::createUuid();
    position.title = title.toString();
    position.companyName = companyName.toString();
    position.current = *current;
    position.startDate = textOf(entry.value(QStringLiteral("start_date")));
    position.endDate = textOf(entry.value(QStringLiteral("end_date")));
    position.duration = ApolloDates::formatApolloDuration(position.startDate, position.endDate, position.current, today);
    // An unknown id gives an undefined value, which is not an object, so the position simply stays
    // without company data. An entry without an organization object is passed over too, including
    // its enhanced fields.
    const QJsonValue companyEntry = companies.value(organizationId.toString());
    if (companyEntry.isObject() && companyEntry.toObject().value(QStringLiteral("organization")).isObject())
        applyCompany(position, companyEntry.toObject());
    return position;
}

} // namespace

bool ParsedApolloExperience::goesBefore(const ParsedApolloExperience &a, const ParsedApolloExperience &b)
{
    // The flag outweighs the dates: a current position begun in 2010 goes before a past one begun
    // in 2020.
    if (a.current != b.current)
        return a.current;
    const std::optional<QDate> startA = ApolloDates::parse(a.startDate);
    const std::optional<QDate> startB = ApolloDates::parse(b.startDate);
    return startA && startB && *startA > *startB;
}

std::optional<QList<ParsedApolloExperience>> ParsedApolloExperience::parseApolloExperiences(const QString &peopleData,
                                                                                            const std::optional<QString> &companyData,
                                                                                            QDate today)
{
    // Python-style literals are not valid JSON, so the people text is normalized before parsing.
    // The company text gets no such pass.
    const QJsonDocument people = QJsonDocument::fromJson(Investor::normalizePythonLiterals(peopleData).toUtf8());
    const QJsonValue history = people.object().value(QStringLiteral("employment_history"));
    const QJsonArray entries = history.toArray();
    // A history that is not an array yields an empty one here, for which all_of is true; the
    // isArray test below is what catches it. A real but empty array passes and ends at the isEmpty
    // test, without the console line.
    const bool allObjects = std::all_of(entries.begin(), entries.end(), [](const QJsonValue &entry) { return entry.isObject(); });
    if (!people.isObject() || !history.isArray() || !allObjects) {
        printConsoleLine(QStringLiteral("Failed to parse employment_history from people data"));
        return std::nullopt;
    }

    const QJsonObject companies = companyEntriesOf(companyData);
    QList<ParsedApolloExperience> positions;
    for (const QJsonValue &entry : entries) {
        if (std::optional<ParsedApolloExperience> position = positionFrom(entry.toObject(), companies, today))
            positions.append(std::move(*position));
    }
    if (positions.isEmpty())
        return std::nullopt;
    std::stable_sort(positions.begin(), positions.end(), &ParsedApolloExperience::goesBefore);
    return positions;
}
