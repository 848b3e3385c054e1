// The general-purpose assistant agent: answers any question through the Responses API, with
// the screenshot when there is one.
#pragma once

#include "services/ai/BaseAgent.h"
#include "services/ai/OpenAIService.h"

class GeneralFallbackAgent : public BaseAgent
{
public:
    // Each question gets a client from serviceFactory; by default one from the settings.
    explicit GeneralFallbackAgent(OpenAIService::Factory serviceFactory = {});

    QCoro::Task<AgentResponse> processQuery(QString query, ConversationContext context) override;

    // The input text sent for a question.
    static QString buildInput(const QString &query, const ConversationContext &context);

private:
    OpenAIService::Factory m_serviceFactory;
};
