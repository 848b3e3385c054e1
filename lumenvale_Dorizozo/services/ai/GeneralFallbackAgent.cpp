/*
 * Answers a question of any topic with a single request to the Responses API. processQuery joins
 * the introduction, the rules, the question and any history into one input, sends it with or
 * without the screenshot, and turns a failure into an apology with low confidence.
 */
#include "services/ai/GeneralFallbackAgent.h"

#include "services/ai/AiConsole.h"
#include "services/ai/CommunicationRules.h"

#include <QElapsedTimer>

namespace {

// Shared by the constructor and buildInput. It is initialised at program start, so no agent may be
// constructed during the static initialisation of another source file, where this string might not
// exist yet.
const QString intro = QStringLiteral("You are a helpful AI assistant.");

double generalFallbackAgentSecondsSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

// The system prompt stored here describes the agent; processQuery doesn't send it but builds its
// input with buildInput.
GeneralFallbackAgent::GeneralFallbackAgent(OpenAIService::Factory serviceFactory)
    : BaseAgent(QStringLiteral("general_fallback"),
                {QStringLiteral("general"), QStringLiteral("help"), QStringLiteral("advice")},
                intro + QStringLiteral("\n\n") + CommunicationRules::block(CommunicationRules::storedHeading),
                0.8)
    , m_serviceFactory(OpenAIService::orFromSettings(std::move(serviceFactory)))
{
}

QString GeneralFallbackAgent::buildInput(const QString &query, const ConversationContext &context)
{
    QString input = intro + QStringLiteral("\n\n") + CommunicationRules::block() + QStringLiteral("\n\nUser Question: ") + query;
    if (!context.conversationHistory.isEmpty())
        input += QStringLiteral("\n\nPrevious conversation context:\n") + context.conversationHistory;
    return input;
}

QCoro::Task<AgentResponse> GeneralFallbackAgent::processQuery(QString query, ConversationContext context)
{
    QElapsedTimer started;
    started.start();
    // Copied before the first wait, so the code after co_await doesn't need the agent object any
    // more.
    const QString agentId = this->agentId();
    const OpenAIService service = m_serviceFactory();
    const QString input = buildInput(query, context);

    std::optional<OpenAIResult<OpenAIService::ResponsesAPIResponse>> result;
    if (!context.screenshot) {
        AiConsole::printLine(QStringLiteral("🤖 GENERAL FALLBACK AGENT: Using Responses API text-only"));
        result.emplace(co_await service.createResponse(input));
    } else {
        AiConsole::printLine(QStringLiteral("🤖 GENERAL FALLBACK AGENT: Using Responses API with screenshot"));
        result.emplace(co_await service.createResponseWithScreenshot(input, *context.screenshot));
    }

    // There is no second attempt. The failure shows in the 0.1 confidence and in the plain agent
    // id, which lacks the "_responses_api" ending of a real answer.
    if (!result->ok()) {
        co_return AgentResponse{QStringLiteral("I apologize, but I'm experiencing technical difficulties. Please try again in a moment."),
                                {}, 0.1, agentId, generalFallbackAgentSecondsSince(started), std::nullopt};
    }
    co_return AgentResponse{result->value().outputText(),
                            {QStringLiteral("General AI Knowledge (Responses API)")},
                            0.7,
                            agentId + QStringLiteral("_responses_api"),
                            generalFallbackAgentSecondsSince(started),
                            std::nullopt};
}
