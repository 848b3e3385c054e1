// The outreach board's pure pieces: the lenient row conversion, the JSON kinds with the
// popup's mark test, the run candidates, where a dropped card lands, the eased progress and the
// outline with chosen rounded corners.
#include "features/outreach/BoardColumns.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/outreach/InvestorProfile.h"
#include "features/outreach/OutreachAddresses.h"
#include "features/outreach/OutreachBoardRecords.h"
#include "features/outreach/RoundedSpecificCorners.h"
#include "models/Investor.h"
#include "models/Palette.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Text that isn't a JSON object comes back as an empty object without an error, so a mistyped
// literal shows up in a test as missing fields, not as a parse failure.
QJsonObject boardRow(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Builds the card through fromRow with nothing but an id, so every field not set here holds the
// default of the real conversion. The dereference relies on a string id being enough for fromRow
// to succeed. The link ends in the id, which lets a test name the cards it expects by their links.
InvestorProfile boardInvestor(const QString &id, const QString &status, const QString &outreach = QStringLiteral("not contacted"))
{
    InvestorProfile profile = *InvestorProfile::fromRow(QJsonObject{{QStringLiteral("id"), id}});
    profile.status = status;
    profile.outreach_status = outreach;
    profile.linkedinProfileUrl = QStringLiteral("https://www.linkedin.com/in/") + id;
    return profile;
}

} // namespace

TEST(OutreachBoardRecordsTest, RowConversionTakesOnlyValuesOfTheFieldsKind)
{
    // The id has to be a string: the number 7 is refused, not turned into "7", and a row without
    // an id gives no profile at all.
    EXPECT_FALSE(InvestorProfile::fromRow(boardRow(R"({"id": 7})")));
    EXPECT_FALSE(InvestorProfile::fromRow(boardRow(R"({"name": "No id"})")));

    // An empty id still counts as an id. The values of the wrong kind, true and null, must not
    // sink the row; the fields end up with the same defaults as if the keys were absent.
    const auto defaults = InvestorProfile::fromRow(boardRow(R"({"id": "", "contacted": true, "outreach_status": null})"));
    // Has to be an ASSERT, since the lines below dereference the optional.
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->name, QStringLiteral("Unknown"));
    EXPECT_TRUE(defaults->profileUrl.isEmpty());
    EXPECT_EQ(defaults->status, QStringLiteral("ToBeContacted"));
    EXPECT_EQ(defaults->outreach_status, QStringLiteral("Not_contacted"));
    EXPECT_EQ(defaults->Last_message_status, QStringLiteral("No response yet"));
    EXPECT_FALSE(defaults->currentPosition.has_value());

    struct ScoreCase
    {
        const char *json;
        double score;
    };
    // A stored 1.0 reaches us as the integer 1 and must stay a full score.
    const ScoreCase scores[] = {{R"({"id": "a", "final_similarity_score": 0.82})", 0.82},
                                {R"({"id": "a", "final_similarity_score": 1})", 1.0},
                                {R"({"id": "a", "final_similarity_score": "0.9"})", 0.0},
                                {R"({"id": "a", "final_similarity_score": null})", 0.0}};
    // Each row carries a string id, so the result can be dereferenced directly. A number in quotes
    // is not parsed: "0.9" scores 0.0, just like null.
    for (const ScoreCase &c : scores) {
        SCOPED_TRACE(c.json);
        EXPECT_DOUBLE_EQ(InvestorProfile::fromRow(boardRow(c.json))->final_similarity_score, c.score);
    }
}

TEST(OutreachBoardRecordsTest, CardOpensTheSheetWithTheSharedConversionOfItsRow)
{
    // "contacted" and "outreach_status" hold different texts on purpose, so taking the sheet's
    // status from the wrong one would fail the test.
    const auto profile = InvestorProfile::fromRow(boardRow(
        R"({"id": "row-1", "profile_url": "https://www.linkedin.com/in/ada", "name": "Ada", "contacted": "Pitched",
            "outreach_status": "connection request sent", "linkedin_followup_1": "Following up", "final_similarity_score": 0.7})"));
    ASSERT_TRUE(profile);
    const Investor investor = profile->toInvestor();
    EXPECT_EQ(investor.supabaseId(), QStringLiteral("row-1"));
    // The sheet's status is the outreach status, and the stored follow-ups are kept.
    EXPECT_EQ(investor.status, QStringLiteral("connection request sent"));
    EXPECT_EQ(investor.linkedinFollowup1, QStringLiteral("Following up"));
}

TEST(OutreachBoardRecordsTest, JsonKindsAndTheContactMark)
{
    // The first seven values count as a mark and the other ten don't. Letter case is ignored for
    // "true", but of the numbers only 1 counts; 2 and 1.5 are not read as true.
    const QJsonArray values = QJsonDocument::fromJson(R"([true, 1, "true", "TRUE", "True", "t", "1",
                                                          false, 0, 2, 1.5, "yes", "selected", "", null, [], {}])").array();
    // Matched to the values by position, so a value added above needs its answer at the same place
    // here.
    const QList<bool> marked{true, true, true, true, true, true, true, false, false, false, false, false, false, false, false, false, false};
    // Stops the test before the loop if the lists differ in length, because marked.at(i) must not
    // run past its end.
    ASSERT_EQ(values.size(), marked.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(JsonKinds::isContactMark(values.at(i)), marked.at(i));
    }
    EXPECT_EQ(JsonKinds::kindOf(QJsonValue(3)), JsonKind::WholeNumber);
    EXPECT_EQ(JsonKinds::kindOf(QJsonValue(3.5)), JsonKind::DecimalNumber);
    // A default-constructed QJsonValue is JSON null, not undefined.
    EXPECT_EQ(JsonKinds::kindOf(QJsonValue()), JsonKind::Null);
    EXPECT_EQ(OutreachTypes::fromRawValue(QStringLiteral("Warm Outreach")), OutreachType::Warm);
    // Raw values are matched with their exact letter case, unlike the contact mark.
    EXPECT_FALSE(OutreachTypes::fromRawValue(QStringLiteral("warm outreach")));
}

TEST(OutreachBoardRecordsTest, QueueRowsNeedTheirLinkAndABlankReasonIsNotFinished)
{
    EXPECT_FALSE(ProfileStatus::fromJson(boardRow(R"({"short_reason": "x"})")).ok());
    // Inside the raw string the \n is a JSON escape, so the reason is a space and a line break:
    // present, but blank. The lower-case "last_message_status" key does not fill
    // Last_message_status.
    const auto blank = ProfileStatus::fromJson(boardRow(R"({"profile_url": "u", "short_reason": " \n", "last_message_status": "x"})"));
    ASSERT_TRUE(blank.ok());
    EXPECT_FALSE(blank.value().isFinished());
    EXPECT_FALSE(blank.value().Last_message_status.has_value());
}

TEST(OutreachBoardRecordsTest, CandidatesOfTheTwoRuns)
{
    // Card a sits in the "Contacted" column and is still a cold candidate: the outreach status
    // decides, not the column. Only b, with a request already sent, drops out.
    const QList<InvestorProfile> board{boardInvestor(QStringLiteral("a"), QStringLiteral("Contacted"), QStringLiteral("Not Contacted")),
                                       boardInvestor(QStringLiteral("b"), QStringLiteral("Won"), QStringLiteral("connection request sent")),
                                       boardInvestor(QStringLiteral("c"), QStringLiteral("ToBeContacted"), QStringLiteral("Not_contacted"))};
    // A missing status arrives as "Not_contacted" and counts as not contacted.
    EXPECT_EQ(InvestorOutreachViewModel::coldCandidateLinks(board),
              (QStringList{QStringLiteral("https://www.linkedin.com/in/a"), QStringLiteral("https://www.linkedin.com/in/c")}));
    // The warm run also takes b, whose connection request is already sent.
    EXPECT_EQ(InvestorOutreachViewModel::warmCandidateLinks(board).size(), 3);
}

TEST(OutreachBoardRecordsTest, ADroppedCardLandsJustBeforeTheCardItIsDroppedOn)
{
    // Whole list: a(Contacted) b(Won) c(Contacted) d(Contacted); column "Contacted" shows a, c, d.
    const QList<InvestorProfile> board{boardInvestor(QStringLiteral("a"), QStringLiteral("Contacted")),
                                       boardInvestor(QStringLiteral("b"), QStringLiteral("Won")),
                                       boardInvestor(QStringLiteral("c"), QStringLiteral("Contacted")),
                                       boardInvestor(QStringLiteral("d"), QStringLiteral("Contacted"))};
    const QString contacted = QStringLiteral("Contacted");
    // The two positions count different lists. "card" is the place within the shown column, with
    // the moved card still in it if it belongs there; no value means the end zone. "index" is the
    // place in the whole list once the moved card has been taken out; no value means append.
    struct Case
    {
        const char *moved;
        std::optional<qint64> card;
        std::optional<qint64> index;
    };
    // For a onto d: card 2 of the column is d, which stands at 3 in the whole list; taking a out
    // shifts it to 2, so a goes in at 2 and the result is b, c, a, d.
    const Case cases[] = {
        {"b", 0, 0},            // before a
        {"b", 1, 1},            // before c, which stands at 1 once b is out
        {"b", 2, 2},            // before d
        {"b", std::nullopt, std::nullopt}, // end zone: the end of the list
        {"a", 2, 2},            // a onto d: [b, c] stay ahead of it
        {"d", 0, 0},            // d onto a
        {"c", 1, 2},            // onto itself: stays where it is
        {"b", 7, std::nullopt}, // past the column's end
    };
    for (const Case &c : cases) {
        // The end zone has no number to print, so it is spelled out in the trace.
        SCOPED_TRACE(std::string(c.moved) + " onto " + (c.card ? std::to_string(*c.card) : "end"));
        EXPECT_EQ(BoardColumns::dropTargetIndex(board, QString::fromLatin1(c.moved), contacted, c.card), c.index);
    }
}

TEST(OutreachBoardRecordsTest, ColumnsStatusDotsAndAddresses)
{
    // Three near spellings of one status. A column matches its key exactly, so the inner spaces of
    // b and the trailing space of c keep them from being counted with a.
    const QList<InvestorProfile> board{boardInvestor(QStringLiteral("a"), QStringLiteral("ToBeContacted")),
                                       boardInvestor(QStringLiteral("b"), QStringLiteral("To Be Contacted")),
                                       boardInvestor(QStringLiteral("c"), QStringLiteral("ToBeContacted "))};
    EXPECT_EQ(BoardColumns::investorsOf(board, BoardColumns::all().first().key).size(), 1);
    // The tag reads a contact status in any letter case, in the detail sheet's words and colour;
    // "Not Contacted" in any of its stored forms is never a tag.
    InvestorProfile contacted = boardInvestor(QStringLiteral("d"), QStringLiteral("Contacted"));
    // The second form also ends in a space, which must not prevent the match.
    for (const char *stored : {"connection request sent", "Connection Request Sent ", "CONNECTION REQUEST SENT"}) {
        contacted.outreach_status = QString::fromLatin1(stored);
        const std::optional<BoardColumns::CardTag> tag = BoardColumns::cardTag(contacted);
        ASSERT_TRUE(tag.has_value()) << stored;
        EXPECT_EQ(tag->text, QStringLiteral("Connection Request Sent"));
        EXPECT_EQ(tag->color, Palette::systemYellow());
    }
    for (const char *stored : {"Not_contacted", "not contacted", "Not Contacted"}) {
        contacted.outreach_status = QString::fromLatin1(stored);
        EXPECT_FALSE(BoardColumns::cardTag(contacted).has_value()) << stored;
    }

    // Doubled slashes inside the path shrink to one, while the two after "https:" and the query
    // stay as they are.
    EXPECT_EQ(OutreachAddresses::storedPhoto(QStringLiteral("https://h/o/public//investor-profile-pictures//a.jpg?x=1")).toString(),
              QStringLiteral("https://h/o/public/investor-profile-pictures/a.jpg?x=1"));
    EXPECT_TRUE(OutreachAddresses::storedPhoto(QStringLiteral("file:///etc/passwd")).isEmpty());
    // A plain http link is raised to https, with host and path kept.
    EXPECT_EQ(OutreachAddresses::linkedIn(QStringLiteral("http://linkedin.com/in/a")).toString(), QStringLiteral("https://linkedin.com/in/a"));
    EXPECT_TRUE(OutreachAddresses::linkedIn(QStringLiteral("javascript:alert(1)")).isEmpty());
    // Single quotes make this text invalid as JSON, yet the photo must be read from it, and it
    // wins over the address passed first.
    const QString people = QStringLiteral("{'photo_url': 'https://img.example/p.png'}");
    EXPECT_EQ(OutreachAddresses::cardPhoto(QStringLiteral("https://h/x.jpg"), people, std::nullopt).toString(),
              QStringLiteral("https://img.example/p.png"));
}

TEST(OutreachBoardRecordsTest, DisplayedProgressEasesTheLastFifth)
{
    // Up to 0.8 the estimate is shown unchanged. 0.9 is halfway through the last fifth and shows
    // as 0.8 + 0.2 * (1 - 0.5^3) = 0.975, so the curve starts fast and flattens towards 1.0. An
    // estimate of 1.4 is held at 1.0.
    const std::pair<double, double> cases[] = {{0.0, 0.0}, {0.5, 0.5}, {0.8, 0.8}, {0.9, 0.975}, {1.0, 1.0}, {1.4, 1.0}};
    for (const auto &[estimated, displayed] : cases) {
        SCOPED_TRACE(estimated);
        EXPECT_NEAR(InvestorOutreachViewModel::displayedProgress(estimated), displayed, 1e-9);
    }
}

// The percent beside "n/m completed" is the counted share once a profile is counted; before
// that the eased estimate moves the bar.
TEST(OutreachBoardRecordsTest, ShownProgressFollowsTheCountOnceTheScriptCounts)
{
    struct Case
    {
        double estimated;
        qint64 processed;
        qint64 total;
        double shown;
    };
    // With 1 of 2 counted the bar shows 0.5 even though the estimate is at 0.97, so it may move
    // back when counting starts. 0 of 2 still uses the eased 0.975, 0 of 0 must not divide by
    // zero, and 5 of 4 is capped at 1.0.
    const Case cases[] = {{0.97, 1, 2, 0.5}, {0.2, 3, 4, 0.75}, {0.9, 0, 2, 0.975}, {0.5, 0, 0, 0.5}, {0.99, 5, 4, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 with %2/%3").arg(c.estimated).arg(c.processed).arg(c.total).toStdString());
        EXPECT_NEAR(InvestorOutreachViewModel::shownProgress(c.estimated, c.processed, c.total), c.shown, 1e-9);
    }
}

TEST(OutreachBoardRecordsTest, CornerPathsRoundOnlyTheChosenCorners)
{
    using namespace RoundedSpecificCorners;
    const QRectF rect(0, 0, 100, 30);
    const QPainterPath square = path(rect, {}, 8);
    EXPECT_EQ(square.boundingRect(), rect);
    // Half a unit in from the corner, this point tells square from round: with radius 8 the arc's
    // centre is (8, 8), about 10.6 away, so a rounded corner would leave it outside.
    EXPECT_TRUE(square.contains(QPointF(0.5, 0.5)));

    const QPainterPath tab = path(rect, TopLeft | TopRight, 8);
    EXPECT_FALSE(tab.contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(tab.contains(QPointF(99.5, 0.5)));
    // The bottom corners were not chosen, so the same half-unit probes must still be inside.
    EXPECT_TRUE(tab.contains(QPointF(0.5, 29.5)));
    EXPECT_TRUE(tab.contains(QPointF(99.5, 29.5)));

    // A radius beyond half the shorter side is cut to it: the ends become half circles.
    const QPainterPath capsule = path(rect, TopLeft | TopRight | BottomLeft | BottomRight, 50);
    // The radius of 50 becomes 15, half of the height 30. From the arc's centre (15, 15) this
    // point is about 18.4 away and outside, while (1, 15) is only 14 away and inside.
    EXPECT_FALSE(capsule.contains(QPointF(2, 2)));
    EXPECT_TRUE(capsule.contains(QPointF(15, 15)));
    EXPECT_TRUE(capsule.contains(QPointF(1, 15)));
    // An empty rectangle must not be widened by its corner arcs: half of its shorter side is 0, so
    // no radius is left.
    EXPECT_EQ(path(QRectF(0, 0, 0, 30), TopLeft, 8).boundingRect().width(), 0.0);
}
