/*
 * Checks how queue entries and combined profile rows are written to JSON and read back. The tests
 * build a record, encode it with toJson or listToJson, decode the result with listFromJson and
 * compare the fields. Input that the records would not produce themselves is put together by hand
 * as JSON objects and goes to the same decoders as bytes. The tests share just the two stateless
 * helpers below, so they can run in any order.
 */
#include "models/UuidText.h"
#include "services/research/CombinedProfileData.h"
#include "services/research/InvestorData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QByteArray researchRecordsJson(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The id is deliberately not a UUID: entries built here must still decode, which shows that a
// stored id is ignored and not parsed. investorId is left out, so a test that needs one inserts
// it.
QJsonObject recordsQueuedEntry(const QString &link, const QString &status)
{
    return {{QStringLiteral("id"), QStringLiteral("not even a uuid")},
            {QStringLiteral("linkedinLink"), link},
            {QStringLiteral("status"), status}};
}

} // namespace

TEST(ResearchRecordsTest, AQueueEntryRoundTripsItsLinkStatusAndInvestorIdButNotItsId)
{
    InvestorData entry = InvestorData::pending(QStringLiteral("https://linkedin.com/in/ada"), UuidText::random());
    // Moves the entry off the Pending status it starts with, so a decoder that fell back to
    // Pending would be caught below.
    entry.status = ConnectionStatus::CannotConnect;

    const QJsonObject json = entry.toJson();
    EXPECT_EQ(json.value(QStringLiteral("status")).toString(), QStringLiteral("Cannot Connect"));
    EXPECT_FALSE(json.contains(QStringLiteral("id"))) << "a decoded entry gets a new id: it is not stored";
    // The comparison is on text, so the same UUID written in lower case would fail here.
    EXPECT_EQ(json.value(QStringLiteral("investorId")).toString(), UuidText::upper(*entry.investorId));

    const Decoded<QList<InvestorData>> decoded = InvestorData::listFromJson(InvestorData::listToJson({entry}));
    // Stops the test on a failed decode, since there would be no list for the lines below to look
    // into.
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    ASSERT_EQ(decoded->size(), 1);
    const InvestorData &back = decoded->first();
    EXPECT_EQ(back.linkedinLink, entry.linkedinLink);
    EXPECT_EQ(back.status, entry.status);
    EXPECT_EQ(back.investorId, entry.investorId);
    EXPECT_NE(back.id, entry.id);
}

TEST(ResearchRecordsTest, AnEntryWithoutInvestorIdLeavesTheKeyOutAndMissingOrNullReadsAsNone)
{
    EXPECT_FALSE(InvestorData::pending(QStringLiteral("x")).toJson().contains(QStringLiteral("investorId")));

    QJsonObject withNull = recordsQueuedEntry(QStringLiteral("https://linkedin.com/in/b"), QStringLiteral("Pending"));
    // Here the key is present with a null value, while withoutId has no such key at all; both
    // forms must decode.
    withNull.insert(QStringLiteral("investorId"), QJsonValue::Null);
    QJsonObject withoutId = recordsQueuedEntry(QStringLiteral("https://linkedin.com/in/c"), QStringLiteral("Error"));
    withoutId.remove(QStringLiteral("id"));
    const auto decoded = InvestorData::listFromJson(researchRecordsJson({withNull, withoutId}));
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_FALSE(decoded->at(0).investorId.has_value());
    EXPECT_EQ(decoded->at(1).status, ConnectionStatus::Error);
}

TEST(ResearchRecordsTest, OneBadElementMakesTheWholeQueueUnreadable)
{
    // Good and bad elements go in together, the good one first, so a reader that merely skipped
    // the bad one would return a list of one entry and fail the test.
    const QJsonObject good = recordsQueuedEntry(QStringLiteral("https://linkedin.com/in/a"), QStringLiteral("Pending"));
    QJsonObject badInvestorId = good;
    badInvestorId.insert(QStringLiteral("investorId"), QStringLiteral("12"));
    QJsonObject missingLink = good;
    missingLink.remove(QStringLiteral("linkedinLink"));
    // The first two differ from valid status texts by letter case and by one trailing space, so
    // matching has to be exact, with no trimming. The other two are copies of the good entry with
    // a single change, which ties the refusal to that change.
    const QList<QJsonObject> badElements = {recordsQueuedEntry(QStringLiteral("l"), QStringLiteral("pending")),
                                            recordsQueuedEntry(QStringLiteral("l"), QStringLiteral("Already Connected ")),
                                            badInvestorId, missingLink};
    for (const QJsonObject &bad : badElements) {
        const auto decoded = InvestorData::listFromJson(researchRecordsJson({good, bad}));
        EXPECT_FALSE(decoded.ok()) << QJsonDocument(bad).toJson().toStdString();
    }
    // This is valid JSON, but an object where the list decoder needs an array at the top level.
    EXPECT_FALSE(InvestorData::listFromJson("{\"linkedinLink\":\"x\"}").ok());
    EXPECT_FALSE(InvestorData::listFromJson("not json").ok());
}

TEST(ResearchRecordsTest, EveryStatusRoundTripsThroughItsRawText)
{
    // The list is written by hand, so a new status is covered once it is added here.
    for (ConnectionStatus status : {ConnectionStatus::Pending, ConnectionStatus::Connected, ConnectionStatus::SentRequest,
                                    ConnectionStatus::CannotConnect, ConnectionStatus::Error, ConnectionStatus::Processing}) {
        EXPECT_EQ(ConnectionStatuses::fromRawValue(ConnectionStatuses::rawValue(status)), status);
    }
    // The loop above would pass with any consistent set of texts. This line pins the stored text
    // of one status, which is not the name of its enumerator.
    EXPECT_EQ(ConnectionStatuses::rawValue(ConnectionStatus::Connected), QStringLiteral("Already Connected"));
    EXPECT_FALSE(ConnectionStatuses::fromRawValue(QStringLiteral("Processing ")).has_value());
}

TEST(ResearchRecordsTest, ACombinedRowKeepsAnyStatusTextAndItsResearchedRow)
{
    SupabaseProfile row;
    row.id = QStringLiteral("row-1");
    row.profile_url = QStringLiteral("https://www.linkedin.com/in/ada");
    row.reason = QStringLiteral("Invests in batteries");
    // The row is an optional second argument; oddStatus is built without it and must therefore end
    // up with no supabaseData, neither in memory nor as a key in its JSON.
    CombinedProfileData withRow = CombinedProfileData::forEntry(InvestorData::pending(row.profile_url), row);
    EXPECT_EQ(withRow.status, QStringLiteral("Pending"));
    CombinedProfileData oddStatus = CombinedProfileData::forEntry(InvestorData::pending(QStringLiteral("b")));
    // No queue status has an empty text, yet a combined row has to keep it, because its status is
    // plain text and not one of the enumerators.
    oddStatus.status = QString();

    const auto decoded = CombinedProfileData::listFromJson(CombinedProfileData::listToJson({withRow, oddStatus}));
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_EQ(decoded->at(0).supabaseData, row);
    EXPECT_NE(decoded->at(0).id, withRow.id);
    EXPECT_FALSE(decoded->at(1).supabaseData.has_value());
    EXPECT_EQ(decoded->at(1).status, QString());
    EXPECT_FALSE(oddStatus.toJson().contains(QStringLiteral("supabaseData")));

    QJsonObject withoutUrl = oddStatus.toJson();
    // The same object decoded above with its link in place, so the missing linkedinUrl is what
    // makes the whole list fail.
    withoutUrl.remove(QStringLiteral("linkedinUrl"));
    EXPECT_FALSE(CombinedProfileData::listFromJson(researchRecordsJson({withRow.toJson(), withoutUrl})).ok());
}
