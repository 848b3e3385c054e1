// The message templates asked of the fake AI service: what is sent, how failures are retried
// and waited for, and how answers are read or replaced by a fallback.
#include "features/profile/questionnaire/MessageTemplateGenerator.h"
#include "fakes/FakeAiService.h"
#include "platform/DelayScale.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The tests compare these strings exactly, so an accepted template must come back as the text the
// answer held, not as JSON written anew with other spacing or key order.
const QString connectionTemplate =
    QStringLiteral(R"([{"type":"Connection Request","instructions":"i","example":"Hi","id":"2B08D714-2AC5-4D02-83C7-1B29F8DB4AD0"}])");
const QString coldTemplate = QStringLiteral(R"([{"type":"Greeting","instructions":"i","example":"Hi","id":"AF10472C-5B1B-4B90-82C5-03F13683244B"}])");

class MessageTemplateGeneratorTest : public ::testing::Test
{
protected:
    // Time-outs of 240 s take 240 ms, the waits 2 and 4 ms.
    void SetUp() override { DelayScale::setFactor(0.001); }
    void TearDown() override { DelayScale::setFactor(1.0); }

    // The generator gets a factory and not a service, so a test can hand it the fake or a service
    // with another configuration.
    MessageTemplateGenerator generator() const { return MessageTemplateGenerator(fake.serviceFactory()); }

    // Several values are chosen for how the prompt changes them: the industry is a list, the
    // amount has dots between its digits, and the achievements run over two lines.
    static OnboardingProfile founder()
    {
        OnboardingProfile profile = OnboardingProfile::emptyProfile();
        profile.companyName = QStringLiteral("Nimbus Labs");
        profile.companyLocation = QStringLiteral("Lisbon");
        profile.industry = QStringLiteral("Fintech, Insurance");
        profile.billboard = QStringLiteral("Insurance that pays in minutes");
        profile.fundingAmount = QStringLiteral("5.000.000");
        profile.fundingType = QStringLiteral("Seed");
        profile.firstName = QStringLiteral("Ana");
        profile.companyDescription = QStringLiteral("that settles claims instantly");
        profile.achievements = QStringLiteral("- 10k users\n- break-even");
        return profile;
    }

    FakeAiService fake;
};

} // namespace

TEST_F(MessageTemplateGeneratorTest, SendsOnlyModelAndMessagesWithThePromptsValues)
{
    // Replies are handed out in the order queued, and the connection request is asked for first.
    // Swapping the two would put each template in the other's place.
    fake.enqueue({FakeAiService::chatText(connectionTemplate), FakeAiService::chatText(coldTemplate)});
    // The temporary generator lives until the end of this full expression, so it outlasts the task
    // that runTask() drives to its end.
    const auto templates = runTask(generator().generateTemplatesWithLLM(founder()));
    ASSERT_TRUE(templates);
    EXPECT_EQ(templates->connectionRequest, connectionTemplate);
    EXPECT_EQ(templates->coldOutreach, coldTemplate);
    ASSERT_EQ(fake.requests().size(), 2);
    const QJsonObject body = fake.requests().first().json;
    // keys() returns the names sorted, and the comparison is exact, so a further request parameter
    // would fail here.
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("messages"), QStringLiteral("model")}));
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("gpt-5-mini"));
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0).toObject().value(QStringLiteral("role")).toString(), QStringLiteral("system"));
    const QString connectionPrompt = messages.at(1).toObject().value(QStringLiteral("content")).toString();
    EXPECT_EQ(connectionPrompt, MessageTemplateGenerator::connectionRequestPrompt(founder()));
    // Whole lines are compared, so extra text after a value fails too. "Fintech, Insurance" has
    // become "Fintech" and "5.000.000" has become "5M".
    for (const QString &line : {QStringLiteral("- [COMPANY_NAME]: Nimbus Labs"), QStringLiteral("- [LOCATION]: Lisbon"), QStringLiteral("- [INDUSTRY]: Fintech"),
                                QStringLiteral("- [FUNDING_AMOUNT]: 5M"), QStringLiteral("- [FUNDING_TYPE]: Seed")})
        EXPECT_TRUE(connectionPrompt.split(QLatin1Char('\n')).contains(line)) << line.toStdString();
    EXPECT_TRUE(connectionPrompt.endsWith(QStringLiteral("\n\nReturn ONLY the JSON array, no other text.")));
    const QString coldPrompt = fake.requests().at(1).json.value(QStringLiteral("messages")).toArray().at(1).toObject().value(QStringLiteral("content")).toString();
    EXPECT_TRUE(coldPrompt.contains(QStringLiteral(R"("example":"Best,\n[FIRST_NAME]")"))) << "a JSON escape, not a line break";
    // Unlike the escape above, the break between the achievements is a real one: the value is
    // inserted as typed, and the next entry starts on its own line.
    EXPECT_TRUE(coldPrompt.contains(QStringLiteral("followed by the bullet points: - 10k users\n- break-even\n- [FIRST_NAME]: Ana")));
    EXPECT_EQ(fake.requests().first().header("authorization"), QByteArray("Bearer ") + FakeAiService::testApiKey);
}

// Only a time-out is followed by a wait, and only when another attempt is left. Other failures go
// straight to the next attempt, and an answer comes back trimmed.
TEST_F(MessageTemplateGeneratorTest, TimeOutsWaitTwoThenFourSecondsAndOtherFailuresRetryAtOnce)
{
    struct RetryCase
    {
        const char *name;
        QList<FakeAiService::Reply> replies;
        QString expected;
        QStringList waits;
    };
    // The printed waits are the unscaled 2 and 4 seconds, though the real ones are a thousandth of
    // that. In "three failures" an answer with no choices counts as a failure, and the last
    // time-out prints no wait because no attempt follows it; the result is then "[]", which
    // templateOrFallback() turns down.
    const QList<RetryCase> cases{
        {"two time-outs", {FakeAiService::hang(), FakeAiService::hang(), FakeAiService::chatText(QStringLiteral("  ok \n"))}, QStringLiteral("ok"),
         {QStringLiteral("⏳ Retrying in 2.0 seconds..."), QStringLiteral("⏳ Retrying in 4.0 seconds...")}},
        {"server errors", {FakeAiService::error(500, "{}"), FakeAiService::error(429, "{}"), FakeAiService::chatText(QStringLiteral("ok"))}, QStringLiteral("ok"), {}},
        {"three failures", {FakeAiService::error(500, "{}"), FakeAiService::json(QJsonObject{{QStringLiteral("choices"), QJsonArray()}}), FakeAiService::hang()},
         QStringLiteral("[]"), {}},
        {"a dropped connection", {FakeAiService::dropConnection(), FakeAiService::chatText(QStringLiteral("ok"))}, QStringLiteral("ok"), {}},
    };
    for (const RetryCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A service for each case keeps unused replies and counted requests from reaching the next
        // one.
        FakeAiService service;
        service.enqueue(testCase.replies);
        ConsoleCapture console;
        QElapsedTimer elapsed;
        elapsed.start();
        const auto answer = runTask(MessageTemplateGenerator(service.serviceFactory()).generateTemplateWithLLM(QStringLiteral("prompt")));
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, testCase.expected);
        // An upper bound, not an exact count, since a case may succeed before its last attempt.
        EXPECT_LE(service.requests().size(), MessageTemplateGenerator::maxAttempts);
        // For a case without waits this demands that no retry line was printed at all.
        EXPECT_EQ(console.text().count(QStringLiteral("⏳ Retrying")), testCase.waits.size());
        for (const QString &wait : testCase.waits)
            EXPECT_TRUE(console.text().contains(wait)) << wait.toStdString();
        if (!testCase.waits.isEmpty()) {
            // The lower bound at a factor of 0.001 is (2 + 4) * 1000 * 0.001 = 6 ms, which shows
            // that the waits took place and were not merely printed.
            EXPECT_GE(elapsed.elapsed(), (2 + 4) * 1000 * DelayScale::factor());
        }
    }
}

TEST_F(MessageTemplateGeneratorTest, AnswersCountOnlyAsNonEmptyBlockListsElseTheCurrentOrDefaultTemplateStays)
{
    struct AnswerCase
    {
        const char *name;
        QString answer;
        QString current;
        QString expected;
    };
    const QString fenced = QStringLiteral("```json\n") + connectionTemplate + QStringLiteral("\n```");
    // The array is cut out of a code fence or the prose around it. An empty array is valid JSON
    // but gives no blocks, so the current template stays. The current one must be a block list as
    // well: "Hi {{name}}" is not, and the default takes over.
    const QList<AnswerCase> cases{
        {"a fenced array", fenced, QString(), connectionTemplate},
        {"text around the array", QStringLiteral("Here you go: ") + connectionTemplate + QStringLiteral(" Enjoy."), QString(), connectionTemplate},
        {"prose, current is a block list", QStringLiteral("Sorry, I cannot."), coldTemplate, coldTemplate},
        {"an empty array", QStringLiteral("[]"), coldTemplate, coldTemplate},
        {"prose, current is prose", QStringLiteral("Sorry"), QStringLiteral("Hi {{name}}"), OnboardingProfile::defaultConnectionRequestTemplate},
    };
    for (const AnswerCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(MessageTemplateGenerator::templateOrFallback(testCase.answer, testCase.current, OnboardingProfile::defaultConnectionRequestTemplate),
                  testCase.expected);
    }
}

// A missing key is not an error for the caller: it still gets a pair of templates, and each falls
// back by itself.
TEST_F(MessageTemplateGeneratorTest, WithoutAKeyNothingIsSentAndTheTemplatesFallBack)
{
    // Everything but the key still points at the fake, so a request sent in spite of the missing
    // key would be recorded there.
    OpenAIService::Configuration keyless = fake.configuration();
    keyless.apiKey.clear();
    ConsoleCapture console;
    OnboardingProfile profile = founder();
    profile.linkedinColdOutreachTemplate = coldTemplate;
    const auto templates = runTask(MessageTemplateGenerator([keyless] { return OpenAIService(keyless); }).generateTemplatesWithLLM(profile));
    ASSERT_TRUE(templates);
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_TRUE(console.text().contains(QStringLiteral("OPENAI_API_KEY is not set")));
    EXPECT_EQ(templates->connectionRequest, OnboardingProfile::defaultConnectionRequestTemplate);
    EXPECT_EQ(templates->coldOutreach, coldTemplate);
}

TEST(MessageTemplateValuesTest, FundingAmountsShortenAndIndustriesKeepTheFirst)
{
    // Dots and commas between groups of digits are dropped first, so "5.000.000" is read as
    // 5000000 and becomes "5M". 1250000 still fits as "1.25M", but 2345678 would need six
    // decimals, so its digits are written out. A currency sign goes and a small k becomes K; text
    // that is no amount comes back unchanged.
    const QList<std::pair<QString, QString>> amounts{
        {QStringLiteral("5000000"), QStringLiteral("5M")}, {QStringLiteral("5.000.000"), QStringLiteral("5M")},
        {QStringLiteral("1000"), QStringLiteral("1K")},    {QStringLiteral("1.000"), QStringLiteral("1K")},
        {QStringLiteral("999"), QStringLiteral("999")},    {QStringLiteral(" 1000"), QStringLiteral("1K")},
        {QStringLiteral("2M"), QStringLiteral("2M")},      {QStringLiteral("1,000,000"), QStringLiteral("1M")},
        // Never rounded to another amount: the fraction stays, or every digit does.
        {QStringLiteral("2.500.000"), QStringLiteral("2.5M")}, {QStringLiteral("1.250.000"), QStringLiteral("1.25M")},
        {QStringLiteral("2.345.678"), QStringLiteral("2345678")}, {QStringLiteral("€500k"), QStringLiteral("500K")},
        {QStringLiteral("about five million"), QStringLiteral("about five million")}, {QString(), QString()},
    };
    for (const auto &[typed, shortForm] : amounts)
        EXPECT_EQ(MessageTemplateGenerator::formatFundingAmount(typed), shortForm) << typed.toStdString();
    // Cutting at the first comma would turn the third case into "Heating", so an industry with
    // commas in its own name has to be recognised as one. An empty field gives "Technology", which
    // leaves no gap in the prompt.
    const QList<std::pair<QString, QString>> industries{
        {QStringLiteral("Fintech, Insurance"), QStringLiteral("Fintech")},
        {QStringLiteral("Fintech,Insurance"), QStringLiteral("Fintech")},
        {QStringLiteral("Heating, Ventilation, and Air Conditioning, Fintech"), QStringLiteral("Heating, Ventilation, and Air Conditioning")},
        {QString(), QStringLiteral("Technology")},
    };
    for (const auto &[industry, first] : industries)
        EXPECT_EQ(MessageTemplateGenerator::firstIndustry(industry), first) << industry.toStdString();
}
