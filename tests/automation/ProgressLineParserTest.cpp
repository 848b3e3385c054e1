/*
 * Checks how PROGRESS lines printed by scripts become maps of phase, total, current, url, message
 * and cause. ProgressLineParser has one entry point per kind of script, and they differ on purpose
 * in these tables: where the prefix may stand, whether letter case matters, and what a bad number
 * turns into. Each table pairs a line with the exact map expected, and expectSameInfo() compares
 * the two. The last two tests cover the integer and field splitting rules on their own.
 */
#include "services/automation/ProgressLineParser.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *line;
    QVariantMap expected; // empty: nothing is posted
};

QVariantMap info(std::initializer_list<std::pair<const char *, QVariant>> entries)
{
    QVariantMap map;
    for (const auto &[key, value] : entries)
        map.insert(QString::fromUtf8(key), value);
    return map;
}

// Gives counts the type qint64. The comparison below goes through text, so the tables check a
// number's value but not its type.
QVariant n(qint64 value)
{
    return QVariant::fromValue(value);
}

const QString anaLink = QStringLiteral("https://www.linkedin.com/in/ana-example");

void expectSameInfo(const QVariantMap &actual, const QVariantMap &expected, const char *line)
{
    // Comparing the keys first catches extra and missing fields, which the loop over the expected
    // entries alone would not. It also tells an empty phase from no phase at all. Map keys are
    // sorted, so the order of the entries in a table does not matter.
    EXPECT_EQ(actual.keys(), expected.keys()) << line;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(actual.value(it.key()).toString(), it.value().toString()) << line << " key " << it.key().toStdString();
}

} // namespace

TEST(ProgressLineParser, ResearchLines)
{
    // Empty fields are dropped here, so "PROGRESS::START::4" reads like "PROGRESS:START:4". A
    // total that is no number becomes 0, while a missing one leaves the key out. An ERROR with a
    // link but no message keeps its phase alone, and only the INVESTOR_TABLE target stays attached
    // to REDIRECT.
    const std::vector<Case> cases = {
        {"PROGRESS:START:25", info({{"phase", "START"}, {"total", n(25)}})},
        {"PROGRESS:START:many", info({{"phase", "START"}, {"total", n(0)}})},
        {"PROGRESS:START", info({{"phase", "START"}})},
        {"PROGRESS:COMPLETE:https://www.linkedin.com/in/ana-example", info({{"phase", "COMPLETE"}, {"url", anaLink}})},
        {"PROGRESS:COMPLETE:linkedin.com/in/ana", info({{"phase", "COMPLETE"}, {"url", "linkedin.com/in/ana"}})},
        {"PROGRESS:ERROR:https://www.linkedin.com/in/ana-example:Timeout: page did not load",
         info({{"phase", "ERROR"}, {"url", anaLink}, {"message", "Timeout: page did not load"}})},
        {"PROGRESS:ERROR:https://www.linkedin.com/in/ana-example", info({{"phase", "ERROR"}})},
        // The cause field ends the line; the message before it stays whole.
        {"PROGRESS:ERROR:https://www.linkedin.com/in/ana-example:Profile ana-example is not in the source:cause=profile_not_in_source",
         info({{"phase", "ERROR"}, {"url", anaLink}, {"message", "Profile ana-example is not in the source"}, {"cause", "profile_not_in_source"}})},
        {"PROGRESS:FAILED:Folder /x does not exist:cause=source_missing",
         info({{"phase", "FAILED"}, {"message", "Folder /x does not exist"}, {"cause", "source_missing"}})},
        // Only a code of lower-case letters at the very end is a cause field.
        {"PROGRESS:ERROR:https://www.linkedin.com/in/ana-example:cause=Not A Code",
         info({{"phase", "ERROR"}, {"url", anaLink}, {"message", "cause=Not A Code"}})},
        {"PROGRESS:REDIRECT:INVESTOR_TABLE", info({{"phase", "REDIRECT:INVESTOR_TABLE"}})},
        {"PROGRESS:REDIRECT:SOMEWHERE", info({{"phase", "REDIRECT"}})},
        {"PROGRESS:LOGIN_CONFIRMED", info({{"phase", "LOGIN_CONFIRMED"}})},
        {"PROGRESS:PROFILE:1:3", info({{"phase", "PROFILE"}})},
        {"PROGRESS::START::4", info({{"phase", "START"}, {"total", n(4)}})},
        {"PROGRESS:", {}},
        {"PROGRESS:::", {}},
    };
    for (const Case &c : cases) {
        const auto report = ProgressLineParser::research(QString::fromUtf8(c.line));
        // A line with the prefix but no fields still gives a report, with an empty map. No report
        // at all means that the line is not a progress line.
        ASSERT_TRUE(report.has_value()) << c.line;
        expectSameInfo(report->info, c.expected, c.line);
    }
    // The prefix has to start at the first character and be in capitals; a single leading space is
    // enough to refuse the line.
    EXPECT_FALSE(ProgressLineParser::research(QStringLiteral(" PROGRESS:START:3")).has_value());
    EXPECT_FALSE(ProgressLineParser::research(QStringLiteral("progress:START:3")).has_value());
}

TEST(ProgressLineParser, OutreachLines)
{
    // The prefix may stand anywhere, and the last one counts: "PROGRESS:ERROR:x PROGRESS:START:4"
    // is a START of 4. The phase is trimmed but keeps its letter case, so "start" gets no total.
    // Numbers are not trimmed, so " 4" becomes 0. A bad current value falls back to 0 for PROFILE
    // but to 1 for STEP. The word after the two STEP numbers, such as "send", is left out of the
    // map.
    const std::vector<Case> cases = {
        {"PROGRESS:START:4", info({{"phase", "START"}, {"total", n(4)}})},
        {"PROGRESS:START", info({{"phase", "START"}})},
        {"PROGRESS:START: 4", info({{"phase", "START"}, {"total", n(0)}})},
        {"PROGRESS:start:4", info({{"phase", "start"}})},
        {"PROGRESS:PROFILE:2:4:https://www.linkedin.com/in/ana-example",
         info({{"phase", "PROFILE"}, {"current", n(2)}, {"total", n(4)}, {"url", anaLink}})},
        {"PROGRESS:PROFILE:2:4", info({{"phase", "PROFILE"}})},
        {"PROGRESS:PROFILE:x:4:LINK", info({{"phase", "PROFILE"}, {"current", n(0)}, {"total", n(4)}, {"url", "LINK"}})},
        {"PROGRESS:STEP:2:5:send:Opening the chat: step one",
         info({{"phase", "STEP"}, {"current", n(2)}, {"total", n(5)}, {"message", "Opening the chat: step one"}})},
        {"PROGRESS:STEP:2:5:send", info({{"phase", "STEP"}, {"current", n(2)}, {"total", n(5)}})},
        {"PROGRESS:STEP:two:5:send:Waiting", info({{"phase", "STEP"}, {"current", n(1)}, {"total", n(5)}, {"message", "Waiting"}})},
        {"PROGRESS:STEP:2:5", info({{"phase", "STEP"}})},
        {"PROGRESS:COMPLETE:https://www.linkedin.com/in/ana-example", info({{"phase", "COMPLETE"}, {"url", anaLink}})},
        {"PROGRESS:SKIPPED", info({{"phase", "SKIPPED"}})},
        {"PROGRESS:ERROR:https://www.linkedin.com/in/ana-example:Message box not found: timeout",
         info({{"phase", "ERROR"}, {"url", anaLink}, {"message", "Message box not found: timeout"}})},
        {"PROGRESS:ERROR:Timeout", info({{"phase", "ERROR"}})},
        {"PROGRESS:ERROR:https://www.linkedin.com/in/ana-example:Backend request failed (HTTP 500):cause=backend_failed",
         info({{"phase", "ERROR"}, {"url", anaLink}, {"message", "Backend request failed (HTTP 500)"}, {"cause", "backend_failed"}})},
        {"PROGRESS:FINISHED", info({{"phase", "FINISHED"}})},
        {"PROGRESS:", info({{"phase", ""}})},
        {"INFO PROGRESS:START:4", info({{"phase", "START"}, {"total", n(4)}})},
        {"PROGRESS:ERROR:x PROGRESS:START:4", info({{"phase", "START"}, {"total", n(4)}})},
        {"PROGRESS:\t COMPLETE :abc", info({{"phase", "COMPLETE"}, {"url", "abc"}})},
    };
    for (const Case &c : cases)
        expectSameInfo(ProgressLineParser::outreach(QString::fromUtf8(c.line)).info, c.expected, c.line);
}

TEST(ProgressLineParser, MessageGeneratorLines)
{
    // STEP has no extra word here: the message follows the two numbers directly and keeps its own
    // colons. An empty or padded number becomes 0, as in " SCRAPING :1: 2", where the phase is
    // trimmed but the total is not. ERROR takes the whole rest of the line as its message and
    // looks for no link.
    const std::vector<Case> cases = {
        {"PROGRESS:START:3", info({{"phase", "START"}, {"total", n(3)}})},
        {"note PROGRESS:STEP:2:5:Writing: the second step",
         info({{"phase", "STEP"}, {"current", n(2)}, {"total", n(5)}, {"message", "Writing: the second step"}})},
        {"PROGRESS:STEP::5:Writing", info({{"phase", "STEP"}, {"current", n(0)}, {"total", n(5)}, {"message", "Writing"}})},
        {"PROGRESS:PROFILE:1", info({{"phase", "PROFILE"}})},
        {"PROGRESS: SCRAPING :1: 2", info({{"phase", "SCRAPING"}, {"current", n(1)}, {"total", n(0)}})},
        {"PROGRESS:ERROR:Model unavailable: try later", info({{"phase", "ERROR"}, {"message", "Model unavailable: try later"}})},
        {"PROGRESS:FINISHED", info({{"phase", "FINISHED"}})},
    };
    for (const Case &c : cases)
        expectSameInfo(ProgressLineParser::messageGenerator(QString::fromUtf8(c.line)).info, c.expected, c.line);
    // An unfamiliar phase is still passed on by name; knownPhase is what lets a caller tell it
    // apart.
    const ProgressReport unknown = ProgressLineParser::messageGenerator(QStringLiteral("PROGRESS:WHATEVER:1"));
    EXPECT_FALSE(unknown.knownPhase);
    EXPECT_EQ(unknown.info.value(QStringLiteral("phase")).toString(), QStringLiteral("WHATEVER"));
}

TEST(ProgressLineParser, NamedScriptLines)
{
    // The phase is matched in either letter case and reported in capitals. Bad numbers are left
    // out instead of becoming 0: "START:abc" has no total, and "PROFILE:3:x:profile-17" keeps only
    // its phase. An ERROR without text gets "Unknown error", and one that begins with a link
    // reports the link as url and also leaves it in the message. REDIRECT loses its target.
    const std::vector<Case> cases = {
        {"PROGRESS:START:12", info({{"phase", "START"}, {"total", n(12)}})},
        {"PROGRESS:start:7", info({{"phase", "START"}, {"total", n(7)}})},
        {"PROGRESS:START:abc", info({{"phase", "START"}})},
        {"PROGRESS:START::5", info({{"phase", "START"}, {"total", n(5)}})},
        {"PROGRESS:PROFILE:3:12:profile-17", info({{"phase", "PROFILE"}, {"current", n(3)}, {"total", n(12)}, {"url", "profile-17"}})},
        {"PROGRESS:PROFILE:3:12:https://www.linkedin.com/in/ana-example",
         info({{"phase", "PROFILE"}, {"current", n(3)}, {"total", n(12)}, {"url", anaLink}})},
        {"PROGRESS:PROFILE:3:x:profile-17", info({{"phase", "PROFILE"}})},
        {"PROGRESS:STEP:2:5", info({{"phase", "STEP"}})},
        {"PROGRESS:STEP:2:5:Opening inbox: first page",
         info({{"phase", "STEP"}, {"current", n(2)}, {"total", n(5)}, {"message", "Opening inbox: first page"}})},
        {"PROGRESS:ERROR", info({{"phase", "ERROR"}, {"message", "Unknown error"}})},
        {"PROGRESS:ERROR:Timeout:retry later", info({{"phase", "ERROR"}, {"message", "Timeout:retry later"}})},
        {"PROGRESS:ERROR:No source folder:cause=source_unset", info({{"phase", "ERROR"}, {"message", "No source folder"}, {"cause", "source_unset"}})},
        {"PROGRESS:ERROR:https://www.linkedin.com/in/ana-example:Send failed",
         info({{"phase", "ERROR"}, {"url", anaLink}, {"message", "https://www.linkedin.com/in/ana-example:Send failed"}})},
        {"PROGRESS:REDIRECT:INVESTOR_TABLE", info({{"phase", "REDIRECT"}})},
        {"PROGRESS:COMPLETE:https://www.linkedin.com/in/ana-example", info({{"phase", "COMPLETE"}, {"url", anaLink}})},
    };
    for (const Case &c : cases) {
        const auto report = ProgressLineParser::namedScript(QString::fromUtf8(c.line));
        ASSERT_TRUE(report.has_value()) << c.line;
        EXPECT_TRUE(report->knownPhase) << c.line;
        expectSameInfo(report->info, c.expected, c.line);
    }
    // Only the phase is free in its letter case; the prefix is not. A line with the right prefix
    // but an empty or unfamiliar phase still gives a report, marked as unknown.
    EXPECT_FALSE(ProgressLineParser::namedScript(QStringLiteral("progress:START:7")).has_value());
    EXPECT_FALSE(ProgressLineParser::namedScript(QStringLiteral("PROGRESS:")).value().knownPhase);
    EXPECT_FALSE(ProgressLineParser::namedScript(QStringLiteral("PROGRESS:DONE")).value().knownPhase);
}

TEST(ProgressLineParser, IntegersAreStrictBaseTen)
{
    EXPECT_EQ(ProgressLineParser::parseInteger(QStringLiteral("42")), 42);
    EXPECT_EQ(ProgressLineParser::parseInteger(QStringLiteral("-7")), -7);
    EXPECT_EQ(ProgressLineParser::parseInteger(QStringLiteral("+7")), 7);
    // Spaces, a hex prefix, an exponent, an empty string and a lone sign are all refused rather
    // than read in part. The last entry has twenty digits, more than a 64-bit integer can hold,
    // and must give no value instead of a wrapped one.
    for (const char *bad : {" 4", "4 ", "0x10", "1e3", "", "-", "99999999999999999999"})
        EXPECT_FALSE(ProgressLineParser::parseInteger(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(ProgressLineParser, FieldsKeepLinksAndTheRestOfTheLine)
{
    // The second argument limits the number of fields, and the last one takes the rest of the line
    // with its colons. The colon before "//" belongs to the link, so the link ends at the next
    // colon, after "/p".
    EXPECT_EQ(ProgressLineParser::splitFields(QStringLiteral("a:http://x.example/p:rest: with colon"), 3, false),
              QStringList({"a", "http://x.example/p", "rest: with colon"}));
    // The third argument decides whether empty fields are dropped. Keeping them preserves
    // positions, so "b" stays the third field; dropping them moves it to second.
    EXPECT_EQ(ProgressLineParser::splitFields(QStringLiteral("a::b"), 10, false), QStringList({"a", "", "b"}));
    EXPECT_EQ(ProgressLineParser::splitFields(QStringLiteral("a::b"), 10, true), QStringList({"a", "b"}));
    // Without the two slashes "https" is an ordinary word, and its colon separates fields like any
    // other.
    EXPECT_EQ(ProgressLineParser::splitFields(QStringLiteral("https:no-slashes"), 10, false), QStringList({"https", "no-slashes"}));
}
