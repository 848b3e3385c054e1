/*
 * Checks the rules of the workflow on literal input, with no screen or backend: which JSON bodies
 * decode into rows, how name lists are split and joined, how matches are ordered and filtered, and
 * when a profile or a review counts as done. The row tests look at ok() before they read value().
 * The tests share no changing state, so their order does not matter. Many cases come in pairs that
 * differ in one detail, such as letter case, to fix where a rule stops.
 */
#include "features/dashboard/WorkflowLists.h"
#include "features/dashboard/WorkflowRows.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The default texts hold none of the markers the rules look for, so a test changes only the field
// it is about.
Investor reviewInvestor(const QString &supabaseId, const QString &name = QStringLiteral("Ada"), const QString &headline = QStringLiteral("Partner"),
                        const QString &company = QStringLiteral("Fund"))
{
    Investor::Values values;
    values.supabaseId = supabaseId;
    values.name = name;
    values.headline = headline;
    values.company = company;
    return Investor(values);
}

} // namespace

// A body and whether the list as a whole must decode; there is no partial result.
struct RowCase
{
    const char *body;
    bool decodes;
};

class ScoreRowDecodingTest : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(ScoreRowDecodingTest, DecodesStrictly)
{
    const auto rows = WorkflowRows::MatchedInvestor::listFromBody(QByteArray(GetParam().body));
    EXPECT_EQ(rows.ok(), GetParam().decodes) << GetParam().body;
}

// A whole number passes as a score and an unknown key is ignored. A null score, a score in quotes,
// and an object in place of the array are refused. In the fifth body the second row lacks its id,
// and the good first row does not save the list.
const RowCase scoreRowBodies[] = {
    {"[]", true},
    {R"([{"investor_id":"a","similarity_score":1,"extra":2}])", true},
    {R"([{"investor_id":"a","similarity_score":null}])", false},
    {R"([{"investor_id":"a","similarity_score":"0.7"}])", false},
    {R"([{"investor_id":"a","similarity_score":0.7},{"similarity_score":0.2}])", false},
    {R"({"investor_id":"a","similarity_score":0.7})", false},
};

// Each entry becomes a test of its own, so a new case needs only a new line in the array.
INSTANTIATE_TEST_SUITE_P(Bodies, ScoreRowDecodingTest, ::testing::ValuesIn(scoreRowBodies));

TEST(WorkflowRowsTest, OptionalColumnsReadAbsentAndTypesStayStrict)
{
    // An absent link and a null link read the same, as no value, while a link of the wrong type
    // fails the decoding.
    const auto link = WorkflowRows::InvestorIdLink::listFromBody(R"([{"id":"x"},{"id":"y","linkedin":null}])");
    ASSERT_TRUE(link.ok());
    EXPECT_FALSE(link.value()[0].linkedin.has_value());
    EXPECT_FALSE(link.value()[1].linkedin.has_value());
    const QByteArray numberLink = R"([{"id":"x","linkedin":5}])";
    EXPECT_FALSE(WorkflowRows::InvestorIdLink::listFromBody(numberLink).ok());

    const auto check = WorkflowRows::ProfileCheck::listFromBody(R"([{"profile_url":"u"}])");
    ASSERT_TRUE(check.ok());
    // A row with nothing but its address decodes, yet it does not count as complete.
    EXPECT_FALSE(check.value()[0].isComplete());
    // Not every column may be null: here a null status refuses the row.
    const QByteArray nullStatus = R"([{"id":"x","outreach_status":null,"contacted":"c"}])";
    EXPECT_FALSE(WorkflowRows::InvestorStatusUpdate::listFromBody(nullStatus).ok());
    const QByteArray numericLimit = R"({"daily_limit":25})";
    EXPECT_FALSE(WorkflowRows::DailyLimitProfile::fromJson(QJsonDocument::fromJson(numericLimit).object()).ok());
}

TEST(WorkflowRowsTest, CompleteProfileNeedsAReasonOrTheNotFoundMarker)
{
    // Row a has a reason made only of white space, which counts as none. Rows b and d have no
    // reason and differ only in letter case: the marker completes b but not d.
    const auto rows = WorkflowRows::ProfileCheck::listFromBody(
        R"json([{"profile_url":"a","short_reason":" \n\t"},{"profile_url":"b","name":"Jane (Profile Not Found)"},
            {"profile_url":"c","short_reason":"Backs solar."},{"profile_url":"d","name":"Jane (profile not found)"}])json");
    ASSERT_TRUE(rows.ok());
    EXPECT_FALSE(rows.value()[0].isComplete());
    EXPECT_TRUE(rows.value()[1].isComplete());
    EXPECT_TRUE(rows.value()[2].isComplete());
    EXPECT_FALSE(rows.value()[3].isComplete());
}

TEST(WorkflowListsTest, NameListsSplitTrimAndJoin)
{
    // Splits at commas, trims the parts and drops empty ones, so the doubled comma adds no fourth
    // name.
    EXPECT_EQ(WorkflowLists::nameList(QStringLiteral("Fintech,  SaaS ,,AI")), (QStringList{"Fintech", "SaaS", "AI"}));
    EXPECT_TRUE(WorkflowLists::nameList(QStringLiteral(" , ,")).isEmpty());
    EXPECT_TRUE(WorkflowLists::nameList(std::nullopt).isEmpty());
    // The onboarding stores ", "-joined industries, one of which holds commas itself.
    const QStringList industries{"Archiving Service", "Heating, Ventilation, and Air Conditioning", "Collection Agency"};
    // Splitting at each comma would break the second name into three. Both the ", " and the ","
    // form must give the original three names back.
    EXPECT_EQ(WorkflowLists::nameList(industries.join(QStringLiteral(", "))), industries);
    EXPECT_EQ(WorkflowLists::nameList(WorkflowLists::joinedNames(industries)), industries);
    EXPECT_EQ(WorkflowLists::joinedNames({"Fintech", "Health"}), QStringLiteral("Fintech,Health"));
    // The first occurrence sets the place of a name.
    EXPECT_EQ(WorkflowLists::uniqueFilterNames({"A", "B", "A", "C", "B"}), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(WorkflowLists::availableFilters({"A", "B", "C"}, {"B"}), (QStringList{"A", "C"}));
    // The empty text, the lower-case "c" and the unknown "Z" are dropped. Repeats are not removed,
    // so "C" stays twice.
    EXPECT_EQ(WorkflowLists::acceptedSuggestions({"C", "", "c", "Z", "C"}, {"A", "C"}), (QStringList{"C", "C"}));
}

TEST(WorkflowListsTest, OrderingsAndMembershipFilters)
{
    // The tie at 0.7 is listed with b before a, so the two sorts give different results: by score
    // alone b keeps its earlier place, and with the id as second key a comes first.
    QList<WorkflowRows::MatchedInvestor> rows = {{"b", 0.7}, {"a", 0.7}, {"c", 0.9}, {"d", 0.4999}, {"e", 0.5}};
    QList<WorkflowRows::MatchedInvestor> retrieval = rows;
    WorkflowLists::sortMatchesByScore(retrieval);
    EXPECT_EQ(retrieval[1].investor_id, QStringLiteral("b"));
    WorkflowLists::sortMatchesByScoreThenId(rows);
    EXPECT_EQ(rows[1].investor_id, QStringLiteral("a"));

    // The threshold is inclusive: e at 0.5 stays and d at 0.4999 goes. The rows b and c score high
    // enough but are not among the given ids.
    const auto relevant = WorkflowLists::relevantMatches(rows, {"a", "d", "e"}, 0.5);
    ASSERT_EQ(relevant.size(), 2);
    EXPECT_EQ(relevant[1].investor_id, QStringLiteral("e"));

    // The same id is linked in upper case and researched in lower case. It must be recognised as
    // researched, or the investor would be researched twice.
    const QString upper = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const QList<WorkflowRows::MatchedInvestor> idRows = {{upper, 0.8}, {"other", 0.8}, {"no-link", 0.9}};
    const QSet<QString> linked = WorkflowLists::idKeys({upper, QStringLiteral("other")});
    const auto researchable = WorkflowLists::researchableMatches(idRows, linked, WorkflowLists::idKeys({upper.toLower()}));
    ASSERT_EQ(researchable.size(), 1) << "a researched investor and one without a LinkedIn link are left out";
    EXPECT_EQ(researchable[0].investor_id, QStringLiteral("other"));
}

TEST(WorkflowListsTest, ReviewSuitabilityFollowsTheMarkers)
{
    EXPECT_FALSE(WorkflowLists::isSuitableForReview(reviewInvestor("1", QStringLiteral("This investor is no longer active"))));
    EXPECT_FALSE(WorkflowLists::isSuitableForReview(reviewInvestor("1", QStringLiteral("Jane (Profile Not Found)"))));
    // "N/A" as the headline is not enough to refuse an investor; it takes the marker in the
    // company as well. The last case shows that "n/a" does not count as "N/A".
    EXPECT_TRUE(WorkflowLists::isSuitableForReview(reviewInvestor("1", QStringLiteral("Jane"), QStringLiteral("N/A"))));
    EXPECT_FALSE(WorkflowLists::isSuitableForReview(reviewInvestor("1", QStringLiteral("Jane"), QStringLiteral("N/A"),
                                                                   QStringLiteral("Profile No Longer Available"))));
    EXPECT_TRUE(WorkflowLists::isSuitableForReview(reviewInvestor("1", QStringLiteral("Jane"), QStringLiteral("n/a"),
                                                                  QStringLiteral("Profile No Longer Available"))));
}

TEST(WorkflowListsTest, ReviewCountsDistinctNonEmptyIds)
{
    // The distinct ids that are not empty are a and b, so covering these two completes the review.
    // An empty review never counts as done.
    const QList<Investor> review = {reviewInvestor("a"), reviewInvestor("b"), reviewInvestor("b"), reviewInvestor("")};
    EXPECT_FALSE(WorkflowLists::allInvestorsReviewed({}, {"a"}, {"b"}));
    EXPECT_FALSE(WorkflowLists::allInvestorsReviewed(review, {"a"}, {}));
    EXPECT_TRUE(WorkflowLists::allInvestorsReviewed(review, {"a"}, {"b"}));
    // Pending investors are counted by row and not by id: a is left out, and both b rows and the
    // one without an id remain.
    EXPECT_EQ(WorkflowLists::pendingReviewInvestors(review, {"a"}, {"a"}).size(), 3);
}

TEST(WorkflowListsTest, ProfileRulesReadNamesHeadlinesAndErrorFields)
{
    SupabaseProfile gone;
    gone.name = QStringLiteral("LinkedIn profile no longer exists");
    EXPECT_TRUE(WorkflowLists::isProfileNotFoundEntry(gone));
    SupabaseProfile shouting;
    shouting.name = QStringLiteral("PROFILE NOT FOUND");
    // The marker is matched with its letter case, so the same words in capitals are not
    // recognised.
    EXPECT_FALSE(WorkflowLists::isProfileNotFoundEntry(shouting));
    SupabaseProfile broken;
    broken.name = QStringLiteral("Jane");
    broken.current_position = QStringLiteral("Profile not found");
    // Error text in the position spoils a profile with an ordinary name. With a not-found name the
    // same position is accepted, so the name is decisive.
    EXPECT_FALSE(WorkflowLists::isProfileValid(broken));
    broken.name = QStringLiteral("Profile Not Found");
    EXPECT_TRUE(WorkflowLists::isProfileValid(broken));
}
