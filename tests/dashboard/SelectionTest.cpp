/*
 * Checks how the dashboard narrows a selection of investors to those still worth researching.
 * Investors and researched profiles are stored through the fixture and meet by LinkedIn link,
 * while scores come from match rows that carry the investor id. filterOutProcessedInvestors drops
 * the investors already researched; applyDailyLimitAndSorting also ranks the rest by score and
 * cuts them at the user's daily_limit. Rows and limit have to be stored before the tested call,
 * which reads them from there.
 */
#include "DashboardFixture.h"

#include "features/dashboard/WorkflowLists.h"
#include "models/UuidText.h"
#include "models/ResearchLimits.h"
#include "support/RunTask.h"

#include <QJsonArray>

#include <gtest/gtest.h>

class SelectionTest : public DashboardFixture
{
};

// Fresh, blank and archived stay, in input order and with the second fresh dropped. A reason of
// mere white space does not complete a profile, and an archived row does not count. A name marked
// as not found counts as processed even without a reason, and an investor without a link is
// dropped.
TEST_F(SelectionTest, ProcessedFilterMatchesCanonicalLinksOfCompleteProfiles)
{
    const QString blank = addLinkedInvestor(QStringLiteral("Blank"), QStringLiteral("https://www.linkedin.com/in/blank/"));
    const QString notFound = addLinkedInvestor(QStringLiteral("Gone"), QStringLiteral("linkedin.com/in/gone"));
    const QString archived = addLinkedInvestor(QStringLiteral("Archived"), QStringLiteral("linkedin.com/in/archived"));
    // Scheme, letter case, www, query and closing slash make no difference, so this link meets the
    // finished variant row below.
    const QString variant = addLinkedInvestor(QStringLiteral("Variant"), QStringLiteral("HTTP://LinkedIn.com/in/Variant?originalSubdomain=fr"));
    const QString fresh = addLinkedInvestor(QStringLiteral("Fresh"), QStringLiteral("linkedin.com/in/fresh"));
    const QString noLink = addLinkedInvestor(QStringLiteral("NoLink"), QString());
    addProfile(QStringLiteral("linkedin.com/in/blank"), {{QStringLiteral("short_reason"), QStringLiteral("  \n")}});
    addProfile(QStringLiteral("https://linkedin.com/in/gone"), {{QStringLiteral("name"), QStringLiteral("Gone (Profile Not Found)")}});
    addProfile(QStringLiteral("linkedin.com/in/archived"), {{QStringLiteral("short_reason"), QStringLiteral("Done")}, {QStringLiteral("archived"), true}});
    addProfile(QStringLiteral("https://www.linkedin.com/in/variant/"), {{QStringLiteral("short_reason"), QStringLiteral("Done")}});
    // An archived row with an empty reason, next to the finished one for the same link, must not
    // bring the investor back.
    addProfile(QStringLiteral("linkedin.com/in/variant"), {{QStringLiteral("short_reason"), QString()}, {QStringLiteral("archived"), true}});

    auto dashboard = makeDashboard();
    const auto left = runTask(dashboard->filterOutProcessedInvestors({fresh, noLink, blank, notFound, archived, variant, fresh}, userId));
    ASSERT_TRUE(left);
    EXPECT_EQ(*left, (QStringList{fresh, blank, archived}));

    // Having no link to look up is still a success: the task yields an empty list, not a missing
    // value.
    const auto noneLinked = runTask(dashboard->filterOutProcessedInvestors({noLink}, userId));
    ASSERT_TRUE(noneLinked);
    EXPECT_TRUE(noneLinked->isEmpty());
}

TEST_F(SelectionTest, DailyLimitKeepsTheBestUnprocessedInScoreOrder)
{
    updateProfile({{QStringLiteral("daily_limit"), QStringLiteral("2")}});
    const QString first = addLinkedInvestor(QStringLiteral("First"), QStringLiteral("linkedin.com/in/first"));
    const QString tieA = addLinkedInvestor(QStringLiteral("TieA"), QStringLiteral("linkedin.com/in/tie-a"));
    const QString tieB = addLinkedInvestor(QStringLiteral("TieB"), QStringLiteral("linkedin.com/in/tie-b"));
    const QString researched = addLinkedInvestor(QStringLiteral("Done"), QStringLiteral("linkedin.com/in/done"));
    const QString unscored = addLinkedInvestor(QStringLiteral("Unscored"), QStringLiteral("linkedin.com/in/unscored"));
    // The highest score, 0.95, belongs to the profile already researched, so it must not use up
    // one of the 2 places. The two investors at 0.8 take them, ahead of 0.6 and of the investor
    // without a score.
    addMatch(*UuidText::parse(first), 0.6);
    addMatch(*UuidText::parse(tieB), 0.8);
    addMatch(*UuidText::parse(tieA), 0.8);
    addMatch(*UuidText::parse(researched), 0.95);
    addProfile(QStringLiteral("linkedin.com/in/done"), {{QStringLiteral("short_reason"), QStringLiteral("Done")}});

    auto dashboard = makeDashboard();
    dashboard->setStep2InvestorsToResearch({first, tieA, tieB, researched, unscored});
    ASSERT_TRUE(runVoidTask(dashboard->applyDailyLimitAndSorting()));

    ASSERT_EQ(dashboard->step2InvestorsToResearch().size(), 2);
    EXPECT_EQ(dashboard->step2LoadingState(), Step2LoadingState::Completed);
    EXPECT_EQ(dashboard->step2FinalCount(), 2);
    EXPECT_TRUE(dashboard->shouldStopBackgroundLoading());
    EXPECT_EQ(dashboard->step2ResearchStatus(),
              QStringLiteral("Ready to research the top 2 investors (sorted by score, limited by daily quota). Click 'Research Investors' to begin."));
    QStringList shown;
    for (const AngelInvestor &row : dashboard->step2ProgressiveInvestors())
        shown.append(UuidText::upper(row.id));
    // Equal scores are ordered by id text. tieB's match is stored before tieA's, and that order
    // must not matter.
    QStringList byId = shown;
    byId.sort();
    EXPECT_EQ(shown, byId);
    EXPECT_TRUE(shown.contains(tieA) && shown.contains(tieB));
}

// The best score sits on the last of 1001 candidates. Scoring that stopped after the first
// thousand would see nothing but 0.6 and miss it.
TEST_F(SelectionTest, ManyCandidatesAreScoredInBatches)
{
    QList<QJsonObject> rows;
    for (int index = 0; index < 1001; ++index)
        rows.append({{QStringLiteral("name"), QStringLiteral("Investor %1").arg(index)},
                     {QStringLiteral("linkedin"), QStringLiteral("linkedin.com/in/investor-%1").arg(index)}});
    const QList<QUuid> ids = addInvestors(rows);
    QJsonArray matches;
    for (qsizetype index = 0; index < ids.size(); ++index)
        matches.append(QJsonObject{{QStringLiteral("user_id"), UuidText::lower(userId)},
                                   {QStringLiteral("investor_id"), UuidText::lower(ids[index])},
                                   {QStringLiteral("similarity_score"), index == 1000 ? 0.99 : 0.6}});
    BackendQuery insertion = client->from(QStringLiteral("matched_investors"));
    insertion.insert(matches).returningNothing();
    const auto inserted = runTask(insertion.execute());
    ASSERT_TRUE(inserted && inserted->ok());
    updateProfile({{QStringLiteral("daily_limit"), QStringLiteral("3")}});

    QStringList candidates;
    for (const QUuid &id : ids)
        candidates.append(UuidText::upper(id));
    auto dashboard = makeDashboard();
    dashboard->setStep2InvestorsToResearch(candidates);
    ASSERT_TRUE(runVoidTask(dashboard->applyDailyLimitAndSorting()));
    ASSERT_EQ(dashboard->step2InvestorsToResearch().size(), 3);
    // The candidates were given in upper case; idKey brings the id to lower case, so the
    // comparison does not depend on the form kept in the list.
    EXPECT_EQ(WorkflowLists::idKey(dashboard->step2InvestorsToResearch().first()), UuidText::lower(ids[1000]));
}

// The limit is stored as text. 25.0 does not pass as a whole number and gives the default, while
// -3 does and comes back unchanged, so callers can receive a negative limit. The same dashboard
// returns the second value, so its first answer is not kept.
TEST_F(SelectionTest, WithoutAUsableLimitTheDefaultHolds)
{
    updateProfile({{QStringLiteral("daily_limit"), QStringLiteral("25.0")}});
    auto dashboard = makeDashboard();
    EXPECT_EQ(runTask(dashboard->getDailyLimit(userId)), ResearchLimits::defaultDailyLimit);
    updateProfile({{QStringLiteral("daily_limit"), QStringLiteral("-3")}});
    EXPECT_EQ(runTask(dashboard->getDailyLimit(userId)), -3);
}
