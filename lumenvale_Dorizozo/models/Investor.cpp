/*
 * Builds an investor from one set of values and works out the texts a screen shows when stored
 * ones are missing. The constructor copies the values and passes the same input through the static
 * apollo functions, so the display fields are filled before anyone can read the object. Person
 * data goes through the literal replacement and a JSON parse, then single members are picked out;
 * company data is parsed as it stands. Unusable data never raises an error: each function falls
 * back to the stored text, an empty list or no value.
 */
#include "models/Investor.h"

#include "models/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <tuple>

namespace {

// Empty, "N/A" and "-" stand for a missing value; the comparison is exact.
bool isPlaceholder(const QString &text)
{
    // Case and spaces count, so "n/a" or " - " is taken as a real value and shown.
    return text.isEmpty() || text == QLatin1String("N/A") || text == QLatin1String("-");
}

// The top-level object of the raw person data, or nothing when there is none or it does not
// parse as an object.
std::optional<QJsonObject> personData(const std::optional<QString> &raw)
{
    // Absent and empty text are handled alike, so callers need no check of their own before asking
    // for a member.
    if (!raw || raw->isEmpty())
        return std::nullopt;
    // The replacement has to run before the parse: a text such as {'city': 'Paris'} is not JSON,
    // and parsing it directly would give a null document.
    const QJsonDocument document = QJsonDocument::fromJson(Investor::normalizePythonLiterals(*raw).toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// A member is usable only when it is a non-empty string.
std::optional<QString> usableMember(const std::optional<QJsonObject> &data, const QString &key)
{
    // Passing on the missing object lets callers chain this straight onto personData without
    // testing the result first.
    if (!data)
        return std::nullopt;
    const QJsonValue value = data->value(key);
    // A number, null or missing key gives nothing, as does "". Placeholder texts are not filtered
    // here, so a member holding "N/A" is returned as usable.
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

// The derived fields read from values, not from members, so they do not depend on the order in
// which members are initialised. Each construction draws a new m_id, while copying an Investor
// keeps the id of its source. Keywords are capped at 5.
Investor::Investor(const Values &values)
    : name(values.name)
    , company(values.company)
    , linkedInUrl(values.linkedInUrl)
    , status(values.status)
    , feedback(values.feedback)
    , reasonToInvest(values.reasonToInvest)
    , shortReason(values.shortReason)
    , website(values.website)
    , pocFirstName(values.pocFirstName)
    , pocLastName(values.pocLastName)
    , pocEmail(values.pocEmail)
    , pocReason(values.pocReason)
    , pocLinkedIn(values.pocLinkedIn)
    , linkedinConnectionMessage(values.linkedinConnectionMessage)
    , linkedinColdMessage(values.linkedinColdMessage)
    , emailColdMessage(values.emailColdMessage)
    , linkedinFollowup1(values.linkedinFollowup1)
    , emailFollowup1(values.emailFollowup1)
    , linkedinFollowup2(values.linkedinFollowup2)
    , emailFollowup2(values.emailFollowup2)
    , linkedinFollowup3(values.linkedinFollowup3)
    , emailFollowup3(values.emailFollowup3)
    , dealCompanyName(values.dealCompanyName)
    , dealCompanyWebsite(values.dealCompanyWebsite)
    , dealContinent(values.dealContinent)
    , dealCountry(values.dealCountry)
    , investorImage(values.investorImage)
    , reachedOut(values.reachedOut)
    , experiences(values.experiences)
    , education(values.education)
    , headline(values.headline)
    , currentPosition(values.currentPosition)
    , location(values.location)
    , summary(values.summary)
    , profileSummary(values.profileSummary)
    , detailedExperienceEducationSummary(values.detailedExperienceEducationSummary)
    , rawApolloPeopleData(values.rawApolloPeopleData)
    , rawApolloCompanyData(values.rawApolloCompanyData)
    , displayHeadline(apolloHeadline(values.headline, values.currentPosition, values.rawApolloPeopleData))
    , displayLocation(apolloLocation(values.location, values.rawApolloPeopleData))
    , displayCurrentPosition(apolloTitle(values.currentPosition, values.rawApolloPeopleData))
    , matchingKeywords(apolloKeywords(values.rawApolloCompanyData, 5))
    , apolloPhotoUrl(apolloPhotoURL(values.rawApolloPeopleData))
    , m_id(UuidText::random())
    , m_supabaseId(values.supabaseId)
    , m_finalSimilarityScore(values.finalSimilarityScore)
{
}

bool Investor::hasApolloData() const
{
    // Looks only at whether text is there, not whether it parses, so true does not promise that
    // any derived value was found.
    return (rawApolloPeopleData && !rawApolloPeopleData->isEmpty())
        || (rawApolloCompanyData && !rawApolloCompanyData->isEmpty());
}

bool Investor::hasSameValues(const Investor &other) const
{
    const auto values = [](const Investor &investor) {
        // std::tie builds a tuple of references, so nothing is copied and the comparison stops at
        // the first difference. The derived fields are compared too, because they are public and
        // can be edited apart from their sources. A new value field must be added here or changes
        // to it go unnoticed. An absent optional differs from one holding "".
        return std::tie(investor.name, investor.company, investor.linkedInUrl, investor.status, investor.feedback, investor.reasonToInvest,
                        investor.shortReason, investor.website, investor.pocFirstName, investor.pocLastName, investor.pocEmail, investor.pocReason,
                        investor.pocLinkedIn, investor.linkedinConnectionMessage, investor.linkedinColdMessage, investor.emailColdMessage,
                        investor.linkedinFollowup1, investor.emailFollowup1, investor.linkedinFollowup2, investor.emailFollowup2,
                        investor.linkedinFollowup3, investor.emailFollowup3, investor.dealCompanyName, investor.dealCompanyWebsite,
                        investor.dealContinent, investor.dealCountry, investor.investorImage, investor.reachedOut, investor.experiences,
                        investor.education, investor.headline, investor.currentPosition, investor.location, investor.summary,
                        investor.profileSummary, investor.detailedExperienceEducationSummary, investor.rawApolloPeopleData,
                        investor.rawApolloCompanyData, investor.displayHeadline, investor.displayLocation, investor.displayCurrentPosition,
                        investor.matchingKeywords, investor.apolloPhotoUrl, investor.m_supabaseId, investor.m_finalSimilarityScore);
    };
    return values(*this) == values(other);
}

QString Investor::normalizePythonLiterals(const QString &text)
{
    // The order matters: each step works on the result of the one before.
    static const std::pair<const char *, const char *> replacements[] = {
        {": None", ": null"}, {":None", ":null"}, {", None", ", null"}, {",None", ",null"},
        {"[None", "[null"},   {"(None", "(null"}, {": True", ": true"}, {":True", ":true"},
        {": False", ": false"}, {":False", ":false"},
        {"': '", "\": \""}, {"', '", "\", \""}, {"{'", "{\""}, {"'}", "\"}"}, {"['", "[\""},
        {"']", "\"]"},      {"': ", "\": "},    {", '", ", \""}, {": '", ": \""}, {"',", "\","},
        {"':", "\":"},
    };
    QString result = text;
    // Each pair is applied to the whole text before the next. For {'city': 'Paris', 'state':
    // None}, None becomes null, then "': '" and "', '" turn the inner quotes, "{'" the first one
    // and "': " the last, giving {"city": "Paris", "state": null}. An apostrophe inside a word, as
    // in O'Brien, matches no pair and stays.
    for (const auto &[from, to] : replacements)
        result.replace(QLatin1String(from), QLatin1String(to));
    return result;
}

QString Investor::apolloHeadline(const QString &headline, const QString &currentPosition,
                                 const std::optional<QString> &peopleData)
{
    // Stored texts win over the person data, and the JSON is parsed only when both are
    // placeholders. With headline "N/A", position "-" and a data title of "Partner", the result is
    // "Partner".
    if (!isPlaceholder(headline))
        return headline;
    if (!isPlaceholder(currentPosition))
        return currentPosition;
    const std::optional<QJsonObject> data = personData(peopleData);
    if (auto member = usableMember(data, QStringLiteral("headline")))
        return *member;
    if (auto member = usableMember(data, QStringLiteral("title")))
        return *member;
    // With no better source the placeholder itself comes back, so "N/A" stays "N/A" and "" stays
    // empty.
    return headline;
}

QString Investor::apolloLocation(const QString &location, const std::optional<QString> &peopleData)
{
    if (!isPlaceholder(location))
        return location;
    const std::optional<QJsonObject> data = personData(peopleData);
    const std::optional<QString> city = usableMember(data, QStringLiteral("city"));
    const std::optional<QString> state = usableMember(data, QStringLiteral("state"));
    // City and state together beat the formatted address, which in turn beats a city alone.
    // "Austin" and "Texas" give "Austin, Texas"; a state without a city is not used by itself.
    if (city && state)
        return *city + QStringLiteral(", ") + *state;
    if (auto address = usableMember(data, QStringLiteral("formatted_address")))
        return *address;
    if (city)
        return *city;
    return location;
}

QString Investor::apolloTitle(const QString &currentPosition, const std::optional<QString> &peopleData)
{
    if (!isPlaceholder(currentPosition))
        return currentPosition;
    // Unlike apolloHeadline, this never looks at the data's headline, so the two display fields
    // can differ for the same person.
    if (auto title = usableMember(personData(peopleData), QStringLiteral("title")))
        return *title;
    return currentPosition;
}

QStringList Investor::apolloKeywords(const std::optional<QString> &companyData, int limit)
{
    if (!companyData || companyData->isEmpty())
        return {};
    // No literal replacement here: company data must already be valid JSON, or the list is empty.
    const QJsonDocument document = QJsonDocument::fromJson(companyData->toUtf8());
    if (!document.isObject())
        return {};

    QStringList keywords;
    QSet<QString> seen;
    const QJsonObject top = document.object();
    // QJsonObject iterates its keys in sorted order, which makes the result repeatable for the
    // same data. Only direct members are searched, so a list placed at the top level itself or
    // nested deeper is not found.
    for (auto member = top.constBegin(); member != top.constEnd(); ++member) {
        if (!member->isObject())
            continue;
        const QJsonValue list = member->toObject().value(QStringLiteral("enhanced_keywords"));
        if (!list.isArray())
            continue;
        const QJsonArray array = list.toArray();
        // One element that is not a string rules out that member's whole list, while the other
        // members still count. An empty list passes and adds nothing.
        const bool allStrings = std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isString(); });
        if (!allStrings)
            continue;
        for (const QJsonValue &keyword : array) {
            // Checked before each append, so a limit of 0 yields an empty list. With limit 5,
            // ["AI", "SaaS"] followed by ["SaaS", "Fintech"] gives AI, SaaS, Fintech.
            if (keywords.size() >= limit)
                return keywords;
            if (!seen.contains(keyword.toString())) {
                seen.insert(keyword.toString());
                keywords.append(keyword.toString());
            }
        }
    }
    return keywords;
}

std::optional<QString> Investor::apolloPhotoURL(const std::optional<QString> &peopleData)
{
    return usableMember(personData(peopleData), QStringLiteral("photo_url"));
}
