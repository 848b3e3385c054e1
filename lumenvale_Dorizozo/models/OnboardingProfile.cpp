/*
 * Converts a user's onboarding profile between a backend row and the in-memory record, and creates
 * a new one with default message templates. Reading runs every column through a single
 * JsonRowReader and decides at the end whether the row is accepted. Writing has two forms:
 * toUpsertJson builds the shared columns, and toJson adds the identity and creation time to them.
 * Some columns are strict and fail the row, while others, such as the times, fall back to a
 * default.
 */
#include "models/OnboardingProfile.h"

#include "models/CompanyAnswerColumns.h"
#include "models/DateText.h"
#include "models/JsonRowReader.h"
#include "models/OptionalColumn.h"
#include "models/UuidText.h"
#include "platform/Clock.h"

namespace {

// A text that is not a UUID gives a fresh identity; a missing, null or non-text id fails.
QUuid onboardingProfileReadIdentity(JsonRowReader &reader)
{
    // requiredValue records the failure in the shared reader, so the empty id returned below is
    // discarded when fromJson checks failed().
    const std::optional<QJsonValue> value = reader.requiredValue(QStringLiteral("id"), QJsonValue::String);
    if (!value)
        return {};
    // Such a row gets a different id on each read, so the id cannot be used to recognise it again.
    return UuidText::parse(value->toString()).value_or(UuidText::random());
}

// Whole-second and fractional date-times both read back (the backend returns either form);
// a missing or unreadable time falls back to now instead of failing the row.
QDateTime readTimestamp(const JsonRowReader &reader, const QString &key)
{
    // presentValue records no failure, and the const reader could not take one. Null, a number or
    // an unparsable text therefore all end at the current time.
    const std::optional<QJsonValue> value = reader.presentValue(key);
    if (value && value->isString()) {
        if (auto time = DateText::parseInternetDateTime(value->toString(), DateText::Fraction::Optional))
            return *time;
    }
    return Clock::now();
}

} // namespace

// The {{name}} and {{company}} markers are kept as literal text, and emptyProfile copies both
// templates unchanged.
const QString OnboardingProfile::defaultConnectionRequestTemplate =
    QStringLiteral("Hi {{name}}, I noticed your work at {{company}} and would love to connect!");
const QString OnboardingProfile::defaultColdOutreachTemplate = QStringLiteral(
    "Hi {{name}}, I saw your experience at {{company}} and wanted to reach out about an investment opportunity "
    "in our startup. Would you be open to a brief conversation?");

OnboardingProfile OnboardingProfile::emptyProfile()
{
    // The user id is not set here, so the caller has to supply it before the profile is written
    // for a user. The two times come from separate clock readings and need not be equal.
    OnboardingProfile profile;
    profile.id = UuidText::random();
    profile.createdAt = Clock::now();
    profile.updatedAt = Clock::now();
    profile.linkedinConnectionRequestTemplate = defaultConnectionRequestTemplate;
    profile.linkedinColdOutreachTemplate = defaultColdOutreachTemplate;
    return profile;
}

Decoded<OnboardingProfile> OnboardingProfile::fromJson(const QJsonObject &row)
{
    // One reader is shared by all the columns, including those read by readCompanyAnswers, so a
    // failure in one of them rejects the row.
    JsonRowReader reader(row);
    OnboardingProfile profile;
    profile.id = onboardingProfileReadIdentity(reader);
    // Lower-cased on reading, so userId has one letter case whatever the row holds, and
    // toUpsertJson writes it back that way. The row's own id is written in upper case instead.
    profile.userId = reader.requiredText(QStringLiteral("user_id")).toLower();
    profile.firstName = reader.requiredText(QStringLiteral("first_name"));
    profile.lastName = reader.requiredText(QStringLiteral("last_name"));
    profile.email = reader.requiredText(QStringLiteral("email"));
    profile.position = reader.requiredText(QStringLiteral("position"));
    profile.phoneNumber = reader.requiredText(QStringLiteral("phone_number"));
    readCompanyAnswers(reader, profile);
    profile.onboardingCompleted = reader.requiredFlag(QStringLiteral("onboarding_completed"));
    profile.createdAt = readTimestamp(reader, QStringLiteral("created_at"));
    profile.updatedAt = readTimestamp(reader, QStringLiteral("updated_at"));
    // The default templates are not used as a fallback here: a row without either template column
    // fails.
    profile.linkedinConnectionRequestTemplate = reader.requiredText(QStringLiteral("linkedin_connection_request_template"));
    profile.linkedinColdOutreachTemplate = reader.requiredText(QStringLiteral("linkedin_cold_outreach_template"));
    profile.hideBrowserProcessing = reader.requiredFlag(QStringLiteral("hide_browser_processing"));
    profile.currentActiveFilters = reader.optionalText(QStringLiteral("current_active_filters"));
    // Missing or null reads as false, unlike onboarding_completed, which must be present. A value
    // of another type still fails the row.
    profile.linkedinOnboardingCompleted = reader.optionalFlag(QStringLiteral("linkedin_onboarding_completed")).value_or(false);
    // This check has to follow the last read, since earlier failures have left empty texts and
    // false flags in the profile.
    if (reader.failed())
        return reader.error();
    return profile;
}

QJsonObject OnboardingProfile::toJson() const
{
    // Starting from the upsert form keeps the shared columns in one place; a column added there
    // appears here as well.
    QJsonObject object = toUpsertJson();
    object.insert(QStringLiteral("id"), UuidText::upper(id));
    object.insert(QStringLiteral("created_at"), DateText::format(createdAt));
    return object;
}

QJsonObject OnboardingProfile::toUpsertJson() const
{
    // Carries neither id nor created_at, so a caller that needs them must use toJson. updated_at
    // is written as stored in the profile, so the caller sets it before saving a change.
    QJsonObject object{
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("first_name"), firstName},
        {QStringLiteral("last_name"), lastName},
        {QStringLiteral("email"), email},
        {QStringLiteral("position"), position},
        {QStringLiteral("phone_number"), phoneNumber},
        {QStringLiteral("onboarding_completed"), onboardingCompleted},
        {QStringLiteral("updated_at"), DateText::format(updatedAt)},
        {QStringLiteral("linkedin_connection_request_template"), linkedinConnectionRequestTemplate},
        {QStringLiteral("linkedin_cold_outreach_template"), linkedinColdOutreachTemplate},
        {QStringLiteral("hide_browser_processing"), hideBrowserProcessing},
        {QStringLiteral("linkedin_onboarding_completed"), linkedinOnboardingCompleted},
    };
    writeCompanyAnswers(object, *this);
    insertIfPresent(object, QStringLiteral("current_active_filters"), currentActiveFilters);
    return object;
}
