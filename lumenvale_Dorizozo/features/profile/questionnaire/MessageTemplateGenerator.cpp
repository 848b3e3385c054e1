#include "features/profile/questionnaire/MessageTemplateGenerator.h"

#include "models/IndustryTable.h"
#include "models/TypedNumber.h"
#include "platform/DelayScale.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/OutreachRecords.h"

#include <QJsonArray>
#include <QStringList>

namespace {

const QString templateSystemMessage = QStringLiteral(
    "You are an expert in creating LinkedIn message templates. Return only valid JSON arrays with no additional text or formatting.");

// An HTTP answer arrived (whatever its status), so its status line is printed.
bool templateAnswerCarriedStatus(const OpenAIError &error)
{
    return error.kind == OpenAIError::Kind::ApiError || error.kind == OpenAIError::Kind::DecodingFailed
        || error.kind == OpenAIError::Kind::NoChoicesReturned;
}

} // namespace

MessageTemplateGenerator::MessageTemplateGenerator(OpenAIService::Factory serviceFactory)
    : m_serviceFactory(OpenAIService::orFromSettings(std::move(serviceFactory)))
{
}

QCoro::Task<MessageTemplateGenerator::Templates> MessageTemplateGenerator::generateTemplatesWithLLM(OnboardingProfile profile) const
{
    const QString connectionPrompt = connectionRequestPrompt(profile);
    const QString coldPrompt = coldOutreachPrompt(profile);
    const QString connectionAnswer = co_await generateTemplateWithLLM(connectionPrompt);
    const QString coldAnswer = co_await generateTemplateWithLLM(coldPrompt);
    co_return Templates{
        templateOrFallback(connectionAnswer, profile.linkedinConnectionRequestTemplate, OnboardingProfile::defaultConnectionRequestTemplate),
        templateOrFallback(coldAnswer, profile.linkedinColdOutreachTemplate, OnboardingProfile::defaultColdOutreachTemplate),
    };
}

QCoro::Task<QString> MessageTemplateGenerator::generateTemplateWithLLM(QString prompt) const
{
    OpenAIService::Configuration configuration = m_serviceFactory().configuration();
    configuration.requestTimeout = requestTimeout;
    const OpenAIService service(configuration);
    if (configuration.apiKey.trimmed().isEmpty()) {
        printConsoleLine(QStringLiteral("❌ OPENAI_API_KEY is not set: the message template keeps its current text"));
        co_return failedTemplate;
    }
    const QUrl url = service.chatCompletionsUrl();
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) || url.host().isEmpty()) {
        printConsoleLine(QStringLiteral("❌ Invalid OpenAI URL"));
        co_return failedTemplate;
    }
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        printConsoleLine(QStringLiteral("🔄 Template generation attempt %1/%2").arg(attempt).arg(maxAttempts));
        const OpenAIResult<QString> answer = co_await service.sendChatBody(requestBody(prompt));
        if (answer.ok()) {
            printConsoleLine(QStringLiteral("✅ OpenAI API Response Status: 200"));
            const QString text = answer.value().trimmed();
            printConsoleLine(QStringLiteral("✅ Generated template successfully on attempt %1: ").arg(attempt) + text);
            co_return text;
        }
        const OpenAIError &error = answer.error();
        const bool transportFailure = error.kind == OpenAIError::Kind::TimedOut || error.kind == OpenAIError::Kind::NetworkError;
        if (transportFailure) {
            printConsoleLine(QStringLiteral("❌ Error on attempt %1: ").arg(attempt) + error.description());
        } else {
            if (templateAnswerCarriedStatus(error))
                printConsoleLine(QStringLiteral("✅ OpenAI API Response Status: %1").arg(error.statusCode));
            printConsoleLine(QStringLiteral("❌ Failed to generate template with LLM on attempt %1").arg(attempt));
        }
        if (error.kind == OpenAIError::Kind::TimedOut && attempt < maxAttempts) {
            const int waitSeconds = 1 << attempt;
            printConsoleLine(QStringLiteral("⏳ Retrying in %1 seconds...").arg(double(waitSeconds), 0, 'f', 1));
            co_await DelayScale::sleep(std::chrono::seconds(waitSeconds));
        }
    }
    printConsoleLine(QStringLiteral("❌ All template generation attempts failed"));
    co_return failedTemplate;
}

QJsonObject MessageTemplateGenerator::requestBody(const QString &prompt)
{
    return QJsonObject{
        {QStringLiteral("model"), model},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), templateSystemMessage}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt}}}},
    };
}

QString MessageTemplateGenerator::connectionRequestPrompt(const OnboardingProfile &profile)
{
    const QStringList lines{
        QStringLiteral("Create a LinkedIn connection request template in JSON format with the following structure:"),
        QStringLiteral(R"([{"type":"Connection Request","instructions":"Replace the [First Name] with the actual name of the person we want to contact","example":"[GENERATED_EXAMPLE]","id":"2B08D714-2AC5-4D02-83C7-1B29F8DB4AD0"}])"),
        QString(),
        QStringLiteral(R"(For the "example" field, generate a connection request message using this exact format:)"),
        QStringLiteral(R"("Hi [First Name], I'm the Founder at [COMPANY_NAME], a [LOCATION]-based [INDUSTRY (Only the first industry mentioned)] startup. [BILLBOARD_DESCRIPTION]. Currently raising [FUNDING_AMOUNT (in short form like 1M, 100K, etc.)] + [FUNDING_TYPE]. Happy to talk!")"),
        QString(),
        QStringLiteral("Replace the placeholders with these actual values:"),
        QStringLiteral("- [COMPANY_NAME]: ") + profile.companyName,
        QStringLiteral("- [LOCATION]: ") + profile.companyLocation,
        QStringLiteral("- [INDUSTRY]: ") + firstIndustry(profile.industry),
        QStringLiteral("- [BILLBOARD_DESCRIPTION]: ") + profile.billboard,
        QStringLiteral("- [FUNDING_AMOUNT]: ") + formatFundingAmount(profile.fundingAmount),
        QStringLiteral("- [FUNDING_TYPE]: ") + profile.fundingType,
        QString(),
        QStringLiteral("Return ONLY the JSON array, no other text."),
    };
    return lines.join(QLatin1Char('\n'));
}

QString MessageTemplateGenerator::coldOutreachPrompt(const OnboardingProfile &profile)
{
    const QStringList lines{
        QStringLiteral("Create a LinkedIn cold outreach template in JSON format with the following structure:"),
        QStringLiteral("["),
        QStringLiteral(R"(  {"type":"Greeting","instructions":"Replace the [First Name] with the actual name of the person we want to contact","example":"Hi [First Name],","id":"AF10472C-5B1B-4B90-82C5-03F13683244B"},)"),
        QStringLiteral(R"(  {"id":"55086C2D-DE1F-4142-ACD5-DD389B0C4CC6","type":"Intro Sentence","instructions":"Keep this as it is without changing it.","example":"[GENERATED_INTRO]"},)"),
        QStringLiteral(R"(  {"instructions":"Find a relevant synergy from the profile of the investor to create a highly personalized sentence that shows I really did my homework and figured out why we want to contact the investor.","id":"8BAC32E8-99C1-4E3B-8CFA-F8CC07C7A8B2","type":"Personalization","example":"[GENERATED_PERSONALIZATION_EXAMPLE]"},)"),
        QStringLiteral(R"(  {"type":"Key Achievements","instructions":"We want use here exactly these achievements in bullet point format.","id":"4D751A16-3569-4521-A3EA-201BDB765581","example":"[GENERATED_ACHIEVEMENTS]"},)"),
        QStringLiteral(R"(  {"type":"CTA","example":"Would love to hear your thoughts. Would you be up for a quick chat in the coming days?","instructions":"Keep this as it is.","id":"1FECA4AC-7397-433F-8BF5-9C019A7D6DF0"},)"),
        QStringLiteral(R"(  {"instructions":"Keep this exactly as it is.","example":"Best,\n[FIRST_NAME]","type":"Greeting","id":"B05F046B-21D0-4311-A745-CFE67E8B070F"})"),
        QStringLiteral("]"),
        QString(),
        QStringLiteral("Replace the placeholders with these actual values:"),
        QStringLiteral(R"(- [GENERATED_INTRO]: Create an intro sentence using: "Hope you're well. My name is [FIRST_NAME] and I'm the Founder of [LOCATION]-based [COMPANY_NAME], a [INDUSTRY] company [COMPANY_DESCRIPTION], currently raising a [FUNDING_AMOUNT] [FUNDING_TYPE] round.")"),
        QStringLiteral(R"(- [GENERATED_PERSONALIZATION_EXAMPLE]: Create a personalization example that shows how to connect with investors based on their background, referencing the company's focus area. Always start with "We are convinced that your experience with" Max 2 sentences.)"),
        QStringLiteral(R"(- [GENERATED_ACHIEVEMENTS]: Format these achievements as bullet points with the header "Some key highlights:" followed by the bullet points: )") + profile.achievements,
        QStringLiteral("- [FIRST_NAME]: ") + profile.firstName,
        QStringLiteral("- [COMPANY_NAME]: ") + profile.companyName,
        QStringLiteral("- [LOCATION]: ") + profile.companyLocation,
        QStringLiteral("- [INDUSTRY]: ") + firstIndustry(profile.industry),
        QStringLiteral("- [COMPANY_DESCRIPTION]: ") + profile.companyDescription,
        QStringLiteral("- [FUNDING_AMOUNT]: ") + formatFundingAmount(profile.fundingAmount),
        QStringLiteral("- [FUNDING_TYPE]: ") + profile.fundingType,
        QString(),
        QStringLiteral("Return ONLY the JSON array, no other text."),
    };
    return lines.join(QLatin1Char('\n'));
}

QString MessageTemplateGenerator::formatFundingAmount(const QString &amount)
{
    const TypedNumber reading = TypedNumber::amount(amount);
    if (!reading.value)
        return amount;
    const qint64 value = *reading.value;
    // The shortest form that still says the exact amount: 2.5M, 1.25K; else every digit.
    for (const auto &[unit, suffix] : {std::pair<qint64, char>{1'000'000, 'M'}, std::pair<qint64, char>{1'000, 'K'}}) {
        if (value >= unit && value % (unit / 100) == 0) {
            QString fraction = QStringLiteral("%1").arg(value % unit / (unit / 100), 2, 10, QLatin1Char('0'));
            while (fraction.endsWith(QLatin1Char('0')))
                fraction.chop(1);
            return QString::number(value / unit) + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction) + QLatin1Char(suffix);
        }
    }
    return QString::number(value);
}

QString MessageTemplateGenerator::firstIndustry(const QString &industry)
{
    const QStringList names = IndustryTable::splitNames(industry);
    return names.isEmpty() ? QStringLiteral("Technology") : names.first();
}

std::optional<QString> MessageTemplateGenerator::blockListInAnswer(const QString &answer)
{
    const qsizetype open = answer.indexOf(QLatin1Char('['));
    const qsizetype close = answer.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close <= open)
        return std::nullopt;
    const QString array = answer.mid(open, close - open + 1);
    if (!OutreachText::isNonEmptyBlockList(array))
        return std::nullopt;
    return array;
}

QString MessageTemplateGenerator::templateOrFallback(const QString &answer, const QString &current, const QString &defaultText)
{
    if (const std::optional<QString> blocks = blockListInAnswer(answer))
        return *blocks;
    if (OutreachText::isNonEmptyBlockList(current))
        return current;
    return defaultText;
}
