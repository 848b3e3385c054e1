/*
 * Carries an investor's row from JSON to a record, back to JSON, and on to an Investor. One table
 * pairs each optional column's key with a pointer to its member, and both fromJson() and toJson()
 * walk it, so a column added there is read and written alike; id and profile_url are required and
 * handled apart. toInvestor() first picks its values, from the row or, for a profile marked as
 * gone, from fixed texts, and then lays the row's identity, status, images and raw data over
 * either.
 */
#include "models/SupabaseProfile.h"

#include "models/Investor.h"
#include "models/JsonRowReader.h"

#include <variant>

namespace {

using SupabaseProfileTextField = std::optional<QString> SupabaseProfile::*;
using FlagField = std::optional<bool> SupabaseProfile::*;
using SupabaseProfileNumberField = std::optional<double> SupabaseProfile::*;
using SupabaseProfileField = std::variant<SupabaseProfileTextField, FlagField, SupabaseProfileNumberField>;

// The variant in field holds one of three pointer-to-member types, so its alternative tells the
// column's type without a separate tag. key points at a literal, which lasts for the whole run.
struct SupabaseProfileColumn
{
    const char *key;
    SupabaseProfileField field;
};

// The optional columns in the order of the record; the type of the member picks the rule.
const SupabaseProfileColumn supabaseProfileOptionalColumns[] = {
    {"name", &SupabaseProfile::name},
    {"company", &SupabaseProfile::company},
    {"status", &SupabaseProfile::status},
    {"outreach_status", &SupabaseProfile::outreach_status},
    {"feedback", &SupabaseProfile::feedback},
    {"reason", &SupabaseProfile::reason},
    {"short_reason", &SupabaseProfile::short_reason},
    {"website", &SupabaseProfile::website},
    {"poc_first_name", &SupabaseProfile::poc_first_name},
    {"poc_last_name", &SupabaseProfile::poc_last_name},
    {"poc_email", &SupabaseProfile::poc_email},
    {"poc_reason", &SupabaseProfile::poc_reason},
    {"poc_linkedin", &SupabaseProfile::poc_linkedin},
    {"linkedin_connection_request", &SupabaseProfile::linkedin_connection_request},
    {"linkedin_coldoutreach", &SupabaseProfile::linkedin_coldoutreach},
    {"email_cold_message", &SupabaseProfile::email_cold_message},
    {"linkedin_followup_1", &SupabaseProfile::linkedin_followup_1},
    {"email_followup_1", &SupabaseProfile::email_followup_1},
    {"linkedin_followup_2", &SupabaseProfile::linkedin_followup_2},
    {"email_followup_2", &SupabaseProfile::email_followup_2},
    {"linkedin_followup_3", &SupabaseProfile::linkedin_followup_3},
    {"email_followup_3", &SupabaseProfile::email_followup_3},
    {"deal_company_name", &SupabaseProfile::deal_company_name},
    {"deal_company_website", &SupabaseProfile::deal_company_website},
    {"deal_continent", &SupabaseProfile::deal_continent},
    {"deal_country", &SupabaseProfile::deal_country},
    {"investor_image", &SupabaseProfile::investor_image},
    {"profile_image", &SupabaseProfile::profile_image},
    {"contact", &SupabaseProfile::contact},
    {"experiences", &SupabaseProfile::experiences},
    {"education", &SupabaseProfile::education},
    {"headline", &SupabaseProfile::headline},
    {"location", &SupabaseProfile::location},
    {"current_position", &SupabaseProfile::current_position},
    {"summary", &SupabaseProfile::summary},
    {"profile_summary", &SupabaseProfile::profile_summary},
    {"detailed_experience_education_summary", &SupabaseProfile::detailed_experience_education_summary},
    {"archived", &SupabaseProfile::archived},
    {"final_similarity_score", &SupabaseProfile::final_similarity_score},
    {"raw_apollo_people_data", &SupabaseProfile::raw_apollo_people_data},
    {"raw_apollo_company_data", &SupabaseProfile::raw_apollo_company_data},
};

} // namespace

Decoded<SupabaseProfile> SupabaseProfile::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    SupabaseProfile profile;
    profile.id = reader.requiredText(QStringLiteral("id"));
    profile.profile_url = reader.requiredText(QStringLiteral("profile_url"));
    for (const SupabaseProfileColumn &column : supabaseProfileOptionalColumns) {
        const QString key = QString::fromLatin1(column.key);
        // The lambda is compiled once for each pointer type; the variant's current alternative
        // picks which of them runs.
        std::visit(
            [&](auto member) {
                using Member = decltype(member);
                // if constexpr drops the branches of the other types; with a plain if, assigning a
                // flag to a text member would have to compile too. The last branch takes whatever
                // is left as a number, so a fourth field type would need its own branch.
                if constexpr (std::is_same_v<Member, SupabaseProfileTextField>)
                    profile.*member = reader.optionalText(key);
                else if constexpr (std::is_same_v<Member, FlagField>)
                    profile.*member = reader.optionalFlag(key);
                else
                    profile.*member = reader.optionalNumber(key);
            },
            column.field);
    }
    // Checked once after the loop, so a partly filled profile is dropped when a column failed.
    if (reader.failed())
        return reader.error();
    return profile;
}

Decoded<QList<SupabaseProfile>> SupabaseProfile::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<SupabaseProfile>(body, &SupabaseProfile::fromJson);
}

QJsonObject SupabaseProfile::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("profile_url"), profile_url},
    };
    for (const SupabaseProfileColumn &column : supabaseProfileOptionalColumns) {
        std::visit(
            [&](auto member) {
                // Tests whether a value is held, not what it is: a false flag, a score of 0.0 or
                // an empty text is written, and an absent one leaves its key out.
                if (const auto &value = this->*member)
                    object.insert(QString::fromLatin1(column.key), *value);
            },
            column.field);
    }
    return object;
}

namespace {

// An absent name or headline counts as no match. The texts are matched with case and may stand
// anywhere, so "Ada Quill (Profile Not Found)" matches.
bool isNoLongerAvailable(const SupabaseProfile &row)
{
    const bool nameSaysSo = row.name && row.name->contains(QLatin1String("(Profile Not Found)"));
    const bool headlineSaysSo = row.headline
        && (row.headline->contains(QLatin1String("LinkedIn profile no longer exists"))
            || row.headline->contains(QLatin1String("profile no longer exists")));
    return nameSaysSo || headlineSaysSo;
}

// The screens recognise this investor by its exact name, so these texts are fixed.
Investor::Values noLongerAvailableValues()
{
    Investor::Values values;
    values.name = QStringLiteral("This investor is no longer active");
    values.shortReason = QStringLiteral(
        "After deeper research, this investor does not appear to be active or a potential fit at this time.");
    values.reachedOut = false;
    values.headline = QStringLiteral("N/A");
    values.currentPosition = QStringLiteral("N/A");
    values.location = QStringLiteral("N/A");
    values.summary = QStringLiteral("Our research indicates this investor is no longer active. This is a common "
                                    "occurrence as investors change their professional focus.");
    // A present 0.0, whatever score the row holds; rowValues() may pass on an absent one instead.
    values.finalSimilarityScore = 0.0;
    return values;
}

// Flattens most absent texts to empty ones. The status, the image, the link and the raw data are
// not set here; toInvestor() adds them for both kinds of values.
Investor::Values rowValues(const SupabaseProfile &row)
{
    const QString empty;
    Investor::Values values;
    values.name = row.name.value_or(empty);
    values.company = row.company.value_or(empty);
    values.feedback = row.feedback.value_or(empty);
    values.reasonToInvest = row.reason.value_or(empty);
    values.shortReason = row.short_reason.value_or(empty);
    values.website = row.website.value_or(empty);
    values.pocFirstName = row.poc_first_name.value_or(empty);
    values.pocLastName = row.poc_last_name.value_or(empty);
    values.pocEmail = row.poc_email.value_or(empty);
    values.pocReason = row.poc_reason.value_or(empty);
    values.pocLinkedIn = row.poc_linkedin.value_or(empty);
    values.linkedinConnectionMessage = row.linkedin_connection_request.value_or(empty);
    values.linkedinColdMessage = row.linkedin_coldoutreach.value_or(empty);
    values.emailColdMessage = row.email_cold_message.value_or(empty);
    values.linkedinFollowup1 = row.linkedin_followup_1.value_or(empty);
    values.emailFollowup1 = row.email_followup_1.value_or(empty);
    values.linkedinFollowup2 = row.linkedin_followup_2.value_or(empty);
    values.emailFollowup2 = row.email_followup_2.value_or(empty);
    values.linkedinFollowup3 = row.linkedin_followup_3.value_or(empty);
    values.emailFollowup3 = row.email_followup_3.value_or(empty);
    values.dealCompanyName = row.deal_company_name.value_or(empty);
    values.dealCompanyWebsite = row.deal_company_website.value_or(empty);
    values.dealContinent = row.deal_continent.value_or(empty);
    values.dealCountry = row.deal_country.value_or(empty);
    values.reachedOut = row.contact.value_or(false);
    // An empty JSON array and not an empty text, so the value still parses as JSON when the row
    // has none.
    values.experiences = row.experiences.value_or(QStringLiteral("[]"));
    values.education = row.education.value_or(QStringLiteral("[]"));
    // Presence decides each fallback: a present empty text is kept.
    values.headline = row.headline ? *row.headline : row.company.value_or(empty);
    values.currentPosition = row.current_position.value_or(empty);
    // With no location and a deal_country of "Spain" this gives "Spain"; a present location of ""
    // stays empty even then.
    values.location = row.location ? *row.location : row.deal_country.value_or(empty);
    values.summary = row.summary ? *row.summary : row.reason.value_or(empty);
    // This and the next two stay optional, so absence is passed on: a row without a score does not
    // turn into one scored 0.
    values.profileSummary = row.profile_summary;
    values.detailedExperienceEducationSummary = row.detailed_experience_education_summary;
    values.finalSimilarityScore = row.final_similarity_score;
    return values;
}

} // namespace

Investor SupabaseProfile::toInvestor() const
{
    // For a profile that is gone, the row's own name, contact person and messages are left behind.
    Investor::Values values = isNoLongerAvailable(*this) ? noLongerAvailableValues() : rowValues(*this);
    // These assignments hold for both kinds of values and have to follow the choice above, which
    // sets values as a whole. Even a profile that is gone keeps its id and link.
    values.supabaseId = id;
    values.linkedInUrl = profile_url;
    // outreach_status wins whenever it is present, even when empty. Without it, a status of
    // "replied" gives "replied", and with both absent the result is "not contacted".
    values.status = outreach_status ? *outreach_status : status.value_or(QStringLiteral("not contacted"));
    // Both sides are optional, so with neither image the result stays absent.
    values.investorImage = investor_image ? investor_image : profile_image;
    values.rawApolloPeopleData = raw_apollo_people_data;
    values.rawApolloCompanyData = raw_apollo_company_data;
    return Investor(values);
}
