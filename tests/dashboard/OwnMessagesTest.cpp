// People the founder imported with their own messages, followed through the workflow beside a
// researched investor: the detail sheet, step two's table, step three, and step three again in a
// workflow made after a sign-out and sign-in. They read as the founder's own everywhere and are
// never part of a review.
#include "DashboardFixture.h"
#include "PaintedColumns.h"

#include "features/dashboard/ShortListView.h"
#include "features/dashboard/ShortListViewModel.h"
#include "features/detail/InvestorDetailView.h"
#include "features/shortlist/SkipResearchRows.h"
#include "models/SupabaseProfile.h"
#include "models/UuidText.h"
#include "support/RunTask.h"

#include <QLabel>
#include <QListView>

#include <gtest/gtest.h>

class OwnMessagesTest : public DashboardFixture
{
protected:
    // Goes through the stored rows and skips those that do not parse as a profile. The link must
    // match exactly, and the first match is converted. As a method that returns a value cannot use
    // a fatal assertion, a missing row is recorded as a failure and an investor with default
    // values is returned.
    Investor storedInvestor(const QString &link)
    {
        for (const QJsonValue &row : rowsOf(QStringLiteral("linkedin_profiles"))) {
            const auto profile = SupabaseProfile::fromJson(row.toObject());
            if (profile && profile.value().profile_url == link)
                return profile.value().toInvestor();
        }
        ADD_FAILURE() << "no stored row for " << link.toStdString();
        return Investor(Investor::Values{});
    }

    // Keeps the order of the investors, so comparing with a list of one name also proves that
    // nobody else is in it.
    static QStringList namesOf(const QList<Investor> &investors)
    {
        QStringList names;
        for (const Investor &investor : investors)
            names.append(investor.name);
        return names;
    }
};

// Ola and Ada go through the same steps side by side. Ada is the control: her presence in the
// review shows that Ola is left out on purpose and not because the review is empty.
TEST_F(OwnMessagesTest, PeopleWithTheFoundersMessagesReadAsTheirOwnAndAreNeverReviewed)
{
    const QString ownLink = QStringLiteral("https://www.linkedin.com/in/ola-own");
    const QString researchedLink = QStringLiteral("https://www.linkedin.com/in/ada-researched");
    // The row exactly as the shortlist's import without research stores it.
    insertRow(QStringLiteral("linkedin_profiles"),
              SkipResearchRows::profileInsert(UuidText::lower(userId), ownLink, QStringLiteral("Ola Own"), QStringLiteral("Hi Ola"), QStringLiteral("Coffee?")));
    addProfile(researchedLink, {{QStringLiteral("name"), QStringLiteral("Ada Researched")},
                                {QStringLiteral("reason"), QStringLiteral("Backs storage.")},
                                {QStringLiteral("short_reason"), QStringLiteral("Backs storage.")},
                                {QStringLiteral("final_similarity_score"), 0.8}});
    const QString own = addLinkedInvestor(QStringLiteral("Ola Own"), ownLink);
    const QString researched = addLinkedInvestor(QStringLiteral("Ada Researched"), researchedLink);

    {
        SCOPED_TRACE("the detail sheet");
        InvestorDetailContext offline;
        // With no user id the sheet behaves as if nobody were signed in, so what it shows comes
        // from the investor handed to it.
        offline.currentUserId = [] { return std::optional<QUuid>(); };
        // The investor is read back from the table, so the check covers how the row is stored and
        // parsed as well as how it is drawn.
        InvestorDetailView sheet(storedInvestor(ownLink), {}, offline);
        sheet.resize(1000, 900);
        sheet.show();
        auto *ownLabel = sheet.findChild<QLabel *>(QStringLiteral("ownMessagesLabel"));
        ASSERT_NE(ownLabel, nullptr);
        EXPECT_TRUE(ownLabel->isVisible());
        EXPECT_EQ(ownLabel->text(), Investor::ownMessagesFitText);
        // The label must not exist at all; a hidden one would fail here too.
        EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("recommendationText")), nullptr) << "no recommendation for research never done";
        EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("scorePercent")), nullptr);
    }

    auto dashboard = makeDashboard();
    // Both people enter step two, including the one who needs no research.
    dashboard->setStep2InvestorsToResearch({own, researched});
    dashboard->setStep2ResearchStatus(QStringLiteral("Ready to research top 2 investors"));
    {
        SCOPED_TRACE("step two");
        ShortListView view(dashboard.get());
        view.resize(1300, 600);
        view.show();
        ASSERT_TRUE(waitFor([&] { return view.researchList()->isVisible() && view.researchList()->model()->rowCount() == 2; }));
        // Loaded explicitly, so the reasons and fit texts are there before the table is read.
        ASSERT_TRUE(runVoidTask(view.viewModel()->loadExistingDataImmediately()));
        ASSERT_EQ(view.viewModel()->progressiveInvestors().size(), 2);
        // Takes the painted texts once, when it is constructed, so it has to come after the load;
        // later repaints would not be seen.
        const PaintedColumns table(&view);
        table.expectLeading(QStringLiteral("Name"), QStringLiteral("Ola Own"));
        table.expectLeading(QStringLiteral("Investor Fit"), Investor::ownMessagesFitText);
        table.expectLeading(QStringLiteral("Reason to Contact"), QStringLiteral("You imported this person"));
        EXPECT_FALSE(table.paints(Investor::ownMessagesReason)) << "the stored marker is no reason";
    }

    {
        SCOPED_TRACE("step three");
        // Both count as completed in step two. Ola's absence from the review below is therefore
        // decided in step three and not by a missing input.
        ASSERT_EQ(namesOf(dashboard->step2CompletedProfiles()).size(), 2);
        ASSERT_TRUE(runVoidTask(dashboard->moveToStep3()));
        dashboard->startInvestorReview();
        ASSERT_TRUE(waitFor([&] { return !dashboard->investorsForReview().isEmpty(); }));
        EXPECT_EQ(namesOf(dashboard->investorsForReview()), QStringList{QStringLiteral("Ada Researched")});
    }

    {
        SCOPED_TRACE("step three after a sign-out and sign-in");
        // The first workflow is destroyed before the next one is made, so nothing it held in
        // memory can carry over.
        dashboard.reset();
        auto next = makeDashboard();
        // The new workflow is given no investors and is not moved to step three by the test, so
        // its review list has to come from what was stored.
        ASSERT_TRUE(waitFor([&] { return !next->investorsForReview().isEmpty(); }));
        EXPECT_EQ(namesOf(next->investorsForReview()), QStringList{QStringLiteral("Ada Researched")});
    }
}
