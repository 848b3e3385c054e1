/*
 * Decodes backend JSON into the workflow's row records. Each fromJson follows one path: a
 * JsonRowReader is opened on the object, the fields are read into a fresh record, and finish turns
 * the two into the Decoded result. finish has to come last, since it answers for the reads made
 * before it. The listFromBody functions hand their record's fromJson to decodeRowArrayBody, so a
 * row in a list obeys the same rules as a row alone.
 */
#include "features/dashboard/WorkflowRows.h"

#include "models/JsonRowReader.h"

namespace WorkflowRows {

namespace {

const QString profileNotFoundMarker = QStringLiteral("(Profile Not Found)");

// Only a JSON number is accepted, whole numbers included; a score sent as the text "0.8" does not
// pass. The 0 is a filler that lets the remaining reads go on, not a default score: the reader has
// already been asked for a required value, and finish decides about the row.
double requiredScore(JsonRowReader &reader, const QString &key)
{
    const std::optional<QJsonValue> value = reader.requiredValue(key, QJsonValue::Double);
    return value ? value->toDouble() : 0;
}

} // namespace

Decoded<MatchedInvestor> MatchedInvestor::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    MatchedInvestor made;
    made.investor_id = reader.requiredText(QStringLiteral("investor_id"));
    made.similarity_score = requiredScore(reader, QStringLiteral("similarity_score"));
    return reader.finish(made);
}

// The body must be a JSON array of rows, even when a single match is expected.
Decoded<QList<MatchedInvestor>> MatchedInvestor::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<MatchedInvestor>(body, &MatchedInvestor::fromJson);
}

// A missing link leaves linkedin unset, which stays distinct from a link stored as empty text. A
// row without an id is refused, as the link could not be tied to an investor.
Decoded<InvestorIdLink> InvestorIdLink::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    InvestorIdLink made;
    made.id = reader.requiredText(QStringLiteral("id"));
    made.linkedin = reader.optionalText(QStringLiteral("linkedin"));
    return reader.finish(made);
}

Decoded<QList<InvestorIdLink>> InvestorIdLink::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<InvestorIdLink>(body, &InvestorIdLink::fromJson);
}

// With its single field optional, a row whose link is null still decodes and keeps its place in
// the list, so callers must check linkedin before using it.
Decoded<InvestorLink> InvestorLink::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    InvestorLink made;
    made.linkedin = reader.optionalText(QStringLiteral("linkedin"));
    return reader.finish(made);
}

Decoded<QList<InvestorLink>> InvestorLink::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<InvestorLink>(body, &InvestorLink::fromJson);
}

// The name is tested first because a profile that was not found is finished even without a reason.
// Otherwise the reason decides: "  " trims to nothing and leaves the profile incomplete, as does
// an absent one. The marker must match exactly, brackets and letter case included.
bool ProfileCheck::isComplete() const
{
    if (name && name->contains(profileNotFoundMarker))
        return true;
    return short_reason && !short_reason->trimmed().isEmpty();
}

// Only the URL is required; a missing reason or name is an ordinary state that isComplete
// interprets, not a decoding error.
Decoded<ProfileCheck> ProfileCheck::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ProfileCheck made;
    made.profile_url = reader.requiredText(QStringLiteral("profile_url"));
    made.short_reason = reader.optionalText(QStringLiteral("short_reason"));
    made.name = reader.optionalText(QStringLiteral("name"));
    return reader.finish(made);
}

Decoded<QList<ProfileCheck>> ProfileCheck::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<ProfileCheck>(body, &ProfileCheck::fromJson);
}

Decoded<ProcessedProfile> ProcessedProfile::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ProcessedProfile made;
    made.profile_url = reader.requiredText(QStringLiteral("profile_url"));
    return reader.finish(made);
}

Decoded<QList<ProcessedProfile>> ProcessedProfile::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<ProcessedProfile>(body, &ProcessedProfile::fromJson);
}

Decoded<InvestorId> InvestorId::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    InvestorId made;
    made.id = reader.requiredText(QStringLiteral("id"));
    return reader.finish(made);
}

Decoded<QList<InvestorId>> InvestorId::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<InvestorId>(body, &InvestorId::fromJson);
}

// All three columns are required, so a null status fails the row instead of reading as empty.
// contacted is read as text, not as a flag, and a JSON true or false would not fit.
Decoded<InvestorStatusUpdate> InvestorStatusUpdate::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    InvestorStatusUpdate made;
    made.id = reader.requiredText(QStringLiteral("id"));
    made.outreach_status = reader.requiredText(QStringLiteral("outreach_status"));
    made.contacted = reader.requiredText(QStringLiteral("contacted"));
    return reader.finish(made);
}

Decoded<QList<InvestorStatusUpdate>> InvestorStatusUpdate::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<InvestorStatusUpdate>(body, &InvestorStatusUpdate::fromJson);
}

// Either message may be missing on its own, so code using a record has to test each one
// separately.
Decoded<PersonalizedMessage> PersonalizedMessage::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    PersonalizedMessage made;
    made.id = reader.requiredText(QStringLiteral("id"));
    made.linkedin_connection_request = reader.optionalText(QStringLiteral("linkedin_connection_request"));
    made.linkedin_coldoutreach = reader.optionalText(QStringLiteral("linkedin_coldoutreach"));
    return reader.finish(made);
}

Decoded<QList<PersonalizedMessage>> PersonalizedMessage::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<PersonalizedMessage>(body, &PersonalizedMessage::fromJson);
}

// The limit stays as the stored text, so an unset limit and one that is not a number remain
// distinguishable to whoever parses it.
Decoded<DailyLimitProfile> DailyLimitProfile::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    DailyLimitProfile made;
    made.daily_limit = reader.optionalText(QStringLiteral("daily_limit"));
    return reader.finish(made);
}

// initial_run_completed has three states, and unset is not the same as false. The two filter
// columns are kept as single texts here; no splitting into names happens during decoding. An
// object with none of these columns still decodes, with every field unset.
Decoded<OnboardingFilters> OnboardingFilters::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    OnboardingFilters made;
    made.initial_run_completed = reader.optionalFlag(QStringLiteral("initial_run_completed"));
    made.industry = reader.optionalText(QStringLiteral("industry"));
    made.company_description = reader.optionalText(QStringLiteral("company_description"));
    made.business_details = reader.optionalText(QStringLiteral("business_details"));
    made.product_description = reader.optionalText(QStringLiteral("product_description"));
    made.current_active_filters = reader.optionalText(QStringLiteral("current_active_filters"));
    made.already_processed_filters = reader.optionalText(QStringLiteral("already_processed_filters"));
    return reader.finish(made);
}

} // namespace WorkflowRows
