/*
 * Checks how the third dashboard step gets its list of investors to review, and what decisions do
 * to the stored profiles. The tests put rows in linkedin_profiles through the fixture, build a
 * dashboard on them and run its tasks to the end before they read its state. Decisions and
 * notifications give no task to wait for here, so those tests poll with waitFor until the effect
 * shows in the store or in the list.
 */
#include "DashboardFixture.h"

#include "platform/NotificationCenter.h"
#include "support/RunTask.h"

#include <QJsonArray>

#include <gtest/gtest.h>

class ReviewTest : public DashboardFixture
{
protected:
    Investor researched(const QString &supabaseId, const QString &name)
    {
        Investor::Values values;
        values.supabaseId = supabaseId;
        values.name = name;
        values.headline = QStringLiteral("Partner");
        return Investor(values);
    }

    // Reads the decision from the store, not from the dashboard's own lists. An absent row and a
    // row whose contact is null both give nullopt, so a decision not yet written cannot pass for a
    // rejection.
    std::optional<bool> contactOf(const QString &id)
    {
        for (const QJsonValue &row : rowsOf(QStringLiteral("linkedin_profiles"), QStringLiteral("id, contact"))) {
            const QJsonObject object = row.toObject();
            if (object.value(QStringLiteral("id")).toString() == id)
                return object.value(QStringLiteral("contact")).isBool() ? std::optional<bool>(object.value(QStringLiteral("contact")).toBool()) : std::nullopt;
        }
        return std::nullopt;
    }
};

TEST_F(ReviewTest, StepTwoProfilesBecomeTheReviewListWithTheirMessages)
{
    const QString ada = addProfileReturningId(QStringLiteral("linkedin.com/in/ada"),
                                              {{QStringLiteral("linkedin_connection_request"), QStringLiteral("Hi Ada")}});
    const QString bob = addProfileReturningId(QStringLiteral("linkedin.com/in/bob"));
    auto dashboard = makeDashboard();
    // Four entries become two. The upper-case id and the repeated one belong to the same profile,
    // and the first entry, named Ada, is kept. The entry with the id x, named as not found, is
    // left out.
    dashboard->setStep2CompletedProfiles({researched(ada.toUpper(), QStringLiteral("Ada")), researched(bob, QStringLiteral("Bob")),
                                          researched(ada, QStringLiteral("Ada again")),
                                          researched(QStringLiteral("x"), QStringLiteral("Cy (Profile Not Found)"))});
    // Decided before the move, so the empty approved list below shows that the review starts
    // without earlier decisions.
    dashboard->approveInvestor(QStringLiteral("stale"));
    ASSERT_TRUE(runVoidTask(dashboard->moveToStep3()));

    EXPECT_EQ(dashboard->currentStep(), 2);
    EXPECT_TRUE(dashboard->approvedInvestors().isEmpty());
    ASSERT_EQ(dashboard->investorsForReview().size(), 2);
    EXPECT_EQ(dashboard->investorsForReview()[0].name, QStringLiteral("Ada"));
    // researched() sets no message, so this text comes from the stored row. Bob's row has none,
    // and his message stays empty.
    EXPECT_EQ(dashboard->investorsForReview()[0].linkedinConnectionMessage, QStringLiteral("Hi Ada"));
    EXPECT_TRUE(dashboard->investorsForReview()[1].linkedinColdMessage.isEmpty());
}

TEST_F(ReviewTest, DirectJumpOffersApprovedUncontactedProfiles)
{
    // Of the three rows, this one alone is approved and not yet contacted: the next has a
    // contacted value and the last has contact false.
    addProfile(QStringLiteral("linkedin.com/in/waiting"), {{QStringLiteral("name"), QStringLiteral("Waiting")}, {QStringLiteral("contact"), true}});
    addProfile(QStringLiteral("linkedin.com/in/sent"),
               {{QStringLiteral("name"), QStringLiteral("Sent")}, {QStringLiteral("contact"), true}, {QStringLiteral("contacted"), QStringLiteral("Contacted")}});
    addProfile(QStringLiteral("linkedin.com/in/rejected"), {{QStringLiteral("name"), QStringLiteral("Rejected")}, {QStringLiteral("contact"), false}});
    auto dashboard = makeDashboard();
    ASSERT_TRUE(runVoidTask(dashboard->updateSteps()));
    EXPECT_EQ(dashboard->steps().size(), 3);
    EXPECT_TRUE(dashboard->isExecuting());
    EXPECT_TRUE(dashboard->hasUncontactedInvestors());

    ASSERT_TRUE(runVoidTask(dashboard->moveToStep3DirectJump()));
    EXPECT_TRUE(dashboard->isDirectJumpToStep3());
    ASSERT_EQ(dashboard->investorsForReview().size(), 1);
    EXPECT_EQ(dashboard->investorsForReview()[0].name, QStringLiteral("Waiting"));

    // The rows are unchanged, so the different answer comes from the missing sign-in.
    auto signedOut = makeDashboard(false);
    ASSERT_TRUE(runVoidTask(signedOut->updateSteps()));
    EXPECT_FALSE(signedOut->hasUncontactedInvestors());
}

TEST_F(ReviewTest, TheLastDecisionIsTheOneStored)
{
    const QString id = addProfileReturningId(QStringLiteral("linkedin.com/in/ada"));
    auto dashboard = makeDashboard();
    dashboard->approveInvestor(id);
    dashboard->rejectInvestor(id);
    EXPECT_TRUE(dashboard->approvedInvestors().isEmpty());
    EXPECT_EQ(dashboard->rejectedInvestors(), QStringList{id});
    // An empty optional does not equal false, so the wait goes on while contact is null or the row
    // is absent.
    ASSERT_TRUE(waitFor([&] { return contactOf(id) == false; }));
    EXPECT_EQ(contactOf(id), false);
}

TEST_F(ReviewTest, AnOutreachStatusRefreshUpdatesTheReviewedInvestor)
{
    const QString id = addProfileReturningId(QStringLiteral("linkedin.com/in/ada"),
                                             {{QStringLiteral("outreach_status"), QStringLiteral("Requested")}});
    auto dashboard = makeDashboard();
    dashboard->setStep2CompletedProfiles({researched(id, QStringLiteral("Ada"))});
    ASSERT_TRUE(runVoidTask(dashboard->moveToStep3()));
    NotificationCenter::shared().post(QStringLiteral("ProfileOutreachComplete"),
                                      {{QStringLiteral("profileUrl"), QStringLiteral("linkedin.com/in/ada")}, {QStringLiteral("status"), QStringLiteral("SENT")}});
    // The posted status is SENT but the row says Requested: the list must show the row's value.
    ASSERT_TRUE(waitFor([&] { return dashboard->investorsForReview()[0].status == u"Requested"; }));
}
