// The detail sheet's pure rules: score, status words, message text, dates, the enrichment
// parser, the analysis texts, the photo address and the link rule.
#include "features/detail/AspectRationale.h"
#include "features/detail/ContactStatus.h"
#include "features/detail/MatchScore.h"
#include "features/detail/MessageColumn.h"
#include "features/detail/MessageText.h"
#include "features/detail/ParsedApolloExperience.h"
#include "models/ApolloDates.h"
#include "models/InvestorPhoto.h"
#include "models/Palette.h"
#include "support/ConsoleCapture.h"
#include "ui/WebLinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace detail_helpers_test {

// A fixed date stands in for the present day, so the length of a position without a usable end
// stays the same whenever the tests run.
const QDate today(2024, 6, 15);

// Gives the titles in list order, so a comparison also checks the sorting. An absent result and an
// empty list both come out as no titles, so tests of a refused input check the optional itself
// instead.
QStringList titlesOf(const std::optional<QList<ParsedApolloExperience>> &positions)
{
    QStringList titles;
    for (const ParsedApolloExperience &position : positions.value_or(QList<ParsedApolloExperience>()))
        titles.append(position.title);
    return titles;
}

// Wraps the entries in an object whose own key is double-quoted. The entries may still be written
// in another quoting style, which makes the whole text a mixture of the two.
QString history(const QString &entries)
{
    return QStringLiteral(R"({"employment_history":[%1]})").arg(entries);
}

} // namespace detail_helpers_test

using namespace detail_helpers_test;

// The percentage is cut, not rounded: 0.57 times 100 is slightly below 57 in binary floating point
// and gives 56, and 79.5 gives 79. The rows also pin two label borders, 79 to 80 for Good and
// Excellent, and 19 to 20 for Very Poor and Poor. A percentage outside 0 to 100 is kept as a
// number but labelled Unknown.
TEST(MatchScoreTest, TruncatesTheHundredfoldAndTreatsUnrepresentableScoresAsAbsent)
{
    struct Case
    {
        std::optional<double> fraction;
        // Absent when there is no fraction or when its hundredfold cannot be held as a qint64:
        // NaN, infinity, or 1e300, which is far beyond the limit of about 9.2e18.
        std::optional<qint64> percent;
        QString label;
    };
    const QList<Case> cases = {
        {0.57, 56, QStringLiteral("Fair")},
        {0.795, 79, QStringLiteral("Good")},
        {0.80, 80, QStringLiteral("Excellent")},
        {0.20, 20, QStringLiteral("Poor")},
        {0.19, 19, QStringLiteral("Very Poor")},
        {0.0, 0, QStringLiteral("Very Poor")},
        {1.2, 120, QStringLiteral("Unknown")},
        {-0.05, -5, QStringLiteral("Unknown")},
        {std::nullopt, std::nullopt, {}},
        {std::nan(""), std::nullopt, {}},
        {std::numeric_limits<double>::infinity(), std::nullopt, {}},
        {1e300, std::nullopt, {}},
    };
    for (const Case &c : cases) {
        const std::optional<qint64> percent = MatchScore::percentFrom(c.fraction);
        // The -1 appears only in the failure message, in place of a missing fraction.
        EXPECT_EQ(percent, c.percent) << c.fraction.value_or(-1);
        // Rows without a percentage have no label to compare; their empty label is a filler and is
        // not checked.
        if (percent) {
            EXPECT_EQ(MatchScore::matchLabel(*percent), c.label) << *percent;
        }
    }
    EXPECT_EQ(MatchScore::scoreColor(120), Palette::steelGray());
    // The verdict is taken from the fraction itself, and 0.65 already belongs to Contact while
    // 0.649 does not.
    EXPECT_EQ(MatchScore::recommendation(0.65), QStringLiteral("Contact"));
    EXPECT_EQ(MatchScore::recommendation(0.649), QStringLiteral("Consider Carefully"));
    EXPECT_EQ(MatchScore::recommendation(std::nullopt), std::nullopt) << "no score, no verdict";
    // Each ordered comparison with NaN is false, so a plain chain of thresholds would let it fall
    // through to the last verdict. It must give no verdict, just like a missing score.
    EXPECT_EQ(MatchScore::recommendation(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

// The lookup ignores case for both the text and the colour. A text that is merely capitalised has
// each word between spaces treated on its own: first letter raised, the rest lowered. That is why
// ToBeContacted, having no spaces, turns into Tobecontacted.
TEST(ContactStatusTest, ShowsKnownStatusesInAnyCaseAndCapitalisesOthers)
{
    EXPECT_EQ(ContactStatus::statusDisplayText(QStringLiteral("replied")), QStringLiteral("Replied"));
    EXPECT_EQ(ContactStatus::statusDisplayText(QStringLiteral("REPLIED")), QStringLiteral("Replied"));
    EXPECT_EQ(ContactStatus::statusColor(QStringLiteral("Replied")), ContactStatus::statusColor(QStringLiteral("replied")));
    // The equality above would also hold if both spellings ended at one shared neutral colour, so
    // this rules out steelGray for a replied investor.
    EXPECT_NE(ContactStatus::statusColor(QStringLiteral("replied")), Palette::steelGray());
    EXPECT_EQ(ContactStatus::statusDisplayText(QStringLiteral("ToBeContacted")), QStringLiteral("Tobecontacted"));
    EXPECT_EQ(ContactStatus::statusDisplayText(QStringLiteral("to be contacted")), QStringLiteral("To Be Contacted"));
    EXPECT_EQ(ContactStatus::statusColor(QStringLiteral("ToBeContacted")), Palette::steelGray());
    EXPECT_EQ(ContactStatus::statusColor(QStringLiteral("archived")), Palette::slateGray());
    // Adding or removing a selectable status has to change this number as well.
    EXPECT_EQ(ContactStatus::options().size(), 10);
}

// Text is unwrapped only when it is an object with a string directly under full_text. Plain words,
// a number under that key, a nested full_text and broken JSON come back unchanged, so a stored
// message is never lost to a failed parse.
TEST(MessageTextTest, ExtractsFullTextOnlyFromAJsonObjectHoldingAString)
{
    // Has to exist before the first extraction, because the log lines checked at the end are
    // written during the loop.
    ConsoleCapture console;
    const QList<std::pair<QString, QString>> cases = {
        {QString(), QString()},
        {QStringLiteral("Hello there"), QStringLiteral("Hello there")},
        {QStringLiteral("  {\"full_text\": \" Hi \", \"n\": 3}"), QStringLiteral(" Hi ")},
        {QStringLiteral("{\"full_text\": 5}"), QStringLiteral("{\"full_text\": 5}")},
        {QStringLiteral("{\"inner\": {\"full_text\": \"x\"}}"), QStringLiteral("{\"inner\": {\"full_text\": \"x\"}}")},
        {QStringLiteral("{\"full_text\": broken"), QStringLiteral("{\"full_text\": broken")},
    };
    for (const auto &[stored, shown] : cases)
        EXPECT_EQ(extractText(stored), shown) << stored.toStdString();
    // The four characters are the two letters of Hi and the space on either side: spaces before
    // the object do not matter, but the message inside it is not trimmed.
    EXPECT_TRUE(console.text().contains(QStringLiteral("[ExtractText] ✅ Extracted clean text (4 chars)")));
    EXPECT_TRUE(console.text().contains(QStringLiteral("[ExtractText] Failed to parse JSON, returning original")));
}

// Only completed months count. From 2020-01-15 to 2021-03-10 the fourteenth month would end on 15
// March, so 13 remain, shown as 1 yr 1 mo. January 31 to February 29 is a full month because the
// shorter month has no later day. Reversed dates count backwards, and -1 takes the plural.
TEST(ApolloDatesTest, CountsWholeYearsAndMonthsAndFormatsDates)
{
    struct Case
    {
        std::optional<QString> start;
        std::optional<QString> end;
        // When set, the end date is ignored and today is used: 2021-03-15 to 2024-06-15 gives 3
        // yrs 3 mos although the row names an end in 2022. An end that is no real date, such as
        // month 13, also falls back to today, whereas a missing or unreadable start gives an empty
        // text.
        bool current;
        QString duration;
    };
    const QList<Case> cases = {
        {QStringLiteral("2020-01-15"), QStringLiteral("2021-03-10"), false, QStringLiteral("1 yr 1 mo")},
        {QStringLiteral("2018-06-01"), QStringLiteral("2020-06-01"), false, QStringLiteral("2 yrs")},
        {QStringLiteral("2020-01-15"), QStringLiteral("2020-01-20"), false, QStringLiteral("0 mos")},
        {QStringLiteral("2020-01-31"), QStringLiteral("2020-02-29"), false, QStringLiteral("1 mo")},
        {QStringLiteral("2021-03-10"), QStringLiteral("2020-01-15"), false, QStringLiteral("-1 yrs -1 mos")},
        {std::nullopt, QStringLiteral("2020-01-20"), false, QString()},
        {QStringLiteral("soon"), std::nullopt, false, QString()},
        {QStringLiteral("2021-03-15"), QStringLiteral("2022-01-01"), true, QStringLiteral("3 yrs 3 mos")},
        {QStringLiteral("2021-03-15"), QStringLiteral("2022-13-01"), false, QStringLiteral("3 yrs 3 mos")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApolloDates::formatApolloDuration(c.start, c.end, c.current, today), c.duration) << c.start.value_or("-").toStdString();

    // Without a date the flag decides between Present and an empty text.
    EXPECT_EQ(ApolloDates::formatApolloDate(std::nullopt, true), QStringLiteral("Present"));
    EXPECT_EQ(ApolloDates::formatApolloDate(std::nullopt, false), QString());
    // A text that is not a valid date is shown as it was stored instead of being dropped.
    EXPECT_EQ(ApolloDates::formatApolloDate(QStringLiteral("2020-13-01"), false), QStringLiteral("2020-13-01"));
    // The expected text is built with the default locale, since month names differ between
    // machines and a fixed English one would fail on some.
    EXPECT_EQ(ApolloDates::formatApolloDate(QStringLiteral("2021-03-10"), false), QLocale().toString(QDate(2021, 3, 10), QStringLiteral("MMM yyyy")));
}

// Entries written with Python's quotes, True, False and None are read too. Four of the eight are
// dropped: current is None, the organisation id is missing, the title is a number, or the entry is
// empty. The others are sorted with current positions first and, within each group, the latest
// start first, so Current 2010 still stands before Past 2019.
TEST(ApolloExperienceParserTest, KeepsUsablePositionsInPositionOrder)
{
    ConsoleCapture console;
    const QString people = history(QStringLiteral(
        R"({'title': 'Past 2015', 'organization_name': 'A', 'organization_id': 'a', 'current': False, 'start_date': '2015-01-01', 'end_date': None},)"
        R"({'title': 'Current 2010', 'organization_name': 'B', 'organization_id': 'b', 'current': True, 'start_date': '2010-01-01'},)"
        R"({'title': 'Past 2019', 'organization_name': 'C', 'organization_id': 'c', 'current': False, 'start_date': '2019-01-01'},)"
        R"({'title': 'Current 2021', 'organization_name': 'D', 'organization_id': 'd', 'current': True, 'start_date': '2021-03-01'},)"
        R"({'title': 'Null current', 'organization_name': 'E', 'organization_id': 'e', 'current': None},)"
        R"({'title': 'No organisation id', 'organization_name': 'F', 'current': True},)"
        R"({'title': 7, 'organization_name': 'G', 'organization_id': 'g', 'current': True},)"
        R"({})"));
    const auto positions = ParsedApolloExperience::parseApolloExperiences(people, std::nullopt, today);
    EXPECT_EQ(titlesOf(positions), (QStringList{QStringLiteral("Current 2021"), QStringLiteral("Current 2010"), QStringLiteral("Past 2019"),
                                                QStringLiteral("Past 2015")}));

    EXPECT_FALSE(ParsedApolloExperience::parseApolloExperiences(QStringLiteral("not json"), std::nullopt, today));
    // A list in which no entry is usable gives an absent result, the same as text that cannot be
    // parsed, and not an empty list.
    EXPECT_FALSE(ParsedApolloExperience::parseApolloExperiences(history(QStringLiteral(R"({"current": null})")), std::nullopt, today));
    EXPECT_TRUE(console.text().contains(QStringLiteral("Failed to parse employment_history from people data")));
}

// Company records are found by the position's organization_id. A record that cannot be used costs
// a position its company details but never removes the position itself.
TEST(ApolloExperienceParserTest, MergesCompanyDataAndToleratesBrokenCompanies)
{
    const QString people = history(QStringLiteral(
        R"({"title":"Partner","organization_name":"Berlin Co","organization_id":"o1","current":false,"start_date":"2020-01-15","end_date":"2021-03-10"},)"
        R"({"title":"Advisor","organization_name":"Nameless","organization_id":"o2","current":false},)"
        R"({"title":"Scout","organization_name":"Stateful","organization_id":"o3","current":false})"));
    const QString companies = QStringLiteral(
        R"({"o1":{"organization":{"name":"Berlin Co","city":"Berlin","logo_url":"https://x/l.png","estimated_num_employees":40,)"
        R"("owned_by_organization":{"id":"p","name":"Parent"}},"enhanced_keywords":["fintech","b2b"]},)"
        R"("o2":{"organization":{"city":"Paris"},"enhanced_brief_description":"Brief","enhanced_keywords":["ai"]},)"
        R"("o3":{"organization":{"name":"Stateful","city":"Munich","state":"BY","founded_year":"1999"}}})");
    const auto positions = ParsedApolloExperience::parseApolloExperiences(people, companies, today);
    ASSERT_TRUE(positions);
    // Fatal on purpose, because the checks below index up to at(2).
    ASSERT_EQ(positions->size(), 3);
    const ParsedApolloExperience &berlin = positions->at(0);
    EXPECT_EQ(berlin.location, QStringLiteral("Berlin"));
    EXPECT_EQ(berlin.duration, QStringLiteral("1 yr 1 mo"));
    EXPECT_EQ(berlin.employees, 40);
    EXPECT_EQ(berlin.acquiredBy, QStringLiteral("Parent"));
    EXPECT_EQ(berlin.enhancedKeywords, (QStringList{QStringLiteral("fintech"), QStringLiteral("b2b")}));
    const ParsedApolloExperience &nameless = positions->at(1);
    // An organisation without a name is not used, so its city is lost. The brief description and
    // keywords lie beside the organisation object, not in it, and therefore survive.
    EXPECT_FALSE(nameless.location);
    EXPECT_EQ(nameless.enhancedBriefDescription, QStringLiteral("Brief"));
    EXPECT_EQ(nameless.enhancedKeywords, QStringList{QStringLiteral("ai")});
    // A year given as text spoils the whole organisation record.
    EXPECT_FALSE(positions->at(2).location);

    const QString withState = QStringLiteral(R"({"o1":{"organization":{"name":"B","city":"Berlin","state":"BE"}}})");
    // With a state the location reads city, comma, state; without one, as for the first record
    // above, it is the city alone.
    EXPECT_EQ(ParsedApolloExperience::parseApolloExperiences(people, withState, today)->at(0).location, QStringLiteral("Berlin, BE"));
    // Python-style text is accepted for the employment list but not for the companies: the
    // position is still returned, only without its location.
    const QString pythonCompanies = QStringLiteral(R"({'o1': {'organization': {'name': 'B', 'city': 'Berlin', 'state': None}}})");
    EXPECT_FALSE(ParsedApolloExperience::parseApolloExperiences(people, pythonCompanies, today)->at(0).location);
}

// Bullet lines are trimmed and empty ones dropped, while the bullet sign and the spacing after it
// stay. A rationale is parsed first and then filtered for display, so an unreadable text and a
// readable one with nothing to show remain distinct.
TEST(AspectRationaleTest, ShowsKnownAspectsInOrderAndRejectsNonStringRationales)
{
    EXPECT_EQ(AspectRationale::aspectDisplayName(QStringLiteral("industry_overlap")), QStringLiteral("Industry Overlap"));
    EXPECT_EQ(AspectRationale::reasonBulletLines(QStringLiteral("•  Strong fintech focus\n\n  - second\r\n")),
              (QStringList{QStringLiteral("•  Strong fintech focus"), QStringLiteral("- second")}));

    const auto rationale = AspectRationale::parseRationale(
        QStringLiteral(R"({"growth_experience":"Scaled twice","network_value":"Wide","overall":"x","market_exposure":"N/A"})"));
    ASSERT_TRUE(rationale);
    // The display order is the sheet's own: Network Value comes first although growth_experience
    // precedes it both in the text and alphabetically. The overall key and the N/A value are left
    // out.
    const QList<std::pair<QString, QString>> shown = AspectRationale::shownAspects(*rationale);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0).first, QStringLiteral("Network Value"));
    EXPECT_EQ(shown.at(1).first, QStringLiteral("Growth Experience"));
    EXPECT_TRUE(AspectRationale::shownAspects(*AspectRationale::parseRationale(QStringLiteral("{}"))).isEmpty());
    // One value that is not a string rejects the whole rationale, not just that aspect.
    EXPECT_FALSE(AspectRationale::parseRationale(QStringLiteral(R"({"network_value": 7})")));
    EXPECT_FALSE(AspectRationale::parseRationale(QStringLiteral("plain words")));
}

// Slashes are merged only next to the bucket name, so the pair after https: stays. A question mark
// goes only when nothing follows it, which keeps the query in ?v=2.
TEST(InvestorPhotoTest, RemovesOnlyATrailingQuestionMarkAndDoubledBucketSlashes)
{
    const QList<std::pair<std::optional<QString>, QString>> cases = {
        {std::nullopt, QString()},
        {QStringLiteral("https://h/public//investor-profile-pictures/p.jpg?"), QStringLiteral("https://h/public/investor-profile-pictures/p.jpg")},
        {QStringLiteral("https://h/investor-profile-pictures//p.jpg"), QStringLiteral("https://h/investor-profile-pictures/p.jpg")},
        {QStringLiteral("https://h/p.jpg?v=2"), QStringLiteral("https://h/p.jpg?v=2")},
    };
    for (const auto &[stored, address] : cases)
        EXPECT_EQ(InvestorPhoto::storedImageURL(stored), address);
}

// The hard case is a colon without a web scheme: example.com:8080 must be read as host and port
// and get https, while javascript: must be refused. The upper-case scheme and host come back in
// lower case, and an address with a space inside gives no link.
TEST(WebLinksTest, AddsASchemeOnlyWhenMissingAndOpensOnlyWebAddresses)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("example.com/fund"), QStringLiteral("https://example.com/fund")},
        {QStringLiteral("http://example.com"), QStringLiteral("http://example.com")},
        {QStringLiteral("HTTPS://Example.com/a"), QStringLiteral("https://example.com/a")},
        {QStringLiteral("example.com:8080/x"), QStringLiteral("https://example.com:8080/x")},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
        {QStringLiteral("linkedin.com/in/a b"), QString()},
    };
    for (const auto &[text, expected] : cases) {
        const std::optional<QUrl> link = WebLinks::linkFor(text);
        EXPECT_EQ(link ? link->toString() : QString(), expected) << text.toStdString();
    }
    // Opening checks the scheme again, since a QUrl can be passed in without having gone through
    // linkFor.
    EXPECT_FALSE(WebLinks::open(QUrl(QStringLiteral("mailto:a@example.com"))));
    EXPECT_FALSE(WebLinks::open(QUrl(QStringLiteral("file:///etc/passwd"))));
}

// The title and channel first choose a column value, which is then turned into its database name.
// Titles are matched with their exact case: the lower-case follow-up #1 is not taken for the first
// follow-up and ends in linkedin_followup_3.
TEST(MessageColumnsTest, TitleAndChannelChooseTheColumn)
{
    const QList<std::tuple<QString, MessageToggle, QString>> cases = {
        {QStringLiteral("Cold Outreach"), MessageToggle::email, QStringLiteral("email_cold_message")},
        {QStringLiteral("Cold Outreach"), MessageToggle::linkedin, QStringLiteral("linkedin_coldoutreach")},
        {QStringLiteral("Follow-up #2"), MessageToggle::email, QStringLiteral("email_followup_2")},
        {QStringLiteral("follow-up #1"), MessageToggle::linkedin, QStringLiteral("linkedin_followup_3")},
        {QStringLiteral("Follow-up #3"), MessageToggle::email, QStringLiteral("email_followup_3")},
    };
    for (const auto &[title, channel, column] : cases)
        EXPECT_EQ(MessageColumns::columnName(MessageColumns::forTitle(title, channel)), column) << title.toStdString();
}
