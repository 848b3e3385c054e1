/*
 * Checks the backend's investor row in two steps: decoding it to a SupabaseProfile and back, and
 * turning that into the Investor that the rest of the program shows. A row needs only an id and a
 * profile URL; other columns may be absent but must have the right type when present. The
 * conversion fills gaps from other columns and swaps profiles marked as gone for a fixed
 * placeholder investor.
 */
#include "models/Investor.h"
#include "models/SupabaseProfile.h"
#include "support/JsonRows.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using testing_support::withColumn;

// The smallest row that decodes. It also serves as the expected output, since absent optionals are
// not encoded.
QJsonObject minimalRow()
{
    return QJsonObject{{"id", "row-1"}, {"profile_url", "https://www.linkedin.com/in/rosa"}};
}

TEST(SupabaseProfile, MinimalRowDecodesAndEncodesToTwoKeys)
{
    // The extra user_id is ignored on reading and gone after encoding, which is why the result
    // equals the plain minimal row.
    const Decoded<SupabaseProfile> decoded = SupabaseProfile::fromJson(withColumn(minimalRow(), "user_id", "someone"));
    ASSERT_TRUE(decoded.ok());
    EXPECT_FALSE(decoded->name.has_value());
    EXPECT_FALSE(decoded->contact.has_value());
    EXPECT_EQ(decoded->toJson(), minimalRow());
}

TEST(SupabaseProfile, NullAndMissingOptionalsAreAbsent)
{
    const Decoded<SupabaseProfile> decoded = SupabaseProfile::fromJson(withColumn(minimalRow(), "contact", QJsonValue::Null));
    ASSERT_TRUE(decoded.ok());
    EXPECT_FALSE(decoded->contact.has_value());
    const Decoded<SupabaseProfile> scored = SupabaseProfile::fromJson(withColumn(minimalRow(), "final_similarity_score", 87));
    ASSERT_TRUE(scored.ok());
    // JSON does not separate whole numbers from fractions, so 87 is accepted for a score held as a
    // floating-point value.
    EXPECT_EQ(scored->final_similarity_score, 87.0);
    const Decoded<SupabaseProfile> named = SupabaseProfile::fromJson(withColumn(minimalRow(), "name", ""));
    ASSERT_TRUE(named.ok());
    // An empty name is present, unlike a null or missing one, and the conversion below relies on
    // that difference.
    EXPECT_EQ(named->name, QString(""));
}

TEST(SupabaseProfile, WrongTypesAndMissingRequiredKeysFailTheRow)
{
    // No value is coerced: the text "87" is not a score and "true" is not a flag. Experiences and
    // raw data must arrive as text holding their structure, so a real array or object fails.
    const std::pair<QString, QJsonValue> cases[] = {
        {"profile_url", QJsonValue(QJsonValue::Undefined)},
        {"profile_url", QJsonValue(QJsonValue::Null)},
        {"id", QJsonValue(5)},
        {"final_similarity_score", QJsonValue("87")},
        {"contact", QJsonValue("true")},
        {"experiences", QJsonValue(QJsonArray{QJsonObject{{"position_title", "Partner"}}})},
        {"raw_apollo_company_data", QJsonValue(QJsonObject{})},
    };
    for (const auto &[key, value] : cases) {
        const Decoded<SupabaseProfile> decoded = SupabaseProfile::fromJson(withColumn(minimalRow(), key, value));
        ASSERT_FALSE(decoded.ok()) << key.toStdString();
        EXPECT_EQ(decoded.error().key, key);
    }
    // The row without an id sits between two valid ones, which do not save the list.
    const QJsonArray rows{minimalRow(), withColumn(minimalRow(), "id", QJsonValue::Undefined), minimalRow()};
    EXPECT_FALSE(SupabaseProfile::listFromBody(QJsonDocument(rows).toJson()).ok());
}

TEST(SupabaseProfile, FullRowRoundTrips)
{
    QJsonObject row = minimalRow();
    row.insert("name", "Rosa Lindqvist");
    row.insert("contact", true);
    row.insert("archived", false);
    row.insert("final_similarity_score", 72.5);
    row.insert("experiences", "[{\"position_title\":\"Partner\",\"company_name\":\"Northwind\"}]");
    // Not valid JSON: it has single quotes and None. The round trip shows that the column is
    // carried as plain text and neither parsed nor normalised.
    row.insert("raw_apollo_people_data", "{'city': 'Austin', 'state': None}");
    const SupabaseProfile profile = SupabaseProfile::fromJson(row).value();
    EXPECT_EQ(profile.toJson(), row);
    EXPECT_EQ(SupabaseProfile::fromJson(profile.toJson()).value(), profile);
}

TEST(SupabaseProfileToInvestor, ProfileNotFoundGivesTheFixedInvestor)
{
    QJsonObject row = minimalRow();
    // The marker in the name is what triggers the placeholder. The other columns are filled so the
    // test can tell which ones it overrides.
    row.insert("name", "Rosa Lindqvist (Profile Not Found)");
    row.insert("contact", true);
    row.insert("status", "contacted");
    row.insert("final_similarity_score", 91);
    row.insert("raw_apollo_people_data", "{\"photo_url\": \"https://img.example/r.jpg\"}");
    const Investor investor = SupabaseProfile::fromJson(row).value().toInvestor();
    EXPECT_EQ(investor.name, QStringLiteral("This investor is no longer active"));
    EXPECT_EQ(investor.headline, QStringLiteral("N/A"));
    EXPECT_EQ(investor.currentPosition, QStringLiteral("N/A"));
    EXPECT_EQ(investor.location, QStringLiteral("N/A"));
    EXPECT_EQ(investor.experiences, QStringLiteral("[]"));
    // The placeholder discards the row's score of 91 and its contact flag, but keeps the status,
    // the row id and the photo.
    EXPECT_EQ(investor.finalSimilarityScore(), 0.0);
    EXPECT_FALSE(investor.reachedOut);
    EXPECT_EQ(investor.status, QStringLiteral("contacted"));
    EXPECT_EQ(investor.supabaseId(), QStringLiteral("row-1"));
    // The photo address is read out of the JSON text in raw_apollo_people_data.
    EXPECT_EQ(investor.apolloPhotoUrl, QString("https://img.example/r.jpg"));
}

TEST(SupabaseProfileToInvestor, HeadlineMarkersAreCaseSensitive)
{
    // The marker is matched inside a longer headline, but the capital "P" in the second headline
    // is enough to miss it.
    const Investor gone = SupabaseProfile::fromJson(withColumn(minimalRow(), "headline", "This LinkedIn profile no longer exists"))
                              .value()
                              .toInvestor();
    EXPECT_EQ(gone.name, QStringLiteral("This investor is no longer active"));
    const Investor kept =
        SupabaseProfile::fromJson(withColumn(minimalRow(), "headline", "Profile no longer exists")).value().toInvestor();
    // An ordinary row without a name gives an empty name, not the placeholder's text.
    EXPECT_EQ(kept.name, QString(""));
    EXPECT_EQ(kept.headline, QStringLiteral("Profile no longer exists"));
}

TEST(SupabaseProfileToInvestor, FallbacksTestPresenceOnly)
{
    QJsonObject row = minimalRow();
    row.insert("company", "Northwind");
    row.insert("deal_country", "Germany");
    row.insert("reason", "Invests in fintech");
    SupabaseProfile profile = SupabaseProfile::fromJson(row).value();
    Investor investor = profile.toInvestor();
    // With the preferred columns absent, company stands in for the headline, deal_country for the
    // location and reason for the summary.
    EXPECT_EQ(investor.status, QStringLiteral("not contacted"));
    EXPECT_EQ(investor.headline, QStringLiteral("Northwind"));
    EXPECT_EQ(investor.location, QStringLiteral("Germany"));
    EXPECT_EQ(investor.summary, QStringLiteral("Invests in fintech"));
    // A missing score stays missing, which keeps it apart from the placeholder's 0.0.
    EXPECT_FALSE(investor.finalSimilarityScore().has_value());

    // Empty text counts as present, so the headline does not fall back to "Northwind", nor the
    // investor image to the profile image.
    profile.headline = QString("");
    profile.investor_image = QString("");
    profile.profile_image = QStringLiteral("https://img.example/p.jpg");
    investor = profile.toInvestor();
    EXPECT_EQ(investor.headline, QString(""));
    EXPECT_EQ(investor.investorImage, QString(""));
    // Each conversion makes a new id, so two investors from one profile do not match by id(); the
    // row's own id is in supabaseId().
    EXPECT_NE(profile.toInvestor().id(), investor.id());
}

} // namespace
