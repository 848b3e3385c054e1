// The interface the agent router keeps its agents behind: an agent names itself, scores how
// well it fits a text and answers a question without ever failing.
#pragma once

#include "services/ai/AgentRecords.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class AIAgent
{
public:
    virtual ~AIAgent() = default;

    virtual QString agentId() const = 0;
    virtual QStringList expertise() const = 0;
    virtual QString systemPrompt() const = 0;
    virtual double confidence() const = 0;
    virtual void setConfidence(double confidence) = 0;

    // A score from 0 to 1.
    virtual double canHandle(const QString &text) const = 0;
    // Turns every failure into an answer of its own; the caller keeps the agent alive until
    // the task ends.
    virtual QCoro::Task<AgentResponse> processQuery(QString query, ConversationContext context) = 0;
};
