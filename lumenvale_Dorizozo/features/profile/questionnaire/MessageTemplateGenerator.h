// Has the AI completion service write the founder's two LinkedIn message templates (a
// connection request and a cold-outreach message, each a block-list text) from the
// questionnaire's answers, with three attempts per template and waits after time-outs.
#pragma once

#include "models/OnboardingProfile.h"
#include "services/ai/OpenAIService.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class MessageTemplateGenerator
{
public:
    struct Templates
    {
        QString connectionRequest;
        QString coldOutreach;
    };

    static constexpr int maxAttempts = 3;
    static constexpr std::chrono::seconds requestTimeout{240};
    static inline const QString model = QStringLiteral("gpt-5-mini");
    static inline const QString failedTemplate = QStringLiteral("[]");

    // The AI service of the settings unless a factory is given (tests).
    explicit MessageTemplateGenerator(OpenAIService::Factory serviceFactory = {});

    // Both templates, one request after the other. An answer that is no non-empty block list
    // gives way to the profile's own template when that is one, else to the default text.
    QCoro::Task<Templates> generateTemplatesWithLLM(OnboardingProfile profile) const;
    // The model's trimmed answer to one prompt, or "[]" when every attempt failed.
    QCoro::Task<QString> generateTemplateWithLLM(QString prompt) const;

    static QString connectionRequestPrompt(const OnboardingProfile &profile);
    static QString coldOutreachPrompt(const OnboardingProfile &profile);
    // The request body: only "model" and "messages" (system, then user).
    static QJsonObject requestBody(const QString &prompt);
    // An amount as the forms read it (TypedNumber), in its shortest exact form: 5000000 and
    // "5.000.000" give 5M, 2500000 gives 2.5M, 1000 gives 1K, 2345678 every digit; text that is
    // no amount stays as typed.
    static QString formatFundingAmount(const QString &amount);
    // The first name of the joined industries (names holding a comma stay whole); "Technology"
    // when there is none.
    static QString firstIndustry(const QString &industry);
    // The block-list text inside an answer (fenced or with text around the array), when it
    // reads as a non-empty block list.
    static std::optional<QString> blockListInAnswer(const QString &answer);
    // The answer's block list, else the current template when it is a non-empty block list,
    // else the default.
    static QString templateOrFallback(const QString &answer, const QString &current, const QString &defaultText);

private:
    OpenAIService::Factory m_serviceFactory;
};
