/*
 * Checks how one JSON row becomes an AngelInvestor and how it is written back. A complete row is
 * the baseline, and many of the tests change one column of it through withColumn, so that a
 * different result can be traced to that column. fromJson hands back a Decoded that holds either a
 * value or an error with a kind and a key, which is why ok() is checked before either side is read
 * in the decoding tests. The closing tests go through selectColumns, toJson and listFromBody, and
 * so cover the columns asked for, the encoding and the handling of whole lists.
 */
#include "models/AngelInvestor.h"
#include "support/JsonRows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using testing_support::FailingRow;
using testing_support::withColumn;

// Builds a new object per call, so a test can change its row without affecting others. created_at
// and updated_at name the same instant, since 12:20:30 at +02:00 is 10:20:30 UTC.
// relevant_experiences is text that holds a JSON array, not an array itself. The unknown column
// shows that an extra key does not fail the row.
QJsonObject investorRow()
{
    return QJsonObject{
        {"id", "3F2504E0-4F89-41D3-9A0C-0305E82C3301"},
        {"name", "Rosa Lindqvist"},
        {"link", "https://directory.example/rosa"},
        {"linkedin", "https://www.linkedin.com/in/rosa"},
        {"company_categories", "FinTech, Payments"},
        {"investor_type", "Individual/Angel"},
        {"twitter", ""},
        {"company_funding_total", 15},
        {"company_num_funding_rounds", 3},
        {"created_at", "2024-05-02T10:20:30Z"},
        {"updated_at", "2024-05-02T12:20:30+02:00"},
        {"relevant_experiences", "[\"Partner at Northwind\",\"Angel\"]"},
        {"unknown_column", 42},
    };
}

TEST(AngelInvestor, DecodesRowWithFallbackFreeValues)
{
    const Decoded<AngelInvestor> decoded = AngelInvestor::fromJson(investorRow());
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    const AngelInvestor &investor = decoded.value();
    // The row spells the id in upper case; QUuid compares the value, so the lower case spelling
    // here is equal.
    EXPECT_EQ(investor.id, QUuid::fromString(QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301")));
    EXPECT_EQ(investor.twitter, QString(""));
    EXPECT_EQ(investor.company_funding_total, 15.0);
    EXPECT_EQ(investor.company_num_funding_rounds, 3);
    const QDateTime instant(QDate(2024, 5, 2), QTime(10, 20, 30), QTimeZone::utc());
    EXPECT_EQ(investor.created_at, instant);
    EXPECT_EQ(investor.updated_at, instant);
    EXPECT_EQ(investor.relevant_experiences, (QStringList{"Partner at Northwind", "Angel"}));
    // The baseline row has no status, and a missing optional column has to stay absent instead of
    // turning into a default.
    EXPECT_FALSE(investor.status.has_value());
}

// A missing, null or unparsable id does not fail the row but is replaced by a newly drawn one.
// Decoding the same row twice therefore gives two different ids, so such an id cannot be used to
// recognise a row again. An id of another JSON type does fail, as the id_number case below shows.
TEST(AngelInvestor, DoubtfulIdsGetFreshIdentities)
{
    for (const QJsonValue &id : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null), QJsonValue("not-a-uuid")}) {
        const Decoded<AngelInvestor> first = AngelInvestor::fromJson(withColumn(investorRow(), "id", id));
        const Decoded<AngelInvestor> second = AngelInvestor::fromJson(withColumn(investorRow(), "id", id));
        ASSERT_TRUE(first.ok() && second.ok());
        EXPECT_FALSE(first->id.isNull());
        EXPECT_NE(first->id, second->id);
    }
}

// Adds no state; it only ties the FailingRow parameter to the TEST_P below.
class AngelInvestorFailingRows : public testing::TestWithParam<FailingRow>
{
};

TEST_P(AngelInvestorFailingRows, FailWholeRow)
{
    const FailingRow &c = GetParam();
    const Decoded<AngelInvestor> decoded = AngelInvestor::fromJson(withColumn(investorRow(), c.key, c.value));
    // Has to be fatal, because the error read next exists only when decoding failed.
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().kind, c.kind);
    EXPECT_EQ(decoded.error().key, c.key);
}

INSTANTIATE_TEST_SUITE_P(
    RequiredAndTyped, AngelInvestorFailingRows,
    testing::Values(
        FailingRow{"id_number", "id", QJsonValue(7), DecodeError::Kind::TypeMismatch},
        FailingRow{"name_missing", "name", QJsonValue(QJsonValue::Undefined), DecodeError::Kind::KeyNotFound},
        FailingRow{"name_null", "name", QJsonValue(QJsonValue::Null), DecodeError::Kind::ValueNotFound},
        FailingRow{"link_missing", "link", QJsonValue(QJsonValue::Undefined), DecodeError::Kind::KeyNotFound},
        FailingRow{"text_as_number", "company_name", QJsonValue(12), DecodeError::Kind::TypeMismatch},
        FailingRow{"amount_as_text", "company_funding_total", QJsonValue("15"), DecodeError::Kind::TypeMismatch},
        FailingRow{"rounds_as_text", "company_num_funding_rounds", QJsonValue("3"), DecodeError::Kind::TypeMismatch},
        FailingRow{"rounds_fraction", "company_num_funding_rounds", QJsonValue(2.5), DecodeError::Kind::DataCorrupted},
        FailingRow{"date_number", "created_at", QJsonValue(1714645230), DecodeError::Kind::TypeMismatch},
        FailingRow{"experiences_array", "relevant_experiences", QJsonValue(QJsonArray{"a"}), DecodeError::Kind::TypeMismatch}),
    [](const testing::TestParamInfo<FailingRow> &info) { return std::string(info.param.name); });

// An expected nullopt means that the row still decodes and just this date is absent.
struct DateCase
{
    const char *text;
    std::optional<QDateTime> expected;
};

// Besides whole seconds, fractional date-times (timestamptz) and plain dates (date columns)
// are what PostgreSQL returns, so they are read too; other text leaves the date absent.
TEST(AngelInvestor, DateTextsOfEveryBackendForm)
{
    // 10:00 at +02:00 becomes 08:00 UTC, the fraction .123456 is cut to 123 because QTime holds
    // milliseconds, and a plain date starts at midnight UTC. A space in place of the T is not
    // accepted, nor is a day the calendar lacks, such as 30 February.
    const DateCase cases[] = {
        {"2015-03-01T08:00:00Z", QDateTime(QDate(2015, 3, 1), QTime(8, 0), QTimeZone::utc())},
        {"2015-03-01T10:00:00+02:00", QDateTime(QDate(2015, 3, 1), QTime(8, 0), QTimeZone::utc())},
        {"2015-03-01T08:00:00.123456+00:00", QDateTime(QDate(2015, 3, 1), QTime(8, 0, 0, 123), QTimeZone::utc())},
        {"2015-03-01", QDateTime(QDate(2015, 3, 1), QTime(0, 0), QTimeZone::utc())},
        {"2015-03-01 08:00:00+00", std::nullopt},
        {"2015-02-30", std::nullopt},
        {"", std::nullopt},
    };
    for (const DateCase &c : cases) {
        const Decoded<AngelInvestor> decoded = AngelInvestor::fromJson(withColumn(investorRow(), "company_founded_on", c.text));
        // Unreadable date text does not fail the row, whereas a number in a date column does
        // (date_number above).
        ASSERT_TRUE(decoded.ok()) << c.text;
        EXPECT_EQ(decoded->company_founded_on, c.expected) << c.text;
    }
}

TEST(AngelInvestor, ExperienceTexts)
{
    // Text holding an array of strings becomes that list, and other text is kept whole as a single
    // entry. "[1, 2]" is an array but not one of strings, so it too ends as one entry. "[]" gives
    // a list that is present but empty, which differs from the absent list of the last case.
    const std::pair<const char *, std::optional<QStringList>> cases[] = {
        {"[]", QStringList{}},
        {"Led three funds", QStringList{"Led three funds"}},
        {"[1, 2]", QStringList{"[1, 2]"}},
        {"{\"a\": \"b\"}", QStringList{"{\"a\": \"b\"}"}},
        {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        const Decoded<AngelInvestor> decoded = AngelInvestor::fromJson(withColumn(investorRow(), "relevant_experiences", text));
        ASSERT_TRUE(decoded.ok()) << text;
        EXPECT_EQ(decoded->relevant_experiences, expected) << text;
    }
}

TEST(AngelInvestor, SelectColumnsListTheLoadersColumns)
{
    const QStringList columns = AngelInvestor::selectColumns.split(',');
    // The 52 entries include investor_type twice, at index 5 and at the end, so there are at most
    // 51 different names.
    EXPECT_EQ(columns.size(), 52);
    EXPECT_EQ(columns.count("investor_type"), 2);
    EXPECT_EQ(columns.at(5), QStringLiteral("investor_type"));
    EXPECT_EQ(columns.last(), QStringLiteral("investor_type"));
    // These columns are not asked for, yet fromJson still reads relevant_experiences when a row
    // carries it.
    for (const char *left : {"attended_schools", "relevant_experiences", "status", "match_reason", "simplified_relevant_experiences"})
        EXPECT_FALSE(columns.contains(left)) << left;
    // split does not trim, so a space after a comma would become part of the column name.
    EXPECT_FALSE(AngelInvestor::selectColumns.contains(' '));
}

TEST(AngelInvestor, RoundTripKeepsEveryPresentValueAndLeavesAbsentOnesOut)
{
    QJsonObject row = investorRow();
    row.remove("unknown_column");
    row.insert("company_closed_on", "2020-01-01");
    const AngelInvestor investor = AngelInvestor::fromJson(row).value();
    const QJsonObject encoded = investor.toJson();
    EXPECT_FALSE(encoded.contains("status"));
    EXPECT_FALSE(encoded.contains("company_exited_on"));
    EXPECT_EQ(encoded.value("twitter"), QJsonValue(""));

    const AngelInvestor again = AngelInvestor::fromJson(encoded).value();
    EXPECT_EQ(again.id, investor.id);
    EXPECT_EQ(again.created_at, investor.created_at);
    EXPECT_EQ(again.company_closed_on, investor.company_closed_on);
    EXPECT_EQ(again.relevant_experiences, investor.relevant_experiences);
    EXPECT_EQ(again.company_num_funding_rounds, 3);
    // Compared with the first encoding and not with the source row, because a value may be spelled
    // differently once encoded; what must hold is that a second pass changes nothing.
    EXPECT_EQ(again.toJson(), encoded);
}

TEST(AngelInvestor, OneBadRowFailsTheList)
{
    // The null name spoils the second row only, but the list fails as a whole instead of dropping
    // that row. The one-row list below shows that the first row is fine by itself.
    const QJsonArray rows{investorRow(), withColumn(investorRow(), "name", QJsonValue::Null)};
    EXPECT_FALSE(AngelInvestor::listFromBody(QJsonDocument(rows).toJson()).ok());
    const Decoded<QList<AngelInvestor>> good = AngelInvestor::listFromBody(QJsonDocument(QJsonArray{investorRow()}).toJson());
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good->size(), 1);
}

} // namespace
