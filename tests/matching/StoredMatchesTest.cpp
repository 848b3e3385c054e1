// Loading the founder's stored matches back into the engine's published list.
#include "MatchingFixture.h"

#include "models/UuidText.h"
#include "support/RunTask.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace {

// Adds what the loading tests need on top of the shared fixture: storing a match and listing the
// loaded names.
class StoredMatchesTest : public MatchingFixture
{
protected:
    // Stores the row through the founder's own client session, with the fields not set here left
    // at their defaults. It returns nothing because ASSERT needs a void function.
    void storeRow(const AngelInvestor &investor, double score)
    {
        MatchData match;
        match.user_id = userId;
        match.investor_id = investor.id;
        match.similarity_score = score;
        BackendQuery insertion = client->from(QStringLiteral("matched_investors"));
        insertion.insert(match.toJson());
        const auto inserted = runTask(executeQuery(insertion));
        ASSERT_TRUE(inserted && inserted->ok());
    }

    // Keeps the engine's published order, so comparing the names checks the sorting too.
    QStringList loadedNames() const
    {
        QStringList names;
        for (const AngelInvestor &investor : engine->matchedInvestors())
            names.append(investor.name);
        return names;
    }
};

} // namespace

// The lower score is stored first, so a list left in the order of storing would fail.
TEST_F(StoredMatchesTest, StoredMatchesLoadBackBestFirst)
{
    const AngelInvestor low = addInvestor(QStringLiteral("Low Score"));
    const AngelInvestor high = addInvestor(QStringLiteral("High Score"));
    storeRow(low, 0.3);
    storeRow(high, 0.9);
    // Watches from just before the load: the list must be published once as a whole, not once per
    // investor.
    QSignalSpy changes(engine.get(), &LLMMatchingService::matchedInvestorsChanged);

    const auto loaded = runTask(engine->loadMatchedInvestors());

    ASSERT_TRUE(loaded && loaded->ok());
    EXPECT_TRUE(loaded->value());
    EXPECT_EQ(loadedNames(), QStringList({"High Score", "Low Score"}));
    EXPECT_EQ(engine->matchedInvestors().first().id, high.id);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(consoleHas(QStringLiteral("Successfully found matches in table: matched_investors")));
    for (const QString &line : console)
        EXPECT_FALSE(line.contains(QLatin1String("investor_matches"))) << "only matched_investors is read";
}

// The scores run from 0.00 to 0.24, so the best twenty are investors 24 down to 05 and the five
// lowest drop out.
TEST_F(StoredMatchesTest, LoadsAtMostTwentyMatches)
{
    for (int index = 0; index < 25; ++index)
        storeRow(addInvestor(QStringLiteral("Investor %1").arg(index, 2, 10, QLatin1Char('0'))), index / 100.0);

    const auto loaded = runTask(engine->loadMatchedInvestors());

    ASSERT_TRUE(loaded && loaded->ok());
    EXPECT_EQ(engine->matchedInvestors().size(), 20);
    EXPECT_EQ(loadedNames().first(), QStringLiteral("Investor 24"));
    EXPECT_EQ(loadedNames().last(), QStringLiteral("Investor 05"));
}

// With no rows in matched_investors, the list comes from the profile's match_results. Its second
// entry names an investor that does not exist: loading stops there, keeps First and never reaches
// Third, yet still reports success.
TEST_F(StoredMatchesTest, FallsBackToTheProfilesMatchListAndStopsAtAMissingInvestor)
{
    const AngelInvestor first = addInvestor(QStringLiteral("First"));
    const AngelInvestor third = addInvestor(QStringLiteral("Third"));
    const QJsonArray list{
        QJsonObject{{"investor_id", UuidText::lower(first.id)}, {"score", 0.8}, {"reason", "fits"}},
        QJsonObject{{"investor_id", UuidText::lower(UuidText::random())}, {"score", 0.7}, {"reason", "gone"}},
        QJsonObject{{"investor_id", UuidText::lower(third.id)}, {"score", 0.6}, {"reason", "fits"}},
    };
    // The list is stored as JSON text in a string column. The other columns are given again
    // because writeProfile drops the old row.
    writeProfile({{QStringLiteral("company_description"), founderCompany},
                  {QStringLiteral("industry"), QStringLiteral("Energy")},
                  {QStringLiteral("match_results"), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))}});

    const auto loaded = runTask(engine->loadMatchedInvestors());

    ASSERT_TRUE(loaded && loaded->ok());
    EXPECT_TRUE(loaded->value());
    EXPECT_EQ(loadedNames(), QStringList{"First"});
    EXPECT_TRUE(consoleHas(QStringLiteral("No matches found in standard tables, checking user profile for match_results")));
    // Matched by its opening words only, as the rest of the line depends on the error.
    EXPECT_FALSE(console.filter(QStringLiteral("Error fetching from user profile: ")).isEmpty());
}

// Finding nothing is a success that carries false, which sets it apart from a failed load.
TEST_F(StoredMatchesTest, NoMatchesAnywherePublishesAnEmptyList)
{
    const auto loaded = runTask(engine->loadMatchedInvestors());
    ASSERT_TRUE(loaded && loaded->ok());
    EXPECT_FALSE(loaded->value());
    EXPECT_TRUE(engine->matchedInvestors().isEmpty());
    EXPECT_TRUE(console.filter(QStringLiteral("matches in user profile")).isEmpty());
}

// The first load fills the list, so the test can tell a list that was kept from one that was never
// filled.
TEST_F(StoredMatchesTest, ASignedOutFounderGetsAnErrorAndTheListIsKept)
{
    storeRow(addInvestor(QStringLiteral("Kept")), 0.5);
    ASSERT_TRUE(runTask(engine->loadMatchedInvestors()));
    ASSERT_EQ(loadedNames(), QStringList{"Kept"});
    // The signed-out engine lasts only for this statement. Its context stays usable because the
    // client it points to belongs to the fixture.
    engine->setContext(makeEngine(false)->context());

    const auto loaded = runTask(engine->loadMatchedInvestors());

    // The task itself finishes; the refusal is carried in its result as a 401 error.
    ASSERT_TRUE(loaded.has_value());
    ASSERT_FALSE(loaded->ok());
    EXPECT_EQ(loaded->error().httpStatus, 401);
    EXPECT_EQ(loaded->error().description(), QStringLiteral("User not authenticated"));
    EXPECT_EQ(loadedNames(), QStringList{"Kept"});
    EXPECT_TRUE(consoleHas(QStringLiteral("ERROR: User not authenticated")));
}
