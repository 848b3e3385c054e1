/*
 * Keeps an agent's description and scores a text by the expertise terms in it; its own
 * processQuery gives only a fixed reply.
 */
#include "services/ai/BaseAgent.h"

#include <algorithm>

BaseAgent::BaseAgent(QString agentId, QStringList expertise, QString systemPrompt, double confidence)
    : m_agentId(std::move(agentId))
    , m_expertise(std::move(expertise))
    , m_systemPrompt(std::move(systemPrompt))
    , m_confidence(confidence)
{
}

double BaseAgent::canHandle(const QString &text) const
{
    const QString lowered = text.toLower();
    double score = 0.0;
    for (const QString &term : m_expertise) {
        // Both sides are lowered and matched as substrings; four matching terms add up to 1.2,
        // which the cap turns into 1.0.
        if (lowered.contains(term.toLower()))
            score += 0.3;
    }
    return std::min(score, 1.0);
}

QCoro::Task<AgentResponse> BaseAgent::processQuery(QString, ConversationContext)
{
    co_return AgentResponse{QStringLiteral("I'm a base agent and cannot process queries directly."), {}, 0.0, m_agentId, 0.0, std::nullopt};
}
