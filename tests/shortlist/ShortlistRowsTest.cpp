/*
 * Pins down the rules of an investor shortlist: which rows are kept, in what order, and which
 * texts, colours and controls go with them. The filtering tests build Investor values through one
 * helper, pass them to the filter functions and compare reasons or ordered names. The others feed
 * plain values to display functions, or step one view model through its setters. Each test makes
 * its own data, so none depends on another having run first.
 */
#include "features/shortlist/ContactStatusTag.h"
#include "features/shortlist/ExpandableText.h"
#include "features/shortlist/InvestorRowView.h"
#include "features/shortlist/InvestorTableScoreFilterHeader.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ProcessingSkeletonRow.h"
#include "features/shortlist/ShortlistFiltering.h"
#include "features/shortlist/ShortlistStates.h"
#include "models/Palette.h"
#include "support/ConsoleCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The defaults describe a row that passes the role and location checks, so a test names only the
// fields it wants to spoil or search.
struct RowFields
{
    QString name;
    QString headline = QStringLiteral("Partner");
    QString location = QStringLiteral("Berlin");
    // Empty is not the same as 0.0 when filtering: a LessThan threshold keeps a row scored 0.0 and
    // drops one without a score.
    std::optional<double> score;
    QString reason = QStringLiteral("Invests early");
    QString summary;
    // Absent and empty differ here: an absent value lets summary supply the role, while a present
    // one replaces summary even when it is empty.
    std::optional<QString> profileSummary;
};

// The name doubles as the id, so rows given the same name would also share an id. Use distinct
// names within one list.
Investor shortlistRow(const RowFields &fields)
{
    Investor::Values values;
    values.supabaseId = fields.name;
    values.name = fields.name;
    values.headline = fields.headline;
    values.location = fields.location;
    values.reasonToInvest = fields.reason;
    values.summary = fields.summary;
    values.profileSummary = fields.profileSummary;
    values.finalSimilarityScore = fields.score;
    return Investor(values);
}

QStringList rowNames(const QList<Investor> &rows)
{
    QStringList names;
    for (const Investor &row : rows)
        names.append(row.name);
    return names;
}

using Order = InvestorTableViewModel::ScoreSortOrder;
using Mode = InvestorTableViewModel::ScoreFilterMode;

} // namespace

// N/A, undefined and a lone dash count as missing. Row e shows that blanks around a placeholder
// are ignored, and row f that case matters: " null " is rejected but NULL passes as a location.
// Rows c and d differ in profileSummary: Angel there is role enough, but an empty one rejects the
// row although summary says Angel.
TEST(ShortlistFilteringTest, RejectsRowsWithoutRoleOrLocationForTheRightReason)
{
    struct Case
    {
        RowFields row;
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {{.name = QStringLiteral("a"), .headline = QStringLiteral("N/A"), .summary = QStringLiteral("undefined")}, QStringLiteral("No role/description")},
        {{.name = QStringLiteral("b"), .headline = QStringLiteral("N/A"), .location = QStringLiteral("-"), .summary = QStringLiteral("undefined")},
         QStringLiteral("No role AND no location")},
        {{.name = QStringLiteral("c"), .headline = QString(), .summary = QString(), .profileSummary = QStringLiteral("Angel")}, std::nullopt},
        {{.name = QStringLiteral("d"), .headline = QString(), .summary = QStringLiteral("Angel"), .profileSummary = QString()},
         QStringLiteral("No role/description")},
        {{.name = QStringLiteral("e"), .location = QStringLiteral(" null ")}, QStringLiteral("No location")},
        {{.name = QStringLiteral("f"), .location = QStringLiteral("NULL")}, std::nullopt},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(ShortlistFiltering::rejectionReason(shortlistRow(testCase.row), {}), testCase.reason) << testCase.row.name.toStdString();
}

TEST(ShortlistFilteringTest, SearchesNamesAndReasonsAndOrdersByNameWithInactiveRowsLast)
{
    // Must exist before the first filter call, because it gathers only what is printed during its
    // lifetime.
    ConsoleCapture console;
    const QList<Investor> rows = {shortlistRow({.name = QStringLiteral("apple")}), shortlistRow({.name = QStringLiteral("Zed")}),
                                  shortlistRow({.name = QStringLiteral("Aaron"), .headline = QStringLiteral("This investor is no longer active")}),
                                  shortlistRow({.name = QStringLiteral("Bea"), .reason = QStringLiteral("Loves CLIMATE tech")})};
    // Gone has neither role nor location, yet it is expected in the unfiltered list: placeholder
    // rows are not held to the rejection rules, though a search can still hide them.
    const QList<Investor> placeholders = {shortlistRow({.name = QStringLiteral("Gone"), .headline = QString(), .location = QString()})};
    // Names sort by character code, so capitals come before apple. Aaron would lead the list but
    // goes last because of the inactive headline.
    EXPECT_EQ(rowNames(ShortlistFiltering::filteredInvestors(rows, placeholders, {}, {})),
              QStringList({"Bea", "Gone", "Zed", "apple", "Aaron"}));
    // Bea matches through the reason text, whose CLIMATE is in another case than the query.
    EXPECT_EQ(rowNames(ShortlistFiltering::filteredInvestors(rows, placeholders, QStringLiteral("climate"), {})), QStringList({"Bea"}));
    EXPECT_EQ(rowNames(ShortlistFiltering::filteredInvestors(rows, placeholders, QStringLiteral("ZED"), {})), QStringList({"Zed"}));
    // Both searches miss three of the four entries in rows, so a line from either one satisfies
    // this check.
    EXPECT_THAT(console.text().toStdString(), ::testing::HasSubstr("Search query mismatch: 3"));
}

// The threshold includes its own value: half, at exactly 0.5, passes both LessThan and
// GreaterThan. With the sort inactive, both order and threshold are ignored and names decide. A
// threshold with Mode::None removes nothing, as the last case shows. When sorting, a missing score
// ranks level with 0.0, and none stays ahead of zero in both directions.
TEST(ShortlistFilteringTest, TheScoreThresholdAndOrderApplyOnlyWhileTheSortIsActive)
{
    ConsoleCapture console;
    const QList<Investor> rows = {shortlistRow({.name = QStringLiteral("none")}), shortlistRow({.name = QStringLiteral("half"), .score = 0.5}),
                                  shortlistRow({.name = QStringLiteral("high"), .score = 0.9}), shortlistRow({.name = QStringLiteral("low"), .score = 0.2}),
                                  shortlistRow({.name = QStringLiteral("zero"), .score = 0.0})};
    struct Case
    {
        // Filled by position below: sort active, order, threshold, mode.
        ShortlistFiltering::ScoreSettings settings;
        QStringList names;
    };
    const Case cases[] = {
        {{false, Order::Descending, 0.5, Mode::GreaterThan}, {"half", "high", "low", "none", "zero"}},
        {{true, Order::None, 0.5, Mode::LessThan}, {"half", "low", "zero"}},
        {{true, Order::Descending, std::nullopt, Mode::None}, {"high", "half", "low", "none", "zero"}},
        {{true, Order::Ascending, 0.5, Mode::GreaterThan}, {"half", "high"}},
        {{true, Order::Ascending, 0.5, Mode::None}, {"none", "zero", "low", "half", "high"}},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(rowNames(ShortlistFiltering::filteredInvestors(rows, {}, {}, testCase.settings)), testCase.names);
}

TEST(ShortlistRowsTest, ScoresShowTruncatedPercentsAndImpossibleOnesShowNoScore)
{
    struct Case
    {
        std::optional<double> score;
        std::optional<qint64> percent;
    };
    // Truncation happens on the binary product: 0.57 * 100 comes out just under 57, so 56 is
    // expected, while 0.65 gives a full 65. Zero counts as no score here. NaN, infinity and 1e300
    // have no qint64 value, and converting them directly would be undefined behaviour, so they
    // must be turned away first.
    const Case cases[] = {{0.649, 64},
                          {0.65, 65},
                          {0.57, 56},
                          {0.0, std::nullopt},
                          {std::nullopt, std::nullopt},
                          {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                          {std::numeric_limits<double>::infinity(), std::nullopt},
                          {1e300, std::nullopt}};
    for (const Case &testCase : cases) {
        // A missing score is printed as -1 in the failure message, since an empty optional has no
        // value to show.
        EXPECT_EQ(InvestorRowView::scorePercent(testCase.score), testCase.percent) << testCase.score.value_or(-1);
        const Investor row = shortlistRow({.name = QStringLiteral("s"), .score = testCase.score});
        // The cell must agree with the percent: whenever no percent can be shown, the row falls
        // back to NotScored.
        EXPECT_EQ(InvestorRowView::fitContent(row), testCase.percent ? InvestorRowView::FitContent::Score : InvestorRowView::FitContent::NotScored);
    }
}

TEST(ShortlistRowsTest, TagsAndBulletSegments)
{
    // The special wordings depend on the exact stored spelling. With underscores, Next_Step_Call
    // misses the short form and only has them replaced by spaces; tobecontacted in lower case is
    // merely capitalised.
    EXPECT_EQ(ContactStatusTag::displayText(QStringLiteral("ToBeContacted")), QStringLiteral("To Contact"));
    EXPECT_EQ(ContactStatusTag::displayText(QStringLiteral("Next Step Call")), QStringLiteral("Next Step"));
    EXPECT_EQ(ContactStatusTag::displayText(QStringLiteral("Next_Step_Call")), QStringLiteral("Next Step Call"));
    EXPECT_EQ(ContactStatusTag::displayText(QStringLiteral("tobecontacted")), QStringLiteral("Tobecontacted"));
    // Stored in lower case, shown in title case like the other tags.
    EXPECT_EQ(ContactStatusTag::displayText(QStringLiteral("not contacted")), QStringLiteral("Not Contacted"));
    EXPECT_EQ(ContactStatusTag::displayText(QStringLiteral("connection request sent")), QStringLiteral("Connection Request Sent"));
    EXPECT_EQ(ContactStatusTag::statusColor(QStringLiteral("Won")), Palette::accentOrange());
    EXPECT_EQ(ContactStatusTag::statusColor(QString()), Palette::steelGray());
    // A spelling without a colour of its own gets the same grey as an empty status.
    EXPECT_EQ(ContactStatusTag::statusColor(QStringLiteral("Next_Step_Call")), Palette::steelGray());
    // The blank piece between the second and third bullet is dropped, but the spaces around the
    // remaining pieces are kept, so callers must trim them if needed.
    EXPECT_EQ(ExpandableText::bulletSegments(QStringLiteral("Intro • one •  • two")), QStringList({"Intro ", " one ", " two"}));
    EXPECT_TRUE(ExpandableText::bulletSegments(QStringLiteral(" • • ")).isEmpty());
}

TEST(ShortlistRowsTest, QueuedLinksAreLookedUpByTheirVariants)
{
    // Query, fragment and trailing slash go from the variants that keep the handle's case, while
    // the lower-case variant ends in a slash. UnorderedElementsAre also fails on a repeated or
    // extra variant, so adding one means extending this list.
    const QStringList variants = ProcessingSkeletonRow::linkVariants(QStringLiteral("https://www.linkedin.com/in/Ada-Quill/?trk=x#top"));
    EXPECT_THAT(variants, ::testing::UnorderedElementsAre(QStringLiteral("https://www.linkedin.com/in/Ada-Quill/?trk=x#top"),
                                                          QStringLiteral("linkedin.com/in/ada-quill/"), QStringLiteral("linkedin.com/in/Ada-Quill"),
                                                          QStringLiteral("www.linkedin.com/in/Ada-Quill"),
                                                          QStringLiteral("https://linkedin.com/in/Ada-Quill"),
                                                          QStringLiteral("https://www.linkedin.com/in/Ada-Quill")));
    // With no profile path to cut from, the whole text is used as the handle.
    EXPECT_THAT(ProcessingSkeletonRow::linkVariants(QStringLiteral("example.com/ada")),
                ::testing::UnorderedElementsAre(QStringLiteral("example.com/ada"), QStringLiteral("linkedin.com/in/example.com/ada")));
    EXPECT_EQ(ProcessingSkeletonRow::displayName(QStringLiteral("https://linkedin.com/in/ada_quill-von-x/")), QStringLiteral("Ada Quill Von X"));
    EXPECT_EQ(ProcessingSkeletonRow::displayName(QStringLiteral("https://linkedin.com/company/x")), QStringLiteral("Processing Investor"));
    // Scheme, host and path match in any case, and only the first segment after PUB is kept, in
    // lower case; the trailing 1/2 is dropped.
    EXPECT_EQ(InvestorTableViewModel::lookupIdentifier(QStringLiteral("HTTPS://LINKEDIN.COM/PUB/Ada/1/2")), QStringLiteral("ada"));
    EXPECT_EQ(InvestorTableViewModel::lookupIdentifier(QStringLiteral("linkedin.com/in/ada?x=1")), QStringLiteral("ada"));
    // QString() compares equal to any empty string, so this accepts a null or an empty result.
    EXPECT_EQ(InvestorTableViewModel::lookupIdentifier(QStringLiteral("linkedin.com/company/acme")), QString());
}

TEST(ShortlistStatesTest, HeaderControlsTableContentFillersAndFooter)
{
    using ShortlistStates::HeaderControls;
    struct Case
    {
        qint64 total;
        qint64 processed;
        bool processing;
        bool add, status, stop, research;
    };
    // Adding is offered only at a total of zero, even during a run. Stop follows the processing
    // flag, and research needs an idle state with work left, as in 5 queued and 2 processed.
    const Case cases[] = {{0, 0, false, true, false, false, false},
                          {0, 0, true, true, true, true, false},
                          {5, 2, true, false, true, true, false},
                          {5, 2, false, false, true, false, true},
                          {5, 5, false, false, true, false, false}};
    for (const Case &testCase : cases) {
        const HeaderControls controls = ShortlistStates::headerControls(testCase.total, testCase.processed, testCase.processing);
        EXPECT_EQ(std::tuple(controls.addInvestors, controls.queueStatus, controls.stop, controls.researchQueued),
                  std::tuple(testCase.add, testCase.status, testCase.stop, testCase.research))
            << testCase.total << "/" << testCase.processed << " " << testCase.processing;
    }
    using Content = ShortlistStates::TableContent;
    // Arguments: shown rows, rows before the search and threshold, queued, researched, run under way.
    EXPECT_EQ(ShortlistStates::tableContent(0, 0, 0, 0, false), Content::Empty);
    EXPECT_EQ(ShortlistStates::tableContent(0, 0, 3, 0, false), Content::ReadyToResearch);
    EXPECT_EQ(ShortlistStates::tableContent(0, 0, 3, 0, true), Content::List);
    // With all three queued investors researched, nothing waits, so the table is Empty and not
    // ReadyToResearch.
    EXPECT_EQ(ShortlistStates::tableContent(0, 0, 3, 3, false), Content::Empty);
    EXPECT_EQ(ShortlistStates::tableContent(2, 2, 0, 0, false), Content::List);
    EXPECT_EQ(ShortlistStates::tableContent(0, 5, 3, 0, false), Content::NoMatch) << "the queue waits, but the search hides what exists";
    // A run under way outranks NoMatch: the same counts as above now give List.
    EXPECT_EQ(ShortlistStates::tableContent(0, 5, 3, 0, true), Content::List);
    // Four rows get six fillers, making ten; twelve rows are already past that, and the result
    // stops at 0 instead of going negative.
    EXPECT_EQ(ShortlistStates::fillerRows(4), 6);
    EXPECT_EQ(ShortlistStates::fillerRows(12), 0);
    EXPECT_EQ(ShortlistStates::footerText(0, 0, false), QStringLiteral("0 investors in shortlist"));
    // The flag adds the word matched when both counts agree; with 2 of 5 shown it leaves the text
    // unchanged.
    EXPECT_EQ(ShortlistStates::footerText(3, 3, true), QStringLiteral("3 matched investors in shortlist"));
    EXPECT_EQ(ShortlistStates::footerText(0, 5, false), QStringLiteral("Showing 0 of 5 investors in shortlist"));
    EXPECT_EQ(ShortlistStates::footerText(2, 5, true), QStringLiteral("Showing 2 of 5 investors in shortlist"));
}

TEST(ShortlistStatesTest, TheBadgeCountsAnOrderAndACompleteThreshold)
{
    InvestorTableViewModel model;
    EXPECT_EQ(InvestorTableScoreFilterHeader::activeScoreFilterCount(model), 0);
    model.setScoreSortOrder(Order::Ascending);
    model.setScoreFilterThreshold(0.8);
    // Still 1: the order counts, but a threshold without a mode is incomplete and adds nothing
    // until the mode is set.
    EXPECT_EQ(InvestorTableScoreFilterHeader::activeScoreFilterCount(model), 1);
    model.setScoreFilterMode(Mode::GreaterThan);
    EXPECT_EQ(InvestorTableScoreFilterHeader::activeScoreFilterCount(model), 2);
    model.resetScoreFilter();
    EXPECT_EQ(InvestorTableScoreFilterHeader::activeScoreFilterCount(model), 0);
    EXPECT_FALSE(model.isScoreSortActive());
}
