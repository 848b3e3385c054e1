/*
 * Checks the first step's investor table, from the static rules that decide who shows up to the
 * painted columns. The tests that need rows write investors into the fixture's database, load them
 * into an explore model and build the table's view model on top of it; results are then read
 * through visibleInvestors(), matches() or a real view. Work that ends later is awaited with
 * runVoidTask or waitFor, so a check placed before its wait would read the earlier state. The
 * clock and the notification centre are shared by the whole process, and a test that freezes the
 * clock relies on TearDown to release it.
 */
#include "DashboardFixture.h"
#include "PaintedColumns.h"
#include "SqliteDatabase.h"

#include "features/dashboard/RealTimeInvestorRowDelegate.h"
#include "features/dashboard/RealTimeInvestorTableView.h"
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "models/UuidText.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"

#include <QDir>
#include <QLabel>
#include <QListView>

#include <gtest/gtest.h>

class StepOneTableTest : public DashboardFixture
{
protected:
    // GoogleTest runs this even after a failed ASSERT has left the test body early, so a frozen
    // clock does not leak into the next test.
    void TearDown() override
    {
        Clock::setFixedNow(std::nullopt);
        DashboardFixture::TearDown();
    }

    // Investors "<prefix> 000".. with role, location and group, linked as linkedin.com/in/<prefix>-<n>.
    QList<QUuid> addShownInvestors(int count, const QString &prefix, bool withLocation = true)
    {
        QList<QJsonObject> rows;
        for (int index = 0; index < count; ++index) {
            // The number is padded to three digits in the name but not in the link: index 2 gives
            // "angel 002" and "angel-2". With the padding, text order equals number order up to
            // 999, which the paging tests count on. Tests that add a profile must use the unpadded
            // form.
            QJsonObject row{{QStringLiteral("name"), QStringLiteral("%1 %2").arg(prefix).arg(index, 3, 10, QLatin1Char('0'))},
                            {QStringLiteral("primary_job_title"), QStringLiteral("Partner")},
                            {QStringLiteral("linkedin"), QStringLiteral("https://www.linkedin.com/in/%1-%2").arg(prefix).arg(index)}};
            // Without these two fields the row is still stored and loaded, but the table hides it.
            if (withLocation) {
                row.insert(QStringLiteral("location_identifiers"), QStringLiteral("Berlin"));
                row.insert(QStringLiteral("location_group_identifiers"), QStringLiteral("Europe"));
            }
            rows.append(row);
        }
        return addInvestors(rows);
    }

    // The table gets a bare pointer to the explore model, so that model has to live longer. The
    // tests declare explore first, and locals are destroyed in reverse order.
    std::unique_ptr<RealTimeInvestorTableViewModel> makeTable(ExploreInvestorsViewModel *explore)
    {
        return std::make_unique<RealTimeInvestorTableViewModel>(explore, workflowContext());
    }

    // No investor in the directory and no researched profile: each case of a table starts anew.
    void clearDirectory()
    {
        // Opens its own connection to the fixture's database file. A failed ASSERT here returns
        // from this helper alone, so a caller has to wrap the call in ASSERT_NO_FATAL_FAILURE to
        // stop as well.
        SqliteDatabase db;
        QString error;
        ASSERT_TRUE(db.open(QDir(dir.path()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM angel_investors"), &error)) << error.toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM linkedin_profiles"), &error)) << error.toStdString();
    }

    // Keeps the order of the list, so comparing the result checks the sorting along with the
    // membership.
    static QStringList namesOf(const QList<AngelInvestor> &investors)
    {
        QStringList names;
        for (const AngelInvestor &investor : investors)
            names.append(investor.name);
        return names;
    }
};

TEST_F(StepOneTableTest, FieldAndLinkRulesDecideWhoShows)
{
    struct FieldCase
    {
        std::optional<QString> value;
        bool valid;
    };
    // Surrounding white space does not count: " N/A " is refused like the bare placeholder, and a
    // blank text like a missing one. Letter case does count, so "n/a" in small letters passes as a
    // real value.
    for (const FieldCase &field : {FieldCase{std::nullopt, false}, FieldCase{QStringLiteral(" \n"), false}, FieldCase{QStringLiteral(" N/A "), false},
                                   FieldCase{QStringLiteral("null"), false}, FieldCase{QStringLiteral("undefined"), false},
                                   FieldCase{QStringLiteral("n/a"), true}, FieldCase{QStringLiteral("Berlin"), true}})
        EXPECT_EQ(RealTimeInvestorTableViewModel::isValidField(field.value), field.valid) << field.value.value_or(QStringLiteral("<none>")).toStdString();

    // The smallest investor that shows. The role is covered by a description here, while
    // addShownInvestors covers it with a job title.
    AngelInvestor shown;
    shown.description = QStringLiteral("Invests in energy");
    shown.location_identifiers = QStringLiteral("Berlin");
    shown.location_group_identifiers = QStringLiteral("Europe");
    const QSet<QString> researched = {canonicalLinkedInURL(QStringLiteral("linkedin.com/in/ada"))};
    EXPECT_TRUE(RealTimeInvestorTableViewModel::shouldShowInvestor(shown, researched));
    for (const QString &link : {QStringLiteral("HTTPS://WWW.LinkedIn.com/in/Ada/?originalSubdomain=de"), QStringLiteral("http://linkedin.com/in/ada#x")}) {
        AngelInvestor researchedOne = shown;
        researchedOne.linkedin = link;
        EXPECT_FALSE(RealTimeInvestorTableViewModel::shouldShowInvestor(researchedOne, researched)) << link.toStdString();
    }
    // An investor without a link cannot be recognised as researched. The set contains an empty
    // entry on purpose: a plain lookup would find it and hide everyone who has no link.
    AngelInvestor noLink = shown;
    noLink.linkedin = QString();
    EXPECT_TRUE(RealTimeInvestorTableViewModel::shouldShowInvestor(noLink, {QString()}));
    // A dash stands for "no value", and with no job title to fall back on the investor has no
    // role.
    AngelInvestor noRole = shown;
    noRole.description = QStringLiteral("-");
    EXPECT_FALSE(RealTimeInvestorTableViewModel::shouldShowInvestor(noRole, {}));
    // The location is still "Berlin" here, so a location alone is not enough: the group must be
    // valid too.
    AngelInvestor noGroup = shown;
    noGroup.location_group_identifiers = QStringLiteral("nil");
    EXPECT_FALSE(RealTimeInvestorTableViewModel::shouldShowInvestor(noGroup, {}));
}

TEST_F(StepOneTableTest, FitColumnAndPlaceholderPulse)
{
    using Fit = RealTimeInvestorRowDelegate::FitContent;
    // The first value is the score. The second record has none, but its last flag is set, which
    // marks an analysis under way.
    const MatchedInvestorData scored{70, true, std::nullopt, false};
    const MatchedInvestorData processing{std::nullopt, false, std::nullopt, true};
    // A score wins even when the second argument is true. Without a match that argument decides
    // between Working and NotAnalyzed, and a match still in progress reads as Working even when it
    // is false.
    EXPECT_EQ(RealTimeInvestorRowDelegate::fitContent(scored, true), Fit::Scored);
    EXPECT_EQ(RealTimeInvestorRowDelegate::fitContent(std::nullopt, true), Fit::Working);
    EXPECT_EQ(RealTimeInvestorRowDelegate::fitContent(std::nullopt, false), Fit::NotAnalyzed);
    EXPECT_EQ(RealTimeInvestorRowDelegate::fitContent(processing, false), Fit::Working);
    // One pulse lasts 2400: full opacity at the start, 0.6 halfway at 1200, full again at the end,
    // so repeating it makes no jump.
    EXPECT_DOUBLE_EQ(RealTimeInvestorRowDelegate::skeletonOpacityAt(0), 1.0);
    EXPECT_DOUBLE_EQ(RealTimeInvestorRowDelegate::skeletonOpacityAt(1200), 0.6);
    EXPECT_DOUBLE_EQ(RealTimeInvestorRowDelegate::skeletonOpacityAt(2400), 1.0);
}

TEST_F(StepOneTableTest, ResearchedProfilesHideInvestorsAndNotificationsRefreshRows)
{
    // Four investors for four kinds of profile: 0 has a reason, 1 was looked up and not found, 2
    // has a blank reason, 3 has a reason but is archived. The first two count as researched and
    // hide their investor; the last two leave it in the table.
    const QList<QUuid> ids = addShownInvestors(4, QStringLiteral("angel"));
    addProfile(QStringLiteral("linkedin.com/in/angel-0"), {{QStringLiteral("short_reason"), QStringLiteral("Backs energy.")}});
    addProfile(QStringLiteral("https://linkedin.com/in/angel-1/"), {{QStringLiteral("name"), QStringLiteral("Bo (Profile Not Found)")}});
    addProfile(QStringLiteral("linkedin.com/in/angel-2"), {{QStringLiteral("short_reason"), QStringLiteral("  ")}});
    addProfile(QStringLiteral("linkedin.com/in/angel-3"), {{QStringLiteral("short_reason"), QStringLiteral("Archived.")}, {QStringLiteral("archived"), true}});
    addMatch(ids[2], 0.655);
    auto explore = makeModel();
    ASSERT_TRUE(runVoidTask(explore->loadInvestors()));
    auto table = makeTable(explore.get());
    ASSERT_TRUE(runVoidTask(table->loadProcessedProfiles()));

    EXPECT_EQ(namesOf(table->visibleInvestors()), (QStringList{QStringLiteral("angel 002"), QStringLiteral("angel 003")}));
    // Matches arrive apart from the profiles, so they need a wait of their own.
    ASSERT_TRUE(waitFor([&] { return table->matches().size() == 1; }));
    const std::optional<MatchedInvestorData> fit = table->matchFor(table->visibleInvestors()[0]);
    ASSERT_TRUE(fit);
    // The percentage is cut, not rounded: 0.655 gives 65, where rounding would give 66.
    EXPECT_EQ(fit->score, 65);
    EXPECT_FALSE(table->matchFor(table->visibleInvestors()[1]));

    // A match stored later arrives through "InvestorProcessed", under the row's key whatever the id's case.
    addMatch(ids[3], 0.9);
    NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"), {{QStringLiteral("investorId"), UuidText::lower(ids[3])}});
    // A number in place of an id: a malformed message must not disturb the refresh asked for just
    // before.
    NotificationCenter::shared().post(QStringLiteral("InvestorProcessed"), {{QStringLiteral("investorId"), 42}});
    ASSERT_TRUE(waitFor([&] { return table->matchFor(table->visibleInvestors()[1]).has_value(); }));
    EXPECT_EQ(table->matchFor(table->visibleInvestors()[1])->score, 90);

    // A saved profile reported by the scripts refreshes the researched set.
    updateProfileRow(QStringLiteral("linkedin.com/in/angel-2"), {{QStringLiteral("short_reason"), QStringLiteral("Now researched.")}});
    NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate"), {{QStringLiteral("log"), QStringLiteral("PROGRESS:ALL_COMPLETE")}});
    // Here the progress marker stands inside a longer log line. Once the researched set is read
    // again, angel-2 has a real reason and leaves the table, so one row remains.
    NotificationCenter::shared().post(QStringLiteral("BrowserLogUpdate"), {{QStringLiteral("log"), QStringLiteral("x PROGRESS:COMPLETE y")}});
    ASSERT_TRUE(waitFor([&] { return table->visibleInvestors().size() == 1; }));
    EXPECT_EQ(table->visibleInvestors()[0].name, QStringLiteral("angel 003"));
}

TEST_F(StepOneTableTest, OnlyTheLastRowAsksForAPageAndRequestsAreASecondApart)
{
    // With pages of 100 this makes three loads: 100, 100 and 50.
    addShownInvestors(250, QStringLiteral("angel"));
    auto explore = makeModel();
    ASSERT_TRUE(runVoidTask(explore->loadInvestors()));
    auto table = makeTable(explore.get());
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    // Time stands still from here on, so the distance between two requests is exact however slowly
    // the test runs.
    Clock::setFixedNow(start);

    // Row 50 lies in the middle of the first hundred; row 99 is the last one and starts the second
    // page.
    table->rowAppeared(50);
    EXPECT_FALSE(explore->isLoadingMore());
    table->rowAppeared(99);
    ASSERT_TRUE(waitFor([&] { return explore->investors().size() == 200 && !explore->isLoadingMore(); }));

    ConsoleCapture console;
    // Exactly 1000 ms after the last request is still too soon; one millisecond more lets the next
    // request through.
    Clock::setFixedNow(start.addMSecs(1000));
    table->rowAppeared(199);
    EXPECT_TRUE(console.text().contains(QStringLiteral("🚫 Infinite scroll debounced - too soon since last trigger")));
    EXPECT_FALSE(explore->isLoadingMore());
    Clock::setFixedNow(start.addMSecs(1001));
    table->rowAppeared(199);
    ASSERT_TRUE(waitFor([&] { return explore->investors().size() == 250 && !explore->isLoadingMore(); }));
    table->rowAppeared(249);
    EXPECT_FALSE(explore->isLoadingMore());
}

TEST_F(StepOneTableTest, APageOfHiddenInvestorsDoesNotStopScrolling)
{
    // By name the pages are a, then b without locations, then c. The second page adds no visible
    // row, so no new last row could appear and ask for the third. One call must therefore read on
    // until c arrives: 100 + 30 rows visible out of 230 loaded.
    addShownInvestors(100, QStringLiteral("a"));
    addShownInvestors(100, QStringLiteral("b"), false);
    addShownInvestors(30, QStringLiteral("c"));
    auto explore = makeModel();
    ASSERT_TRUE(runVoidTask(explore->loadInvestors()));
    auto table = makeTable(explore.get());
    ASSERT_EQ(table->visibleInvestors().size(), 100);

    table->rowAppeared(99);
    ASSERT_TRUE(waitFor([&] { return table->visibleInvestors().size() == 130; }));
    EXPECT_EQ(explore->investors().size(), 230);
}

// The table's loads end in rows or in words: placeholders stand only while a load goes on. Pages
// whose investors are all researched (shown nowhere, or taken out of the list by the step) are
// read past at once, and a list with nothing left to show says so.
TEST_F(StepOneTableTest, ALoadEndsInRowsOrInWords)
{
    struct LoadCase
    {
        const char *name;
        int researched; // the first investors by name, researched already
        int fresh;      // the investors after them, not researched
        bool takenOut;  // the step takes the researched investors out of its list
        // Names expected in the table, in order.
        QStringList shown;
        // Whether the explaining text stands in place of the list.
        bool saysWhy;
    };
    // The counts of 100 fill exactly the first page, so the fresh investors are reached by reading
    // a second one. The counts of 3 leave nothing further to read.
    const QList<LoadCase> cases = {
        {"a first page of researched investors", 100, 2, false, {QStringLiteral("b 000"), QStringLiteral("b 001")}, false},
        {"a first page the step emptied", 100, 1, true, {QStringLiteral("b 000")}, false},
        {"every investor researched", 3, 0, false, {}, true},
        {"every investor taken out", 3, 0, true, {}, true},
    };
    for (const LoadCase &load : cases) {
        SCOPED_TRACE(load.name);
        ASSERT_NO_FATAL_FAILURE(clearDirectory());
        const QList<QUuid> researched = addShownInvestors(load.researched, QStringLiteral("a"));
        for (int index = 0; index < load.researched; ++index)
            addProfile(QStringLiteral("https://www.linkedin.com/in/a-%1").arg(index), {{QStringLiteral("short_reason"), QStringLiteral("Backs energy.")}});
        addShownInvestors(load.fresh, QStringLiteral("b"));
        auto explore = makeModel();
        ASSERT_TRUE(runVoidTask(explore->loadInvestors()));
        // This empties the explore model's own list by id, whereas the other cases leave the
        // investors in it and let the table filter them out.
        if (load.takenOut)
            explore->excludeInvestors(QSet<QUuid>(researched.cbegin(), researched.cend()));
        // release() ends the unique_ptr's hold, which leaves the view as the holder of the view
        // model.
        RealTimeInvestorTableView view(makeTable(explore.get()).release());
        auto *words = view.findChild<QLabel *>(QStringLiteral("stepOneEmptyText"));
        ASSERT_NE(words, nullptr);
        view.show();

        // The conditions are tested together because one alone can be true for a moment between
        // two pages. On a timeout the message prints the state that was reached.
        EXPECT_TRUE(waitFor(
            [&] {
                return !view.viewModel()->showsSkeletons() && !explore->isLoadingMore() && namesOf(view.viewModel()->visibleInvestors()) == load.shown
                    && words->isVisible() == load.saysWhy;
            },
            std::chrono::seconds(30)))
            << "shown: " << namesOf(view.viewModel()->visibleInvestors()).join(QLatin1Char(',')).toStdString() << "; placeholders "
            << view.viewModel()->showsSkeletons() << "; words: " << words->text().toStdString();
        EXPECT_EQ(view.list()->isVisible(), !load.saysWhy);
        if (load.saysWhy) {
            EXPECT_TRUE(words->text().startsWith(QStringLiteral("No investor is left to show here"))) << words->text().toStdString();
        }
    }
}

// In a panel narrower than the columns' natural width the header and the rows shrink alike, so
// each title still stands over its column of cells.
TEST_F(StepOneTableTest, EachTitleStandsOverItsCellsAlsoInANarrowPanel)
{
    addShownInvestors(2, QStringLiteral("angel"));
    auto explore = makeModel();
    ASSERT_TRUE(runVoidTask(explore->loadInvestors()));
    for (const int width : {1240, 1000}) {
        SCOPED_TRACE(width);
        RealTimeInvestorTableView view(makeTable(explore.get()).release());
        view.resize(width, 500);
        view.show();
        // Both the view model and the list's own model must have the rows before painting is
        // examined, or there would be no cells to compare.
        ASSERT_TRUE(waitFor([&] { return view.viewModel()->visibleInvestors().size() == 2 && view.list()->model()->rowCount() == 2; }));
        const PaintedColumns table(&view);
        table.expectLeading(QStringLiteral("Name & Type"), QStringLiteral("angel 000"));
        table.expectLeading(QStringLiteral("Role & Description"), QStringLiteral("Partner"));
        table.expectLeading(QStringLiteral("Location"), QStringLiteral("Berlin"));
        table.expectLeading(QStringLiteral("Categories"), QStringLiteral("-"));
        table.expectCentred(QStringLiteral("Investor Fit"), QStringLiteral("Not analyzed"));
    }
}
