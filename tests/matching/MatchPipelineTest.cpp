// The match of one investor end to end: embedded backend rows in, AI requests to the fake
// service, one matched_investors row out.
#include "MatchingFixture.h"

#include "models/UuidText.h"
#include "services/matching/ExperienceText.h"
#include "services/matching/MatchingPrompts.h"
#include "support/RunTask.h"

#include <QJsonDocument>

namespace {

// Kept as one constant because the first aspect prompt must end with exactly this text.
const QString experiences = QStringLiteral(R"([{"company":"Voltway","investor_relationship":"founder"}])");

// The website and the directory link differ on purpose: the stored row's investor_company_link is
// expected to hold the company_website value, and equal addresses would hide a mix-up.
QJsonObject investorColumns()
{
    return {{QStringLiteral("linkedin"), QStringLiteral("https://www.linkedin.com/in/ada")},
            {QStringLiteral("description"), QStringLiteral("Angel in energy storage")},
            {QStringLiteral("company_website"), QStringLiteral("https://voltway.example")},
            {QStringLiteral("company_link"), QStringLiteral("https://directory.example/voltway")},
            {QStringLiteral("company_categories"), QStringLiteral("Energy, Batteries")},
            {QStringLiteral("company_description"), QStringLiteral("Grid batteries")},
            {QStringLiteral("simplified_relevant_experiences"), experiences}};
}

} // namespace

using MatchPipelineTest = MatchingFixture;

// Follows one investor through the whole path: eight aspect requests, one final request that
// carries their average, then the insert and the announcement of the investor's id. The checks
// after the analysis go through the stored row, the requests and the console in turn.
TEST_F(MatchPipelineTest, StoresOneRowWithTheComputedScoreAndTheRecommendation)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    // The fake hands out replies in the order they were queued, so the eight ratings come before
    // the final answer. They add up to 60, and 60 / 8 = 7.5 becomes 8, stored as 0.8.
    enqueueMatch({7, 7, 8, 8, 7, 7, 8, 8}, goodFinal); // average 7.5, rounded away from zero

    EXPECT_TRUE(analyze(*engine, investor));

    const QJsonArray rows = storedMatches();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row.value("user_id").toString(), UuidText::lower(userId));
    EXPECT_EQ(row.value("investor_id").toString(), UuidText::lower(investor.id));
    EXPECT_TRUE(row.value("is_match").toBool());
    EXPECT_DOUBLE_EQ(row.value("similarity_score").toDouble(), 0.8);
    EXPECT_EQ(row.value("reasoning").toString(), QStringLiteral("\u2022 Built a battery company.\n\u2022 Knows farm buyers."));
    // The eight aspect summaries are joined by blank lines, so splitting there must give one part
    // per aspect.
    EXPECT_EQ(row.value("investment_thesis_alignment").toString().split(QStringLiteral("\n\n")).size(), 8);
    EXPECT_TRUE(row.value("investment_thesis_alignment").toString().startsWith(QStringLiteral("INDUSTRY_OVERLAP: Rating ")));
    EXPECT_EQ(row.value("user_company_description").toString(), founderCompany);
    EXPECT_EQ(row.value("user_industry").toString(), QStringLiteral("Energy"));
    EXPECT_EQ(row.value("investor_company_link").toString(), QStringLiteral("https://voltway.example"));
    EXPECT_EQ(row.value("investor_linkedin").toString(), QStringLiteral("https://www.linkedin.com/in/ada"));
    // QJsonObject gives Undefined, not Null, for an absent key, so this holds only if the stored
    // row has a rank column that is null.
    EXPECT_TRUE(row.value("rank").isNull());

    ASSERT_EQ(fake->requests().size(), 9);
    for (const FakeAiService::RecordedRequest &request : fake->requests()) {
        EXPECT_EQ(request.path, QStringLiteral("/v1/chat/completions"));
        EXPECT_EQ(request.header("authorization"), QByteArray("Bearer ") + FakeAiService::testApiKey);
        EXPECT_EQ(request.json.value("model").toString(), QStringLiteral("gpt-5-mini"));
        // keys() returns the names sorted, so this compares the exact set: an aspect or final
        // request carries no token limit or reasoning effort, unlike the summariser's.
        EXPECT_EQ(request.json.keys(), QStringList({QStringLiteral("messages"), QStringLiteral("model")}));
    }
    const QStringList prompts = recordedPrompts();
    EXPECT_TRUE(prompts.first().endsWith(experiences)) << "the aspect prompt carries the experiences";
    EXPECT_TRUE(prompts.first().contains(QStringLiteral("Company Name: SunCell\nBillboard: Power for every field")));
    // The final prompt states the average unrounded, 7.5, while the stored score comes from the
    // rounded 8.
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("First, determine if this is a good match based on the aspect ratings (average rating: 7.5/10)")));
    EXPECT_TRUE(consoleHas(QStringLiteral("[Final/Ada Volt] Score Calc: totalRating=60, ratingCount=8, avgRating=7.50, finalScore=8")));

    // The announcement may arrive only after the analysis has returned, hence the wait. It carries
    // the id in upper case, whereas the stored row has it in lower case.
    ASSERT_TRUE(waitFor([&] { return !processedInvestorIds.isEmpty(); }));
    EXPECT_EQ(processedInvestorIds, QStringList{UuidText::upper(investor.id)});
}

// An existing row counts as success: the second call returns true, sends nothing to the AI service
// and still announces the investor, which is why two ids are expected at the end.
TEST_F(MatchPipelineTest, SkipsAnInvestorThatAlreadyHasARow)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    enqueueMatch({7, 7, 7, 7, 7, 7, 7, 7}, goodFinal);
    ASSERT_TRUE(analyze(*engine, investor));
    // No replies are left in the queue, so the unchanged request count is what proves that the
    // second call stopped before any AI work.
    const qsizetype requestsAfterFirst = fake->requests().size();

    EXPECT_TRUE(analyze(*engine, investor));

    EXPECT_EQ(fake->requests().size(), requestsAfterFirst) << "no AI request for a matched investor";
    EXPECT_EQ(storedMatches().size(), 1);
    EXPECT_EQ(engine->matchingStatus(), QStringLiteral("ALREADY PROCESSED: Ada Volt"));
    EXPECT_TRUE(consoleHas(QStringLiteral("Investor Ada Volt has already been processed for this user. Skipping analysis.")));
    ASSERT_TRUE(waitFor([&] { return processedInvestorIds.size() == 2; }));
}

struct ExperienceCase
{
    const char *name;
    // Counts the characters of the whole JSON text, its brackets and quotes included.
    qsizetype length;
    QList<FakeAiService::Reply> summarizerReplies; // empty: no summariser request expected
    QString expectedText;                           // empty: the fetched text unchanged
};

// Experiences of up to 15000 characters go into the prompts as they are. Longer ones are first
// sent to the summariser, and its answer is used only if it is usable; a failure or plain prose
// falls back to the first 15000 characters and a marker.
TEST_F(MatchPipelineTest, ShortensLongExperiencesBySummaryOrCut)
{
    // Builds a JSON array with one string. The opening and closing pairs take four characters, so
    // 15001 means 14997 letters plus 4; lengths below 4 make no sense here.
    const auto experienceOf = [](qsizetype length) {
        QString text = QStringLiteral("[\"");
        text += QString(length - 4, QLatin1Char('x'));
        text += QStringLiteral("\"]");
        return text;
    };
    const QString summary = QStringLiteral(R"([{"company":"Voltway"}])");
    // 15000 and 15001 sit on either side of the limit. The fenced reply shows that the code fence
    // is removed before the summary is used.
    const QList<ExperienceCase> cases = {
        {"at the limit: unchanged", 15000, {}, {}},
        {"over the limit: summarised", 15001,
         {FakeAiService::chatText(QStringLiteral("```json\n") + summary + QStringLiteral("\n```"))}, summary},
        {"summariser fails: cut with the marker", 15001, {FakeAiService::error(500, "oops")},
         experienceOf(15001).left(15000) + QStringLiteral("... [TRUNCATED]")},
        {"summariser answers prose: cut", 20000, {FakeAiService::chatText(QStringLiteral("Sorry, I cannot."))},
         experienceOf(20000).left(15000) + QStringLiteral("... [TRUNCATED]")},
    };
    for (const ExperienceCase &test : cases) {
        SCOPED_TRACE(test.name);
        const QString fetched = experienceOf(test.length);
        // Each case gets its own investor, because one that already has a row would be skipped
        // without any request.
        const AngelInvestor investor = addInvestor(QString::fromLatin1(test.name),
                                                   {{QStringLiteral("simplified_relevant_experiences"), fetched}});
        // The fake's record grows from case to case, so this offset marks where the requests of
        // the current case start.
        const qsizetype before = fake->requests().size();
        // Queued before the ratings because the summariser is asked first; in the other order it
        // would receive a rating.
        fake->enqueue(test.summarizerReplies);
        enqueueMatch({6, 6, 6, 6, 6, 6, 6, 6}, goodFinal);

        EXPECT_TRUE(analyze(*engine, investor));

        const QStringList prompts = recordedPrompts().mid(before);
        // Eight aspects, one final request and at most one summariser request. The count also
        // shows that the summariser's 500 is not retried, though aspect requests are: a retry
        // would make it 11 and use up a rating.
        ASSERT_EQ(prompts.size(), 9 + test.summarizerReplies.size());
        if (!test.summarizerReplies.isEmpty()) {
            EXPECT_TRUE(prompts.first().startsWith(QStringLiteral("Given the following client profile:\nIndustry: Energy")));
            const QJsonObject summarizerBody = fake->requests().at(before).json;
            EXPECT_EQ(summarizerBody.value("max_completion_tokens").toInt(), 2000);
            EXPECT_EQ(summarizerBody.value("reasoning_effort").toString(), QStringLiteral("minimal"));
            EXPECT_FALSE(summarizerBody.contains("max_tokens"));
        }
        const QString expected = test.expectedText.isEmpty() ? fetched : test.expectedText;
        // The index skips the summariser's prompt if there was one: 0 without it, 1 with it.
        // Matching up to the end of the prompt proves that nothing follows the shortened text.
        EXPECT_TRUE(prompts.at(test.summarizerReplies.size()).endsWith(QStringLiteral("): ") + expected));
    }
}

// The model name decides which members the summariser's body gets. For this one the limit of 2000
// goes out as max_tokens and no reasoning effort is sent, where the default model gets
// max_completion_tokens and a minimal effort.
TEST_F(MatchPipelineTest, ACompatibleServicesModelGetsOnlyTheMembersItTakes)
{
    // The configuration is read, changed and set as a whole, so the fake service's address and key
    // stay in place.
    MatchingAiConfiguration configuration = engine->aiConfiguration();
    configuration.model = QStringLiteral("llama3.1-8b");
    engine->setAiConfiguration(configuration);
    QString longExperiences = QStringLiteral("[\"");
    // With the four characters around it the text is 15005 long, over the limit, so a summariser
    // request is certain.
    longExperiences += QString(15001, QLatin1Char('x'));
    longExperiences += QStringLiteral("\"]");
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), {{QStringLiteral("simplified_relevant_experiences"), longExperiences}});
    fake->enqueue(FakeAiService::chatText(QStringLiteral(R"([{"company":"Voltway"}])")));
    enqueueMatch({7, 7, 7, 7, 7, 7, 7, 7}, goodFinal);

    EXPECT_TRUE(analyze(*engine, investor));

    // One summariser request, eight aspects and the final one, each with the configured model.
    ASSERT_EQ(fake->requests().size(), 10);
    for (const FakeAiService::RecordedRequest &request : fake->requests())
        EXPECT_EQ(request.json.value("model").toString(), QStringLiteral("llama3.1-8b"));
    const QJsonObject summarizerBody = fake->requests().first().json;
    EXPECT_EQ(summarizerBody.value("max_tokens").toInt(), 2000);
    EXPECT_FALSE(summarizerBody.contains("max_completion_tokens"));
    EXPECT_FALSE(summarizerBody.contains("reasoning_effort"));
}

// Both spellings must count as 7 and give 0.7. The summary then shows "7/10" once, since the
// formatter adds its own "/10" to the numerator.
TEST_F(MatchPipelineTest, RatingsWrittenOverTenCountAsTheirNumerator)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    for (const char *rating : {"7/10", "7 / 10", "7/10", "7 / 10", "7/10", "7 / 10", "7/10", "7 / 10"})
        fake->enqueue(FakeAiService::chatText(QStringLiteral("RATING: ") + QLatin1String(rating) + QStringLiteral("\nREASONING: Fits.")));
    fake->enqueue(finalReply(goodFinal));

    EXPECT_TRUE(analyze(*engine, investor));

    const QJsonArray rows = storedMatches();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().toObject().value("similarity_score").toDouble(), 0.7);
    EXPECT_TRUE(rows.first().toObject().value("investment_thesis_alignment").toString().startsWith(
        QStringLiteral("INDUSTRY_OVERLAP: Rating 7/10 - Fits.")));
}

// Within a run the engine remembers which investors it analysed without a match and returns false
// for them without asking the AI service again. Ending the run and starting another clears that
// memory.
TEST_F(MatchPipelineTest, ARunAnalysesAnInvestorLeftUnmatchedOnlyOnce)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    const FakeAiService::Reply unreadable = FakeAiService::chatText(QStringLiteral("RATING: high\nREASONING: Fits."));
    // The memory belongs to a run, so the run has to be started before the first analysis; outside
    // one, the same investor is analysed again on each call.
    engine->setIsRunningMatching(true);
    for (int aspect = 0; aspect < 8; ++aspect)
        fake->enqueue(unreadable);
    // "high" is no rating, so no aspect is rated and the analysis stops after its eight requests,
    // without a final one.
    EXPECT_FALSE(analyze(*engine, investor));
    EXPECT_EQ(fake->requests().size(), 8);

    // The page runs again within the same run (a restart, a second pass): no AI work.
    EXPECT_FALSE(analyze(*engine, investor));
    EXPECT_EQ(fake->requests().size(), 8);
    EXPECT_TRUE(consoleHas(QStringLiteral("[Ada Volt] Already analysed in this run without a match; left for a later run.")));

    // A later run tries again.
    engine->setIsRunningMatching(false);
    engine->setIsRunningMatching(true);
    enqueueMatch({7, 7, 7, 7, 7, 7, 7, 7}, goodFinal);
    EXPECT_TRUE(analyze(*engine, investor));
    // The later run does the full work of nine requests on top of the eight from the first run;
    // the skipped call added none.
    EXPECT_EQ(fake->requests().size(), 8 + 9);
    engine->setIsRunningMatching(false);
}

// An outage must leave no trace that would keep the investor from being matched later: no row and
// no announcement, only a console line that says why.
TEST_F(MatchPipelineTest, AnOutageStoresNothingAndReturnsFalse)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    // No scripted reply: every request gets a 500 with an error object, retried three times.
    EXPECT_FALSE(analyze(*engine, investor));

    EXPECT_EQ(fake->requests().size(), 8 * 4) << "eight aspects, four attempts each, and no final request";
    EXPECT_TRUE(storedMatches().isEmpty());
    EXPECT_TRUE(consoleHas(QStringLiteral("[Ada Volt] Only 0 of 8 aspects got a rating; nothing is stored, so the investor can be matched later.")));
    // Gives a queued announcement the chance to arrive, so that the empty list below means none
    // was made.
    QCoreApplication::processEvents();
    EXPECT_TRUE(processedInvestorIds.isEmpty());
}

// Three analyses of one investor, possible because no run is active and the first two store
// nothing: too few ratings, then enough ratings but no recommendation, then just enough of both.
TEST_F(MatchPipelineTest, NeedsFourRatedAspectsAndARealRecommendationToStore)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    // An attempt that is not repeated uses up exactly one reply. A retried failure would take
    // replies meant for other aspects and upset the counts.
    const FakeAiService::Reply failure = FakeAiService::empty(); // not retried: one attempt
    // Three rated aspects and five that failed.
    fake->enqueue({ratingReply(8), ratingReply(8), ratingReply(8), failure, failure, failure, failure, failure});
    EXPECT_FALSE(analyze(*engine, investor));
    EXPECT_EQ(fake->requests().size(), 8) << "no final request without four ratings";

    // Eight ratings, then a final request that fails for good.
    fake->enqueue({ratingReply(8), ratingReply(8), ratingReply(8), ratingReply(8), ratingReply(8), ratingReply(8),
                   ratingReply(8), ratingReply(8), failure});
    EXPECT_FALSE(analyze(*engine, investor));
    // The first two analyses stored nothing, so the fallback text used for a failed final request
    // never ends up in a row.
    EXPECT_TRUE(storedMatches().isEmpty());

    // Four rated and four failed aspects are enough: the score comes from the four.
    fake->enqueue({ratingReply(7), failure, ratingReply(7), failure, ratingReply(7), failure, ratingReply(7), failure});
    fake->enqueue(finalReply(goodFinal));
    EXPECT_TRUE(analyze(*engine, investor));
    const QJsonArray rows = storedMatches();
    ASSERT_EQ(rows.size(), 1);
    // Failed aspects are left out of the average instead of counting as zero: 28 / 4 = 7 gives
    // 0.7, while 28 / 8 = 3.5 would give 0.4.
    EXPECT_DOUBLE_EQ(rows.first().toObject().value("similarity_score").toDouble(), 0.7);
}

TEST_F(MatchPipelineTest, RatingsOutsideTheScaleAreIgnored)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    // Were 12, -1 and 150 counted, the average would be 200 / 8 = 25 and the score 2.5, outside 0
    // to 1. The five usable ratings are still above the four needed to store a match.
    enqueueMatch({12, -1, 7, 7, 8, 8, 150, 9}, goodFinal); // usable: 7, 7, 8, 8, 9 -> 7.8

    EXPECT_TRUE(analyze(*engine, investor));

    const QJsonArray rows = storedMatches();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows.first().toObject().value("similarity_score").toDouble(), 0.8);
    EXPECT_TRUE(consoleHas(QStringLiteral("[Final/Ada Volt] Score Calc: totalRating=39, ratingCount=5, avgRating=7.80, finalScore=8")));
}

// Covers overlapping calls on one engine, which takes them one after the other for the same
// investor. The second then finds the first one's row and returns true.
TEST_F(MatchPipelineTest, TwoConcurrentRunsForOneInvestorStoreOneRow)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());

    // The same engine: the second run waits for the first and then finds its row.
    enqueueMatch({7, 7, 7, 7, 7, 7, 7, 7}, goodFinal);
    std::optional<bool> firstResult;
    std::optional<bool> secondResult;
    startAnalysis(*engine, investor, &firstResult);
    startAnalysis(*engine, investor, &secondResult);
    // The analyses write through pointers to these locals, so the test waits for both before it
    // reads them.
    ASSERT_TRUE(waitFor([&] { return firstResult && secondResult; }, std::chrono::seconds(20)));

    EXPECT_TRUE(*firstResult);
    EXPECT_TRUE(*secondResult);
    EXPECT_EQ(fake->requests().size(), 9) << "the AI work is done once";
    EXPECT_EQ(storedMatches().size(), 1);
}

// Separate engines cannot wait for each other, so only the insert itself can keep the row unique.
// The one that comes second must take the existing row as success and return true.
TEST_F(MatchPipelineTest, TwoEnginesRacingForOneInvestorStoreOneRow)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    // Two engines stand for two running copies of the app: both pass the check, both insert.
    std::unique_ptr<LLMMatchingService> other = makeEngine();
    enqueueMatch({7, 7, 7, 7, 7, 7, 7, 7}, goodFinal);
    // Two sets of replies, as neither engine knows of the other's work and both go through the AI
    // requests.
    enqueueMatch({7, 7, 7, 7, 7, 7, 7, 7}, goodFinal);
    std::optional<bool> firstResult;
    std::optional<bool> secondResult;
    startAnalysis(*engine, investor, &firstResult);
    startAnalysis(*other, investor, &secondResult);
    ASSERT_TRUE(waitFor([&] { return firstResult && secondResult; }, std::chrono::seconds(20)));

    EXPECT_TRUE(*firstResult);
    EXPECT_TRUE(*secondResult) << "the investor has its row, stored by the other run";
    EXPECT_EQ(storedMatches().size(), 1);
    EXPECT_TRUE(consoleHas(QStringLiteral("[Ada Volt] Another run stored this match first; its row is kept.")));
}

TEST_F(MatchPipelineTest, AFounderWithoutProfileGetsNoMatch)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    // A null industry makes the profile fail to decode although the description is there, and that
    // happens before any AI request is sent.
    writeProfile({{QStringLiteral("company_description"), founderCompany}, {QStringLiteral("industry"), QJsonValue::Null}});

    EXPECT_FALSE(analyze(*engine, investor));

    EXPECT_TRUE(fake->requests().isEmpty());
    EXPECT_TRUE(consoleHas(QStringLiteral("[Ada Volt] Failed to fetch or decode user profile.")));
}

// The missing key is noticed before the first request, so the investor is left unmatched with a
// message naming the setting, not with eight failed aspects.
TEST_F(MatchPipelineTest, AMissingKeyIsNamedAndNothingIsSent)
{
    const AngelInvestor investor = addInvestor(QStringLiteral("Ada Volt"), investorColumns());
    MatchingAiConfiguration configuration = engine->aiConfiguration();
    configuration.apiKey.clear();
    engine->setAiConfiguration(configuration);

    EXPECT_FALSE(analyze(*engine, investor));

    EXPECT_TRUE(fake->requests().isEmpty());
    EXPECT_TRUE(consoleHas(QStringLiteral("[Ada Volt] Matching needs the setting OPENAI_API_KEY; the investor is left for a later run.")));
}

// Twenty analyses are started together on one engine. The exact totals, 180 requests and 20 rows,
// show that none was dropped, repeated or stored twice.
TEST_F(MatchPipelineTest, ManyInvestorsAtOnceAreEachMatchedOnce)
{
    constexpr int investorCount = 20;
    QList<AngelInvestor> investors;
    for (int index = 0; index < investorCount; ++index)
        investors.append(addInvestor(QStringLiteral("Investor %1").arg(index), investorColumns()));
    // Read as a rating and as a recommendation alike, so the order of the answers is free.
    const QString answer = QStringLiteral("RATING: 7\nREASONING: Fits.\nRECOMMENDATION: YES");
    // The short delay keeps requests open at the same time, so that the analyses overlap.
    for (int request = 0; request < investorCount * 9; ++request)
        fake->enqueue(FakeAiService::slow(FakeAiService::chatText(answer), std::chrono::milliseconds(2)));

    // Sized once and not changed afterwards: each analysis keeps a pointer to its element, which a
    // reallocation would leave dangling.
    QList<std::optional<bool>> results(investorCount);
    for (int index = 0; index < investorCount; ++index)
        startAnalysis(*engine, investors.at(index), &results[index]);
    // The assertion ends the test if a result is still missing, so the check below can read each
    // optional.
    ASSERT_TRUE(waitFor([&] { return std::all_of(results.begin(), results.end(), [](const auto &r) { return r.has_value(); }); },
                        std::chrono::seconds(30)));

    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](const auto &r) { return *r; }));
    EXPECT_EQ(fake->requests().size(), investorCount * 9);
    EXPECT_EQ(storedMatches().size(), investorCount);
}
