/*
 * Checks the strict reading of a founder's profile row and its encoding. One valid row is the
 * base; the parameterised suite replaces a column at a time and expects the whole row to fail with
 * the right error kind and key. The other tests cover accepted date and id forms, optional
 * columns, the round trip through toJson, and list bodies, where one bad row fails the list.
 */
#include "models/Profile.h"
#include "support/JsonRows.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using testing_support::FailingRow;
using testing_support::withColumn;

// Kept in upper case, the form toJson writes, while founderRow() sends it in lower case as the
// backend does.
const QString founderId = QStringLiteral("6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F");

// A row as the backend returns it for a founder, with one column Profile does not hold.
QJsonObject founderRow()
{
    return QJsonObject{
        {"id", "0b7d7c1a-53c2-4f0e-9a57-2d3b1f4e6a88"},
        {"user_id", founderId.toLower()},
        {"first_name", "Ada"},
        {"last_name", "Quill"},
        {"email", "ada@example.com"},
        {"phone_number", ""},
        {"position", "CEO"},
        {"company_name", "Quill Labs"},
        {"company_location", "Berlin"},
        {"company_description", "Ledgers for bakeries"},
        {"industry", "FinTech"},
        {"business_details", "B2B SaaS"},
        {"product_description", "A ledger"},
        {"achievements", "10 paying customers"},
        {"competition", "Spreadsheets"},
        {"competitive_advantage", "Speed"},
        {"funding_type", "Seed"},
        {"funding_amount", "500000"},
        {"fund_use", "Hiring"},
        {"past_funding", "None"},
        {"billboard", "Bakeries love us"},
        {"onboarding_completed", false},
        {"created_at", "2025-01-31T09:15:00.123+00:00"},
        {"updated_at", "2025-01-31T09:15:00Z"},
        {"linkedin_connection_request_template", "Hi {{name}}"},
        {"linkedin_cold_outreach_template", "Hello {{name}} at {{company}}"},
        {"slide_labels", "[]"},
    };
}

// Each FailingRow becomes a test of its own, named by the row's name field, so a failure points at
// one case and does not stop the others.
class ProfileFailingRows : public testing::TestWithParam<FailingRow>
{
};

TEST_P(ProfileFailingRows, FailWholeRowNamingTheKey)
{
    const FailingRow &c = GetParam();
    // Only the column under test differs from a row that decodes, so the error can have no other
    // cause.
    const Decoded<Profile> decoded = Profile::fromJson(withColumn(founderRow(), c.key, c.value));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, c.kind);
    EXPECT_EQ(decoded.error().key, c.key);
}

// Four kinds are told apart: a missing key, a null, a wrong JSON type, and the right type with
// unusable content. So 2.5 days is DataCorrupted, being a number but not a whole one, while "7" is
// a TypeMismatch. Batch size goes the other way: it is text, and the number 10 is refused. A user
// id in braces fails although QUuid::fromString itself takes that form. Dates need both the "T"
// and a zone.
INSTANTIATE_TEST_SUITE_P(
    RequiredAndTyped, ProfileFailingRows,
    testing::Values(
        FailingRow{"missing_competition", "competition", QJsonValue(QJsonValue::Undefined), DecodeError::Kind::KeyNotFound},
        FailingRow{"null_competition", "competition", QJsonValue(QJsonValue::Null), DecodeError::Kind::ValueNotFound},
        FailingRow{"missing_template", "linkedin_cold_outreach_template", QJsonValue(QJsonValue::Undefined), DecodeError::Kind::KeyNotFound},
        FailingRow{"malformed_id", "id", QJsonValue("not-a-uuid"), DecodeError::Kind::DataCorrupted},
        FailingRow{"braced_user_id", "user_id", QJsonValue("{6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f}"), DecodeError::Kind::DataCorrupted},
        FailingRow{"flag_as_text", "onboarding_completed", QJsonValue("false"), DecodeError::Kind::TypeMismatch},
        FailingRow{"batch_size_number", "batch_size", QJsonValue(10), DecodeError::Kind::TypeMismatch},
        FailingRow{"days_fraction", "days_inbox_to_process", QJsonValue(2.5), DecodeError::Kind::DataCorrupted},
        FailingRow{"days_text", "days_inbox_to_process", QJsonValue("7"), DecodeError::Kind::TypeMismatch},
        FailingRow{"created_number", "created_at", QJsonValue(1738314900), DecodeError::Kind::TypeMismatch},
        FailingRow{"created_null", "created_at", QJsonValue(QJsonValue::Null), DecodeError::Kind::ValueNotFound},
        FailingRow{"space_for_t", "created_at", QJsonValue("2025-01-31 09:15:00+00"), DecodeError::Kind::DataCorrupted},
        FailingRow{"no_zone", "updated_at", QJsonValue("2025-01-31T09:15:00"), DecodeError::Kind::DataCorrupted},
        FailingRow{"plain_date", "updated_at", QJsonValue("2025-01-31"), DecodeError::Kind::DataCorrupted}),
    [](const testing::TestParamInfo<FailingRow> &info) { return std::string(info.param.name); });

TEST(Profile, UnreadableDateSaysWhichText)
{
    const Decoded<Profile> decoded = Profile::fromJson(withColumn(founderRow(), "created_at", "2025-01-31 09:15:00+00"));
    ASSERT_FALSE(decoded.ok());
    // The rejected text is quoted unchanged in the detail, so a log shows what the backend sent.
    EXPECT_EQ(decoded.error().detail, QStringLiteral("Cannot decode date string 2025-01-31 09:15:00+00"));
}

TEST(Profile, DecodesBothDateFormsAndBothIdCases)
{
    const Decoded<Profile> decoded = Profile::fromJson(founderRow());
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    // The created time carries milliseconds and "+00:00", the updated time neither a fraction nor
    // a numeric offset; the 123 ms must survive.
    const QDateTime expected(QDate(2025, 1, 31), QTime(9, 15, 0, 123), QTimeZone::utc());
    EXPECT_EQ(decoded->createdAt, expected);
    EXPECT_EQ(decoded->updatedAt, QDateTime(QDate(2025, 1, 31), QTime(9, 15), QTimeZone::utc()));
    // Compared as QUuid values, so the lower-case row matches the upper-case constant.
    EXPECT_EQ(decoded->userId, QUuid::fromString(founderId));
    EXPECT_EQ(decoded->phoneNumber, QString(""));
}

TEST(Profile, OptionalColumnsAbsentWhenMissingOrNull)
{
    QJsonObject row = founderRow();
    // Batch size is text and the day count a number, each inserted in the type its column
    // requires.
    row.insert("batch_size", "10");
    row.insert("days_inbox_to_process", 7);
    // An explicit null here and the missing hide_browser_processing below must end alike, as an
    // empty optional.
    row.insert("daily_limit", QJsonValue::Null);
    const Decoded<Profile> decoded = Profile::fromJson(row);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->batchSize, QString("10"));
    EXPECT_EQ(decoded->Days_Inbox_to_Process, 7);
    EXPECT_FALSE(decoded->dailyLimit.has_value());
    EXPECT_FALSE(decoded->hideBrowserProcessing.has_value());
    EXPECT_FALSE(decoded->knowledge_base_qa.has_value());
}

TEST(Profile, EncodingLeavesAbsentOptionalsOutAndRoundTrips)
{
    Profile profile = Profile::fromJson(founderRow()).value();
    QJsonObject encoded = profile.toJson();
    // The row has 27 columns and 26 come back: the one Profile does not hold is dropped, and
    // optionals without a value add no keys.
    EXPECT_EQ(encoded.size(), 26);
    EXPECT_FALSE(encoded.contains("hide_browser_processing"));
    EXPECT_EQ(encoded.value("user_id").toString(), founderId);

    profile.Days_Inbox_to_Process = 14;
    // A false flag is still a value. Presence decides whether a key is written, so the three
    // fields set here take the count from 26 to 29.
    profile.hideBrowserProcessing = false;
    profile.knowledge_base_qa = QStringLiteral("[]");
    encoded = profile.toJson();
    EXPECT_EQ(encoded.size(), 29);
    EXPECT_EQ(encoded.value("days_inbox_to_process").toInteger(), 14);
    EXPECT_EQ(encoded.value("hide_browser_processing"), QJsonValue(false));

    // Decoding the encoder's own output proves that the dates it writes meet the strict format the
    // decoder demands.
    const Decoded<Profile> again = Profile::fromJson(encoded);
    ASSERT_TRUE(again.ok()) << again.error().description().toStdString();
    EXPECT_EQ(again->createdAt, profile.createdAt);
    EXPECT_EQ(again->Days_Inbox_to_Process, 14);
    EXPECT_EQ(again->knowledge_base_qa, QString("[]"));
    EXPECT_EQ(again->billboard, profile.billboard);
}

TEST(Profile, OneBadRowFailsTheWholeBody)
{
    // The first row is valid, so the failure and its key come from the second; no partial list is
    // returned.
    const QJsonArray rows{founderRow(), withColumn(founderRow(), "updated_at", "yesterday")};
    const Decoded<QList<Profile>> decoded = Profile::listFromBody(QJsonDocument(rows).toJson());
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().key, QStringLiteral("updated_at"));

    // A body that is not JSON is an error, while an empty array is a success with no rows, so
    // callers can tell the two apart.
    EXPECT_FALSE(Profile::listFromBody("not json").ok());
    const Decoded<QList<Profile>> empty = Profile::listFromBody("[]");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->isEmpty());
}

} // namespace
