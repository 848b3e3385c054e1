/*
 * Answers a query by way of one agent chosen from a small set that is built on first use.
 * routeQuery waits for the set-up, classifies the query, picks an agent by intent and returns its
 * answer with the total time. Callers that arrive during the set-up wait for its signal instead of
 * starting another. The router may be destroyed while a coroutine is suspended, so members are
 * touched after those waits only once a guarded pointer shows it still exists.
 */
#include "services/ai/AgentRouter.h"

#include "platform/SignalWait.h"
#include "services/ai/AiConsole.h"
#include "services/ai/GeneralFallbackAgent.h"
#include "services/ai/PitchDeckExpertAgent.h"

#include <QElapsedTimer>
#include <QPointer>

namespace {

void print(const QString &line)
{
    AiConsole::printLine(line);
}

QCoro::Task<AgentRouter::AgentSetup> makePitchDeckAgent(OpenAIService::Factory serviceFactory)
{
    std::shared_ptr<AIAgent> agent = co_await PitchDeckExpertAgent::create(std::move(serviceFactory));
    co_return AgentRouter::AgentSetup{agent, QString()};
}

} // namespace

AgentRouter &AgentRouter::shared()
{
    // Allocated once and not deleted here, so it is not destroyed with the static objects at exit.
    static AgentRouter *router = new AgentRouter();
    return *router;
}

AgentRouter::AgentRouter(OpenAIService::Factory serviceFactory, PitchDeckAgentFactory pitchDeckAgentFactory, QObject *parent)
    : QObject(parent)
    , m_serviceFactory(OpenAIService::orFromSettings(std::move(serviceFactory)))
    , m_pitchDeckAgentFactory(pitchDeckAgentFactory ? std::move(pitchDeckAgentFactory) : PitchDeckAgentFactory(makePitchDeckAgent))
{
}

QCoro::Task<> AgentRouter::ensureInitialized()
{
    if (m_isInitialized)
        co_return;
    if (m_isInitializing) {
        co_await SignalWait(this, &AgentRouter::initializationFinished);
        co_return;
    }
    // Set before the first suspension, so that a second caller takes the waiting branch above.
    m_isInitializing = true;
    co_await initializeAgents();
}

QCoro::Task<> AgentRouter::initializeAgents()
{
    if (m_isInitialized)
        co_return;
    print(QStringLiteral("🚀 AgentRouter: Starting agent initialization with embedded knowledge..."));
    QPointer<AgentRouter> self(this);
    const AgentSetup setup = co_await m_pitchDeckAgentFactory(m_serviceFactory);
    if (!self)
        co_return;
    if (setup.agent) {
        m_agents = {{QStringLiteral("pitch_deck"), setup.agent}};
        // The same agent also serves as the fallback, so a query whose intent matches nothing
        // still reaches it.
        m_fallbackAgent = setup.agent;
        m_isInitialized = true;
        print(QStringLiteral("✅ AgentRouter: Initialized with %1 agents using embedded knowledge").arg(m_agents.size()));
    } else {
        const QString failure = setup.failure.isEmpty() ? QStringLiteral("the agent could not be created") : setup.failure;
        print(QStringLiteral("❌ AgentRouter: Failed to initialize pitch deck expert: ") + failure);
        auto general = std::make_shared<GeneralFallbackAgent>(m_serviceFactory);
        m_agents = {{QStringLiteral("general"), general}};
        m_fallbackAgent = general;
        // A failed set-up counts as done too: later queries use the general agent and the pitch
        // deck agent is not tried again.
        m_isInitialized = true;
        print(QStringLiteral("⚠️ AgentRouter: Using general fallback agent due to initialization failure"));
    }
    // Both flags are settled before the signal, so the callers it wakes see a finished set-up.
    m_isInitializing = false;
    Q_EMIT initializationFinished();
}

std::shared_ptr<AIAgent> AgentRouter::selectAgent(const IntentClassification &classification) const
{
    // An exact match of key and intent comes first. Failing that, the first agent to score above
    // 0.7 on the intent is taken; exactly 0.7 is not enough.
    for (const auto &[key, agent] : m_agents) {
        if (key == classification.primaryIntent)
            return agent;
    }
    for (const auto &entry : m_agents) {
        if (entry.second->canHandle(classification.primaryIntent) > 0.7)
            return entry.second;
    }
    if (m_fallbackAgent)
        return m_fallbackAgent;
    return std::make_shared<GeneralFallbackAgent>(m_serviceFactory);
}

QCoro::Task<AgentResponse> AgentRouter::routeQuery(QString query, ConversationContext context)
{
    QElapsedTimer started;
    started.start();
    QPointer<AgentRouter> self(this);
    // Copied before the wait, because the member is gone if the router is destroyed meanwhile.
    const OpenAIService::Factory serviceFactory = m_serviceFactory;
    co_await ensureInitialized();

    // A router destroyed during set-up still answers, through a general agent of its own.
    std::shared_ptr<AIAgent> agent;
    if (self) {
        const IntentClassification classification = m_intentClassifier.classify(query);
        print(QStringLiteral("🎯 Intent Classification: %1 (confidence: %2)")
                  .arg(classification.primaryIntent, AiConsole::formatScore(classification.confidence)));
        agent = selectAgent(classification);
    } else {
        agent = std::make_shared<GeneralFallbackAgent>(serviceFactory);
    }

    // The local shared pointer keeps the agent alive until its task ends, even if the router goes
    // away.
    AgentResponse response = co_await agent->processQuery(query, context);
    const double elapsed = static_cast<double>(started.nsecsElapsed()) / 1e9;
    print(QStringLiteral("⚡ Processing time: %1s").arg(elapsed, 0, 'f', 2));
    // Replaces the agent's own figure with the time since routeQuery began, which for an early
    // query includes the set-up.
    response.processingTime = elapsed;
    co_return response;
}
