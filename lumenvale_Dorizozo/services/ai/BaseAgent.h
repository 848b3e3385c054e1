// The common base of the assistant's agents: a fixed description and scoring by expertise terms.
#pragma once

#include "services/ai/AIAgent.h"

class BaseAgent : public AIAgent
{
public:
    BaseAgent(QString agentId, QStringList expertise, QString systemPrompt, double confidence);

    QString agentId() const override { return m_agentId; }
    QStringList expertise() const override { return m_expertise; }
    QString systemPrompt() const override { return m_systemPrompt; }
    double confidence() const override { return m_confidence; }
    void setConfidence(double confidence) override { m_confidence = confidence; }

    // 0.3 for each expertise term found in the text, at most 1.0.
    double canHandle(const QString &text) const override;
    QCoro::Task<AgentResponse> processQuery(QString query, ConversationContext context) override;

private:
    QString m_agentId;
    QStringList m_expertise;
    QString m_systemPrompt;
    double m_confidence;
};
