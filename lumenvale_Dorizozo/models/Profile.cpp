/*
 * Decodes a JSON row into a Profile and writes one back. A single JsonRowReader goes through the
 * whole row and keeps the failure, so the reads run in a straight line and the outcome is asked
 * for once at the end: a caller gets a decoded record or an error, not a half-filled record. Dates
 * go through decodeISO8601Date(), whose errors carry no column name until requiredDate() adds it.
 * Writing mirrors reading, so a column added on one side needs its line on the other.
 */
#include "models/Profile.h"

#include "models/CompanyAnswerColumns.h"
#include "models/DateText.h"
#include "models/JsonRowReader.h"
#include "models/OptionalColumn.h"
#include "models/UuidText.h"

namespace {

// A date that can't be parsed comes back as an invalid QDateTime; the failure itself is kept in
// the reader, which fromJson() checks before giving the profile out.
QDateTime requiredDate(JsonRowReader &reader, const QString &key)
{
    const std::optional<QJsonValue> value = reader.requiredValue(key, QJsonValue::String);
    if (!value)
        return {};
    Decoded<QDateTime> date = Profile::decodeISO8601Date(*value);
    if (!date) {
        reader.fail(date.error().kind, key, date.error().detail);
        return {};
    }
    return date.value();
}

} // namespace

Decoded<QDateTime> Profile::decodeISO8601Date(const QJsonValue &value)
{
    // Absence is told apart from a wrong type: QJsonObject gives undefined for a missing key, so
    // that case and null report ValueNotFound, while a number reports TypeMismatch.
    if (value.isNull() || value.isUndefined())
        return DecodeError{DecodeError::Kind::ValueNotFound, {}, QStringLiteral("expected a date string")};
    if (!value.isString())
        return DecodeError{DecodeError::Kind::TypeMismatch, {}, QStringLiteral("expected a date string")};
    const QString text = value.toString();
    // The two forms exclude each other, so both have to be tried: a time such as 10:00:00.250Z
    // passes here, 10:00:00Z only at the next step.
    if (auto date = DateText::parseInternetDateTime(text, DateText::Fraction::Required))
        return *date;
    if (auto date = DateText::parseInternetDateTime(text, DateText::Fraction::Forbidden))
        return *date;
    return DecodeError{DecodeError::Kind::DataCorrupted, {}, QStringLiteral("Cannot decode date string ") + text};
}

Decoded<Profile> Profile::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    Profile profile;
    profile.id = reader.requiredUuid(QStringLiteral("id"));
    profile.userId = reader.requiredUuid(QStringLiteral("user_id"));
    profile.firstName = reader.requiredText(QStringLiteral("first_name"));
    profile.lastName = reader.requiredText(QStringLiteral("last_name"));
    profile.email = reader.requiredText(QStringLiteral("email"));
    profile.phoneNumber = reader.requiredText(QStringLiteral("phone_number"));
    profile.position = reader.requiredText(QStringLiteral("position"));
    // The fields from companyName to billboard are not named in this function; they are left to
    // this call, and to writeCompanyAnswers() in toJson().
    readCompanyAnswers(reader, profile);
    profile.onboardingCompleted = reader.requiredFlag(QStringLiteral("onboarding_completed"));
    profile.createdAt = requiredDate(reader, QStringLiteral("created_at"));
    profile.updatedAt = requiredDate(reader, QStringLiteral("updated_at"));
    profile.linkedinConnectionRequestTemplate = reader.requiredText(QStringLiteral("linkedin_connection_request_template"));
    profile.linkedinColdOutreachTemplate = reader.requiredText(QStringLiteral("linkedin_cold_outreach_template"));
    profile.batchSize = reader.optionalText(QStringLiteral("batch_size"));
    profile.dailyLimit = reader.optionalText(QStringLiteral("daily_limit"));
    profile.dailyConnectionLimit = reader.optionalText(QStringLiteral("daily_connection_limit"));
    profile.linkedin_profile_url = reader.optionalText(QStringLiteral("linkedin_profile_url"));
    profile.inboxDraftContext = reader.optionalText(QStringLiteral("inbox_draft_context"));
    profile.Days_Inbox_to_Process = reader.optionalWholeNumber(QStringLiteral("days_inbox_to_process"));
    profile.knowledge_base_qa = reader.optionalText(QStringLiteral("knowledge_base_qa"));
    profile.hideBrowserProcessing = reader.optionalFlag(QStringLiteral("hide_browser_processing"));
    // Has to stay after the last read, or a failure in a later column would go unnoticed.
    if (reader.failed())
        return reader.error();
    return profile;
}

Decoded<QList<Profile>> Profile::listFromBody(const QByteArray &body)
{
    return decodeRowArrayBody<Profile>(body, &Profile::fromJson);
}

QJsonObject Profile::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), UuidText::upper(id)},
        {QStringLiteral("user_id"), UuidText::upper(userId)},
        {QStringLiteral("first_name"), firstName},
        {QStringLiteral("last_name"), lastName},
        {QStringLiteral("email"), email},
        {QStringLiteral("phone_number"), phoneNumber},
        {QStringLiteral("position"), position},
        {QStringLiteral("onboarding_completed"), onboardingCompleted},
        {QStringLiteral("created_at"), DateText::format(createdAt)},
        {QStringLiteral("updated_at"), DateText::format(updatedAt)},
        {QStringLiteral("linkedin_connection_request_template"), linkedinConnectionRequestTemplate},
        {QStringLiteral("linkedin_cold_outreach_template"), linkedinColdOutreachTemplate},
    };
    writeCompanyAnswers(object, *this);
    // insertIfPresent() tests presence, not content: an empty text or a false flag is still
    // written, and only an absent value leaves its key out. Emptying a stored text therefore takes
    // a present empty text.
    insertIfPresent(object, QStringLiteral("batch_size"), batchSize);
    insertIfPresent(object, QStringLiteral("daily_limit"), dailyLimit);
    insertIfPresent(object, QStringLiteral("daily_connection_limit"), dailyConnectionLimit);
    insertIfPresent(object, QStringLiteral("linkedin_profile_url"), linkedin_profile_url);
    insertIfPresent(object, QStringLiteral("inbox_draft_context"), inboxDraftContext);
    insertIfPresent(object, QStringLiteral("days_inbox_to_process"), Days_Inbox_to_Process);
    insertIfPresent(object, QStringLiteral("knowledge_base_qa"), knowledge_base_qa);
    insertIfPresent(object, QStringLiteral("hide_browser_processing"), hideBrowserProcessing);
    return object;
}
