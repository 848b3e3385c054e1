/*
 * Checks how research results and fit scores reach the investor list model. Profiles are read from
 * the backend, reduced to the live ones with a reason, and stored under their normalised link, so
 * one person's link variants can meet in a single entry. The change signal goes out when the
 * outcome differs from the previous check, and polling repeats that same check.
 */
#include "SearchFixture.h"

#include "support/RunTask.h"

#include <QSignalSpy>

namespace {

using ResearchResultsTest = SearchFixture;

TEST_F(ResearchResultsTest, LinksNormaliseAsTheRowsCompareThem)
{
    const std::pair<const char *, const char *> cases[] = {
        {"  https://www.linkedin.com/in/ada-smith/ \n", "www.linkedin.com/in/ada-smith"},
        {"https://linkedin.com/in/ada-smith/", "linkedin.com/in/ada-smith"},
        {"https://uk.linkedin.com/in/ada?x=1", "linkedin.com/in/ada?x=1"},
        {"HTTPS://LinkedIn.com/In/Ada/", "HTTPS://LinkedIn.com/In/Ada"},
        {"http://x.example/https://linkedin.com/in/bo//", "linkedin.com/in/bo/"},
        {"no link at all", "no link at all"},
    };
    for (const auto &[link, expected] : cases)
        EXPECT_EQ(ExploreInvestorsViewModel::normalizeLinkedInURL(QString::fromUtf8(link)), QString::fromUtf8(expected)) << link;
}

TEST_F(ResearchResultsTest, OnlyReasonedActiveProfilesCountAndAChangedScoreIsPublished)
{
    // The servers keep one live row per person, so an older row of the same person is archived.
    insertRow("linkedin_profiles", {{"profile_url", "https://www.linkedin.com/in/ada/"}, {"short_reason", "Backs batteries."},
                                    {"final_similarity_score", 0.8}, {"created_at", "2026-01-01T09:00:00Z"}, {"archived", true}});
    // Both of Ada's rows normalise to the same key, one having a final slash and one not, so the
    // reason text shows which row was used.
    insertRow("linkedin_profiles", {{"profile_url", "https://www.linkedin.com/in/ada"}, {"short_reason", "The live row counts."},
                                    {"final_similarity_score", 0.7}, {"created_at", "2026-01-02T09:00:00Z"}});
    // This row and the next two must each drop out on their own ground: archived, an empty reason,
    // and no reason at all.
    insertRow("linkedin_profiles", {{"profile_url", "https://linkedin.com/in/archived"}, {"short_reason", "Old."}, {"archived", true}});
    insertRow("linkedin_profiles", {{"profile_url", "https://linkedin.com/in/empty"}, {"short_reason", ""}});
    insertRow("linkedin_profiles", {{"profile_url", "https://linkedin.com/in/null"}});

    auto model = makeModel();
    QSignalSpy published(model.get(), &ExploreInvestorsViewModel::processedInvestorsChanged);
    ASSERT_TRUE(runVoidTask(model->checkProcessedInvestors()));
    EXPECT_EQ(model->processedInvestors(), QSet<QString>{QStringLiteral("www.linkedin.com/in/ada")});
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(model->processedInvestorData().value(QStringLiteral("www.linkedin.com/in/ada")).shortReason,
              QStringLiteral("The live row counts."));

    // The same rows again give the same result, so no second signal may be sent.
    ASSERT_TRUE(runVoidTask(model->checkProcessedInvestors()));
    EXPECT_EQ(published.size(), 1);

    BackendQuery update = client->from(QStringLiteral("linkedin_profiles"));
    // Only the score changes while the set of links stays equal, so the signal at the next check
    // shows that the data behind the links is compared too.
    update.update({{QStringLiteral("final_similarity_score"), 0.9}}).eq(QStringLiteral("user_id"), userId).returningNothing();
    // The query is a parameter so that the coroutine owns a copy; value_or(false) makes a missing
    // result count as a failure.
    ASSERT_TRUE(runTask([](BackendQuery query) -> QCoro::Task<bool> { co_return (co_await query.execute()).ok(); }(update)).value_or(false));
    ASSERT_TRUE(runVoidTask(model->checkProcessedInvestors()));
    EXPECT_EQ(published.size(), 2);
    EXPECT_EQ(model->processedInvestorData().value(QStringLiteral("www.linkedin.com/in/ada")).finalSimilarityScore, 0.9);
}

TEST_F(ResearchResultsTest, ThePollChecksAtOnceAndThenEveryInterval)
{
    insertRow("linkedin_profiles", {{"profile_url", "https://linkedin.com/in/ada"}, {"short_reason", "Fits."}});
    auto model = makeModel();
    model->startProcessedInvestorsTimer();
    ASSERT_TRUE(waitFor([&] { return model->processedInvestors().contains(QStringLiteral("linkedin.com/in/ada")); }));
    // Added only after the first result has arrived, so just a later round of the poll can find
    // it.
    insertRow("linkedin_profiles", {{"profile_url", "https://linkedin.com/in/bo"}, {"short_reason", "Fits too."}});
    ASSERT_TRUE(waitFor([&] { return model->processedInvestors().size() == 2; }));
    model->stopProcessedInvestorsTimer();
}

TEST_F(ResearchResultsTest, FitScoresNeedAScoreAboveZero)
{
    auto model = makeModel();
    // A match with score 0.0 exists but must not count: the score has to be above zero.
    addMatch(addInvestor(QStringLiteral("Zero")), 0.0);
    ASSERT_TRUE(runVoidTask(model->checkInvestorFitScores()));
    EXPECT_FALSE(model->hasInvestorFitScores());
    addMatch(addInvestor(QStringLiteral("Some")), 0.3);
    ASSERT_TRUE(runVoidTask(model->checkInvestorFitScores()));
    EXPECT_TRUE(model->hasInvestorFitScores());
}

TEST_F(ResearchResultsTest, ContainsIgnoringCaseComparesWholeTexts)
{
    const QSet<QString> selected{QStringLiteral("FinTech")};
    EXPECT_TRUE(ExploreInvestorsViewModel::containsIgnoringCase(selected, QStringLiteral("fintech")));
    // Only case is ignored; the leading space makes this a different text.
    EXPECT_FALSE(ExploreInvestorsViewModel::containsIgnoringCase(selected, QStringLiteral(" FinTech")));
    EXPECT_FALSE(ExploreInvestorsViewModel::containsIgnoringCase({}, QStringLiteral("FinTech")));
}

} // namespace
