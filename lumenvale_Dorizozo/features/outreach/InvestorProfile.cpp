/*
 * Reads one loosely typed JSON row into a card record and later turns that record into the shared
 * investor type. Reading relies on two small helpers that check only the JSON type of a column:
 * one leaves an unusable column without a value, the other puts a default in its place. The
 * conversion does not start from the fields read here. It decodes the kept row again through a
 * reader that can refuse it, and uses the fields only after such a refusal.
 */
#include "features/outreach/InvestorProfile.h"

#include "models/Investor.h"
#include "models/SupabaseProfile.h"

namespace {

// A missing key reads as an undefined value, so an absent column, a null and a number all come
// back without a value. An empty string is text and comes back as it is.
std::optional<QString> profileText(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The fallback replaces only an absent value: a stored "" stays "" and does not become, say,
// "Unknown".
QString profileTextOr(const QJsonObject &row, const QString &key, const QString &fallback)
{
    return profileText(row, key).value_or(fallback);
}

} // namespace

std::optional<InvestorProfile> InvestorProfile::fromRow(const QJsonObject &row)
{
    const QJsonValue id = row.value(QStringLiteral("id"));
    if (!id.isString())
        return std::nullopt;
    InvestorProfile profile;
    profile.id = id.toString();
    profile.name = profileTextOr(row, QStringLiteral("name"), QStringLiteral("Unknown"));
    profile.profileUrl = profileTextOr(row, QStringLiteral("profile_image"), {});
    profile.linkedinProfileUrl = profileTextOr(row, QStringLiteral("profile_url"), {});
    profile.currentPosition = profileText(row, QStringLiteral("current_position"));
    profile.company = profileText(row, QStringLiteral("company"));
    profile.location = profileText(row, QStringLiteral("location"));
    profile.outreach_status = profileTextOr(row, QStringLiteral("outreach_status"), defaultOutreachStatus);
    profile.Last_message_status = profileTextOr(row, QStringLiteral("Last_message_status"), defaultLastMessageStatus);
    profile.feedback = profileText(row, QStringLiteral("feedback"));
    profile.reason = profileText(row, QStringLiteral("reason"));
    profile.short_reason = profileText(row, QStringLiteral("short_reason"));
    profile.website = profileText(row, QStringLiteral("website"));
    profile.poc_first_name = profileText(row, QStringLiteral("poc_first_name"));
    profile.poc_last_name = profileText(row, QStringLiteral("poc_last_name"));
    profile.poc_email = profileText(row, QStringLiteral("poc_email"));
    profile.poc_reason = profileText(row, QStringLiteral("poc_reason"));
    profile.poc_linkedin = profileText(row, QStringLiteral("poc_linkedin"));
    profile.linkedin_connection_request = profileText(row, QStringLiteral("linkedin_connection_request"));
    profile.linkedin_coldoutreach = profileText(row, QStringLiteral("linkedin_coldoutreach"));
    profile.email_cold_message = profileText(row, QStringLiteral("email_cold_message"));
    profile.deal_company_name = profileText(row, QStringLiteral("deal_company_name"));
    profile.deal_company_website = profileText(row, QStringLiteral("deal_company_website"));
    profile.deal_continent = profileText(row, QStringLiteral("deal_continent"));
    profile.deal_country = profileText(row, QStringLiteral("deal_country"));
    profile.experiences = profileText(row, QStringLiteral("experiences"));
    profile.education = profileText(row, QStringLiteral("education"));
    profile.summary = profileText(row, QStringLiteral("summary"));
    // Any JSON number: a stored 1.0 arrives as the integer 1 and is still a score.
    const QJsonValue score = row.value(QStringLiteral("final_similarity_score"));
    // A score stored as text, such as "0.8", is not a JSON number and gives 0.0, the same as a
    // missing one.
    profile.final_similarity_score = score.isDouble() ? score.toDouble() : 0.0;
    profile.raw_apollo_people_data = profileText(row, QStringLiteral("raw_apollo_people_data"));
    profile.raw_apollo_company_data = profileText(row, QStringLiteral("raw_apollo_company_data"));
    profile.status = profileTextOr(row, QStringLiteral("contacted"), defaultStatus);
    // Kept for toInvestor, which prefers it to the fields: while the row decodes, a field changed
    // later on this record does not show in the converted investor.
    profile.row = row;
    return profile;
}

Investor InvestorProfile::toInvestor() const
{
    const Decoded<SupabaseProfile> decoded = SupabaseProfile::fromJson(row);
    if (decoded.ok())
        return decoded.value().toInvestor();
    // Only the id, the LinkedIn link and the name are carried over; the other fields stay as a new
    // SupabaseProfile has them.
    SupabaseProfile fallback;
    fallback.id = id;
    fallback.profile_url = linkedinProfileUrl;
    fallback.name = name;
    return fallback.toInvestor();
}

bool InvestorProfile::isNotContacted() const
{
    // The spelling with a space is compared in lower case, so "NOT CONTACTED" matches. The default
    // is spelled with an underscore and can't match that way, so it needs its own, exact
    // comparison.
    return outreach_status.toLower() == u"not contacted" || outreach_status == defaultOutreachStatus;
}
