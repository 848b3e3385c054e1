// The assistant's entry point for questions: sets up its agents once, on the first question,
// classifies each question and lets the fitting agent answer.
#pragma once

#include "services/ai/AIAgent.h"
#include "services/ai/IntentClassifier.h"
#include "services/ai/OpenAIService.h"

#include <QList>
#include <QObject>
#include <QPair>

#include <functional>
#include <memory>

class AgentRouter : public QObject
{
    Q_OBJECT
public:
    // The pitch-deck agent, or why it could not be made.
    struct AgentSetup
    {
        std::shared_ptr<AIAgent> agent;
        QString failure;
    };
    using PitchDeckAgentFactory = std::function<QCoro::Task<AgentSetup>(OpenAIService::Factory)>;

    static AgentRouter &shared();

    // Empty factories mean: clients from the settings, and PitchDeckExpertAgent::create.
    explicit AgentRouter(OpenAIService::Factory serviceFactory = {}, PitchDeckAgentFactory pitchDeckAgentFactory = {},
                         QObject *parent = nullptr);

    // Never fails; processingTime is the whole time of the question, set-up included.
    QCoro::Task<AgentResponse> routeQuery(QString query, ConversationContext context);
    // Returns once set-up has finished; concurrent first callers share one set-up.
    QCoro::Task<> ensureInitialized();
    std::shared_ptr<AIAgent> selectAgent(const IntentClassification &classification) const;

    bool isInitialized() const { return m_isInitialized; }
    const IntentClassifier &intentClassifier() const { return m_intentClassifier; }
    // The registered agents under their keys, in registration order.
    const QList<QPair<QString, std::shared_ptr<AIAgent>>> &agents() const { return m_agents; }
    std::shared_ptr<AIAgent> fallbackAgent() const { return m_fallbackAgent; }

Q_SIGNALS:
    void initializationFinished();

private:
    QCoro::Task<> initializeAgents();

    OpenAIService::Factory m_serviceFactory;
    PitchDeckAgentFactory m_pitchDeckAgentFactory;
    QList<QPair<QString, std::shared_ptr<AIAgent>>> m_agents;
    IntentClassifier m_intentClassifier;
    std::shared_ptr<AIAgent> m_fallbackAgent;
    bool m_isInitialized = false;
    bool m_isInitializing = false;
};
