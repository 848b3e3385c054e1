/*
 * Turns backend JSON into the matching engine's records, turns a finished match back into a row,
 * and orders one investor's aspect answers. The row decoders read their fields through a
 * JsonRowReader and go on reading after a bad one, so failed() has to be checked before a record
 * is returned. Lists hand their row decoder to decodeRowArrayBody. The collector is filled by
 * record() and read by results(), which takes its order from MatchingPrompts.
 */
#include "services/matching/MatchingRecords.h"

#include "models/JsonRowReader.h"
#include "models/OptionalColumn.h"
#include "models/UuidText.h"
#include "services/matching/MatchingPrompts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {


} // namespace

// A column and its read in fromJson belong together: without company_description or industry in
// this list, the row would come back lacking a required value and fail to decode.
const QString ProfileData::selectColumns = QStringLiteral(
    "company_description, industry, company_name, business_details, product_description, achievements, billboard");

Decoded<ProfileData> ProfileData::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ProfileData profile;
    profile.company_description = reader.requiredText(QStringLiteral("company_description"));
    profile.industry = reader.requiredText(QStringLiteral("industry"));
    profile.company_name = reader.optionalText(QStringLiteral("company_name"));
    profile.business_details = reader.optionalText(QStringLiteral("business_details"));
    profile.product_description = reader.optionalText(QStringLiteral("product_description"));
    profile.achievements = reader.optionalText(QStringLiteral("achievements"));
    profile.billboard = reader.optionalText(QStringLiteral("billboard"));
    if (reader.failed())
        return reader.error();
    return profile;
}

QJsonObject MatchData::toJson() const
{
    QJsonObject object{{QStringLiteral("user_id"), UuidText::lower(user_id)},
                       {QStringLiteral("investor_id"), UuidText::lower(investor_id)},
                       {QStringLiteral("is_match"), is_match},
                       {QStringLiteral("similarity_score"), similarity_score},
                       {QStringLiteral("reasoning"), reasoning},
                       {QStringLiteral("investment_thesis_alignment"), investment_thesis_alignment},
                       {QStringLiteral("user_company_description"), user_company_description},
                       {QStringLiteral("user_industry"), user_industry}};
    insertIfPresent(object, QStringLiteral("investor_linkedin"), investor_linkedin);
    insertIfPresent(object, QStringLiteral("investor_description"), investor_description);
    insertIfPresent(object, QStringLiteral("investor_company_link"), investor_company_link);
    insertIfPresent(object, QStringLiteral("investor_company_categories"), investor_company_categories);
    insertIfPresent(object, QStringLiteral("investor_company_description"), investor_company_description);
    return object;
}

Decoded<QList<ExistingMatch>> ExistingMatch::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<ExistingMatch>(body, [](const QJsonObject &row) -> Decoded<ExistingMatch> {
        JsonRowReader reader(row);
        ExistingMatch match{reader.requiredUuid(QStringLiteral("id"))};
        if (reader.failed())
            return reader.error();
        return match;
    });
}

Decoded<QList<ProfileMatch>> ProfileMatch::listFromText(const QString &json)
{
    return decodeRowArrayBody<ProfileMatch>(json.toUtf8(), [](const QJsonObject &row) -> Decoded<ProfileMatch> {
        JsonRowReader reader(row);
        ProfileMatch match;
        // Not parsed as a UUID, unlike ExistingMatch::id, so the loader puts this text into its
        // query filter as it stands.
        match.investor_id = reader.requiredText(QStringLiteral("investor_id"));
        // The optional is empty when the score is missing or no number; match.score then keeps
        // 0.0, which no caller sees because failed() ends the decode below.
        if (const auto score = reader.requiredValue(QStringLiteral("score"), QJsonValue::Double))
            match.score = score->toDouble();
        match.reason = reader.requiredText(QStringLiteral("reason"));
        if (reader.failed())
            return reader.error();
        return match;
    });
}

Decoded<ProfileMatchResults> ProfileMatchResults::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ProfileMatchResults results{reader.optionalText(QStringLiteral("match_results"))};
    if (reader.failed())
        return reader.error();
    return results;
}

Decoded<MatchResult> MatchResult::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    MatchResult match;
    match.investor_id = reader.requiredText(QStringLiteral("investor_id"));
    if (const auto score = reader.requiredValue(QStringLiteral("similarity_score"), QJsonValue::Double))
        match.similarity_score = score->toDouble();
    match.rank = reader.optionalWholeNumber(QStringLiteral("rank"));
    const std::optional<QJsonValue> investorRow = reader.requiredValue(QStringLiteral("angel_investors"), QJsonValue::Object);
    match.reasoning = reader.optionalText(QStringLiteral("reasoning"));
    match.investment_thesis_alignment = reader.optionalText(QStringLiteral("investment_thesis_alignment"));
    match.is_match = reader.optionalFlag(QStringLiteral("is_match"));
    match.user_company_description = reader.optionalText(QStringLiteral("user_company_description"));
    match.user_industry = reader.optionalText(QStringLiteral("user_industry"));
    match.investor_linkedin = reader.optionalText(QStringLiteral("investor_linkedin"));
    match.investor_description = reader.optionalText(QStringLiteral("investor_description"));
    match.investor_company_link = reader.optionalText(QStringLiteral("investor_company_link"));
    match.investor_company_categories = reader.optionalText(QStringLiteral("investor_company_categories"));
    match.investor_company_description = reader.optionalText(QStringLiteral("investor_company_description"));
    if (reader.failed())
        return reader.error();
    // Dereferencing investorRow is only valid past the failed() check, because a missing or
    // non-object angel_investors leaves it empty. The nested row is decoded last, so an error in
    // the match's own columns is reported first.
    Decoded<AngelInvestor> investor = AngelInvestor::fromJson(investorRow->toObject());
    if (!investor) {
        // The nested error gets its parent's name in front, so an error at key id is reported as
        // angel_investors.id and can't be taken for a column of the match row.
        DecodeError error = investor.error();
        error.key = QStringLiteral("angel_investors.") + error.key;
        return error;
    }
    match.angel_investors = std::move(investor).value();
    return match;
}

Decoded<QList<MatchResult>> MatchResult::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<MatchResult>(body, &MatchResult::fromJson);
}

void AspectCollector::record(const QString &aspectKey, const QString &answer)
{
    // A second answer for the same key replaces the first but still raises the count, so count()
    // tells how many answers came in, not how many keys results() will give.
    m_results.insert(aspectKey, answer);
    ++m_count;
}

AspectAnswers AspectCollector::results() const
{
    AspectAnswers answers;
    // A QHash has no fixed order, so the order comes from walking aspectKeys() instead. Keys with
    // no answer yet are skipped, and an answer recorded under a key outside that list is left out.
    // If the third key was answered before the first, the first still comes out ahead of it.
    for (const QString &key : MatchingPrompts::aspectKeys()) {
        const auto found = m_results.constFind(key);
        if (found != m_results.constEnd())
            answers.append({key, *found});
    }
    return answers;
}
