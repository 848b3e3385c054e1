/*
 * Checks how an onboarding row is read from JSON, filled with defaults and written back. The clock
 * is pinned for each test, so every fallback to "now" can be compared exactly, and the decoding
 * tests start from one valid row, some with a single column replaced so that the result can be put
 * down to it. Reading is lenient about unreadable times and a malformed id, which get
 * replacements, and strict about other required columns, whose error names the key. Writing has
 * two forms: the whole row, and an upsert object without identity or creation time.
 */
#include "models/OnboardingProfile.h"

#include "platform/Clock.h"
#include "support/JsonRows.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using testing_support::withColumn;

// More than a year after the times in row(), so a fallback to the clock cannot pass for a decoded
// time.
const QDateTime fixedNow(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());

class OnboardingProfileTest : public testing::Test
{
protected:
    // The override is static state of Clock, so TearDown has to clear it with nullopt or the
    // pinned time would reach later tests in the same process.
    void SetUp() override { Clock::setFixedNow(fixedNow); }
    void TearDown() override { Clock::setFixedNow(std::nullopt); }

    static QJsonObject row()
    {
        // Encoding an empty profile supplies the required columns without listing them here. The
        // inserts then replace the generated id and times with constants.
        QJsonObject object = OnboardingProfile::emptyProfile().toJson();
        object.insert("id", "0b7d7c1a-53c2-4f0e-9a57-2d3b1f4e6a88");
        // Upper case on purpose: decoding is expected to lower it.
        object.insert("user_id", "6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F");
        // The two times differ in shape, one with milliseconds and "Z", the other with whole
        // seconds and a numeric offset, so both have to parse.
        object.insert("created_at", "2025-03-01T09:15:30.250Z");
        object.insert("updated_at", "2025-03-02T09:15:30+00:00");
        object.insert("slide_labels", "[]");
        return object;
    }
};

TEST_F(OnboardingProfileTest, EmptyProfileStartsWithDefaultsAndFreshIds)
{
    const OnboardingProfile a = OnboardingProfile::emptyProfile();
    const OnboardingProfile b = OnboardingProfile::emptyProfile();
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.userId.isEmpty());
    EXPECT_EQ(a.createdAt, fixedNow);
    EXPECT_EQ(a.linkedinConnectionRequestTemplate,
              QStringLiteral("Hi {{name}}, I noticed your work at {{company}} and would love to connect!"));
    // The placeholders count unexpanded: {{name}} takes 8 and {{company}} 11 of the 74 characters.
    EXPECT_EQ(a.linkedinConnectionRequestTemplate.size(), 74);
    EXPECT_EQ(a.linkedinColdOutreachTemplate.size(), 164);
    EXPECT_FALSE(a.currentActiveFilters.has_value());
    EXPECT_FALSE(a.hideBrowserProcessing || a.onboardingCompleted || a.linkedinOnboardingCompleted);
}

TEST_F(OnboardingProfileTest, DecodesRowLowerCasingTheUserAndKeepingItsTimes)
{
    const Decoded<OnboardingProfile> decoded = OnboardingProfile::fromJson(row());
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_EQ(decoded->userId, QStringLiteral("6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f"));
    EXPECT_EQ(decoded->createdAt, QDateTime(QDate(2025, 3, 1), QTime(9, 15, 30, 250), QTimeZone::utc()));
    // Whole seconds are what PostgreSQL prints for a time without a fraction; it must not turn
    // into "now", or the next save would move the row's times.
    EXPECT_EQ(decoded->updatedAt, QDateTime(QDate(2025, 3, 2), QTime(9, 15, 30), QTimeZone::utc()));
}

TEST_F(OnboardingProfileTest, UnreadableTimesAndMalformedIdFallBack)
{
    // A missing key, a null and a text that is no date are three separate routes to the same
    // fallback.
    for (const QJsonValue &time : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null), QJsonValue("yesterday")}) {
        const Decoded<OnboardingProfile> decoded = OnboardingProfile::fromJson(withColumn(row(), "created_at", time));
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded->createdAt, fixedNow);
    }
    const Decoded<OnboardingProfile> first = OnboardingProfile::fromJson(withColumn(row(), "id", "not-a-uuid"));
    const Decoded<OnboardingProfile> second = OnboardingProfile::fromJson(withColumn(row(), "id", "not-a-uuid"));
    ASSERT_TRUE(first.ok() && second.ok());
    // The same bad text gives two different ids, so the replacement is generated on each decode
    // and is not a constant.
    EXPECT_NE(first->id, second->id);
}

TEST_F(OnboardingProfileTest, RequiredColumnsFailTheRow)
{
    // The lenience for ids covers malformed text only: a missing id or the number 12 still fails.
    // The filters column may be absent, yet a number in it fails too.
    const std::pair<QString, QJsonValue> cases[] = {
        {"id", QJsonValue(QJsonValue::Undefined)},
        {"id", QJsonValue(12)},
        {"hide_browser_processing", QJsonValue(QJsonValue::Undefined)},
        {"onboarding_completed", QJsonValue(QJsonValue::Null)},
        {"billboard", QJsonValue(QJsonValue::Undefined)},
        {"current_active_filters", QJsonValue(3)},
    };
    for (const auto &[key, value] : cases) {
        const Decoded<OnboardingProfile> decoded = OnboardingProfile::fromJson(withColumn(row(), key, value));
        ASSERT_FALSE(decoded.ok()) << key.toStdString();
        EXPECT_EQ(decoded.error().key, key);
    }
    // Unlike the two flags in the cases above, this one may be missing and then reads as false.
    const Decoded<OnboardingProfile> noInboxFlag =
        OnboardingProfile::fromJson(withColumn(row(), "linkedin_onboarding_completed", QJsonValue::Undefined));
    ASSERT_TRUE(noInboxFlag.ok());
    EXPECT_FALSE(noInboxFlag->linkedinOnboardingCompleted);
}

TEST_F(OnboardingProfileTest, EncodingWritesEveryColumnButAbsentFilters)
{
    OnboardingProfile profile = OnboardingProfile::fromJson(row()).value();
    QJsonObject encoded = profile.toJson();
    // Absent filters leave their key out and are not written as null, so 28 is the count without
    // them.
    EXPECT_EQ(encoded.size(), 28);
    EXPECT_FALSE(encoded.contains("current_active_filters"));
    // The row held this id in lower case; encoding writes it in upper case.
    EXPECT_EQ(encoded.value("id").toString(), QStringLiteral("0B7D7C1A-53C2-4F0E-9A57-2D3B1F4E6A88"));
    EXPECT_EQ(encoded.value("hide_browser_processing"), QJsonValue(false));

    profile.currentActiveFilters = QStringLiteral("FinTech,Payments");
    encoded = profile.toJson();
    EXPECT_EQ(encoded.value("current_active_filters").toString(), QStringLiteral("FinTech,Payments"));
    const OnboardingProfile again = OnboardingProfile::fromJson(encoded).value();
    EXPECT_EQ(again.id, profile.id);
    EXPECT_EQ(again.createdAt, profile.createdAt);
    EXPECT_EQ(again.updatedAt, profile.updatedAt);
    EXPECT_EQ(again.currentActiveFilters, profile.currentActiveFilters);
}

TEST_F(OnboardingProfileTest, UpsertObjectNeverCarriesIdentityOrCreationTime)
{
    const QJsonObject upsert = OnboardingProfile::emptyProfile().toUpsertJson();
    EXPECT_FALSE(upsert.contains("id"));
    EXPECT_FALSE(upsert.contains("created_at"));
    EXPECT_TRUE(upsert.contains("updated_at"));
    // The 28 columns of the full encoding less id and created_at, with the filters absent here as
    // well.
    EXPECT_EQ(upsert.size(), 26);
}

} // namespace
