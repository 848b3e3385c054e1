/*
 * Answers pitch deck questions, first through a specialist for one slide type and otherwise
 * through one large prompt holding the guidance for the slide types. create() builds the agent and
 * fills m_slideExperts, the list that scoring, lookup and routing read. processQuery() hands the
 * question to the best-scoring specialist and keeps that answer only if its confidence is above
 * 0.7; failing that, it asks the AI service itself. Both routes yield an AgentResponse, whose
 * confidence tells the caller how far to rely on it.
 */
#include "services/ai/PitchDeckExpertAgent.h"

#include "services/ai/AiConsole.h"
#include "services/ai/CommunicationRules.h"
#include "services/ai/SlideGuidance.h"
#include "services/ai/SlideType.h"

namespace {

// Successful answers from the comprehensive route carry this id with "_responses_api" appended, so
// code comparing an answer's id with agentId() must allow for the suffix.
const QString pitchDeckAgentId = QStringLiteral("pitch_deck_expert");

void pitchDeckExpertAgentPrint(const QString &line)
{
    AiConsole::printLine(line);
}

// The timer must already be started. Dividing as a double keeps the fraction: 1,500,000,000 ns
// gives 1.5.
double pitchDeckExpertAgentSecondsSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Entries must stay lower case, because canHandle() lowers the user's text but not these. They
// match as substrings, so "slide" also covers "slides".
const QStringList &pitchDeckKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("pitch deck"), QStringLiteral("pitch"),      QStringLiteral("deck"),         QStringLiteral("presentation"),
        QStringLiteral("slide"),      QStringLiteral("investor"),   QStringLiteral("fundraising"),  QStringLiteral("funding"),
        QStringLiteral("investment"), QStringLiteral("raise"),      QStringLiteral("startup"),      QStringLiteral("business plan"),
        QStringLiteral("investor deck"), QStringLiteral("seed round"), QStringLiteral("series a"),
    };
    return keywords;
}

// Rule 1 says the guidance is "provided above", so this text has to follow the guidance in the
// prompt. The empty last element makes join() end the text with a newline; the newline the prompt
// adds after it then leaves a blank line.
const QString &comprehensiveInstructions()
{
    static const QString text = QStringList{
        QStringLiteral("INSTRUCTIONS:"),
        QStringLiteral("1. Use ONLY the slideGuidance knowledge provided above"),
        QStringLiteral("2. Analyze the user's question in the context of pitch deck best practices"),
        QStringLiteral("3. If a screenshot is provided, examine it carefully against relevant guidelines from slideGuidance"),
        QStringLiteral("4. Provide specific, actionable feedback based ONLY on the knowledge above"),
        QStringLiteral("5. Reference specific elements from the slideGuidance when relevant"),
        QStringLiteral("6. Be constructive and helpful, not just critical"),
        QStringLiteral("7. If applicable, mention which slide type(s) the advice relates to"),
        QStringLiteral("8. Include specific checklists and common mistakes from the slideGuidance"),
        QString(),
        QStringLiteral("Always provide concrete, actionable advice based on the embedded slideGuidance knowledge that will help create a successful pitch deck."),
        QString(),
    }.join(QLatin1Char('\n'));
    return text;
}

} // namespace

PitchDeckExpertAgent::PitchDeckExpertAgent(OpenAIService::Factory serviceFactory)
    : m_serviceFactory(OpenAIService::orFromSettings(std::move(serviceFactory)))
{
}

// The agent must be owned by a shared_ptr, since processQuery() calls shared_from_this(), which
// throws std::bad_weak_ptr otherwise. The constructor alone leaves the expert list empty, so the
// experts are set up here before anyone receives the agent.
QCoro::Task<std::shared_ptr<PitchDeckExpertAgent>> PitchDeckExpertAgent::create(OpenAIService::Factory serviceFactory)
{
    std::shared_ptr<PitchDeckExpertAgent> agent(new PitchDeckExpertAgent(std::move(serviceFactory)));
    agent->initializeSlideExperts();
    pitchDeckExpertAgentPrint(QStringLiteral("✅ PitchDeckExpert: Initialized with embedded knowledge only"));
    co_return agent;
}

void PitchDeckExpertAgent::initializeSlideExperts()
{
    pitchDeckExpertAgentPrint(QStringLiteral("🎯 PitchDeckExpert: Initializing slide experts with embedded knowledge..."));
    // Keeps a repeated call from adding a second set of experts.
    m_slideExperts.clear();
    // The order of the types matters later: on equal scores routeToSlideExpert() picks the expert
    // added first.
    for (SlideType type : SlideTypes::all()) {
        std::shared_ptr<BaseSlideExpert> expert = BaseSlideExpert::forSlideType(type, m_serviceFactory);
        // A type without an expert is skipped, so the other methods can use the list's entries
        // without null checks.
        if (!expert)
            continue;
        m_slideExperts.append(expert);
        pitchDeckExpertAgentPrint(QStringLiteral("✅ Created expert for %1 slide").arg(SlideTypes::displayName(type)));
    }
    pitchDeckExpertAgentPrint(QStringLiteral("🎯 PitchDeckExpert: Initialized %1 slide experts with embedded knowledge").arg(m_slideExperts.size()));
}

QString PitchDeckExpertAgent::agentId() const
{
    return pitchDeckAgentId;
}

QStringList PitchDeckExpertAgent::expertise() const
{
    return {QStringLiteral("pitch deck"), QStringLiteral("fundraising"), QStringLiteral("investor relations"), QStringLiteral("presentation"),
            QStringLiteral("storytelling"), QStringLiteral("valuation"), QStringLiteral("startup strategy")};
}

// The comprehensive route does not send this text; buildComprehensivePrompt() writes its own
// introduction.
QString PitchDeckExpertAgent::systemPrompt() const
{
    const QString description = QStringList{
        QStringLiteral("You are an expert pitch deck consultant with deep knowledge of fundraising best practices. You help startups create compelling pitch decks that successfully raise investment."),
        QString(),
        QStringLiteral("Your expertise includes:"),
        QStringLiteral("- Pitch deck structure and storytelling"),
        QStringLiteral("- Investor psychology and decision-making"),
        QStringLiteral("- Slide-by-slide optimization"),
        QStringLiteral("- Common mistakes and how to avoid them"),
        QStringLiteral("- Industry-specific considerations"),
        QStringLiteral("- Fundraising strategy and timing"),
        QString(),
        QStringLiteral("You have access to specialized slide experts for detailed analysis of individual slides. When users ask about specific slides, you can route their questions to the appropriate specialist."),
        QString(),
        QStringLiteral("Always provide actionable, specific advice backed by best practices and real-world experience."),
        QString(),
    }.join(QLatin1Char('\n'));
    return description + QLatin1Char('\n') + CommunicationRules::block();
}

// Compares the type's text exactly, case included, and returns null when no expert has it, so
// callers must check the result.
std::shared_ptr<BaseSlideExpert> PitchDeckExpertAgent::slideExpert(const QString &slideType) const
{
    for (const auto &expert : m_slideExperts) {
        if (expert->slideType() == slideType)
            return expert;
    }
    return nullptr;
}

// Rates how well a question fits this agent in three steps: 0.95 if a slide expert scores it above
// 0.7, 0.9 if it merely contains a keyword, otherwise 0.1. "Tips for my Seed Round?" gets at least
// 0.9 through "seed round".
double PitchDeckExpertAgent::canHandle(const QString &text) const
{
    for (const auto &expert : m_slideExperts) {
        if (expert->canHandle(text) > 0.7)
            return 0.95;
    }
    const QString lowered = text.toLower();
    for (const QString &keyword : pitchDeckKeywords()) {
        if (lowered.contains(keyword))
            return 0.9;
    }
    return 0.1;
}

QCoro::Task<AgentResponse> PitchDeckExpertAgent::processQuery(QString query, ConversationContext context)
{
    // Started before routing, so the time reported by the comprehensive route includes a
    // specialist attempt that was turned down.
    QElapsedTimer started;
    started.start();
    const auto self = shared_from_this(); // keeps the agent alive across the waits below
    AgentResponse expertAnswer = co_await self->routeToSlideExpert(query, context);
    // Tests the confidence of the answer, not the routing score: a well-matched expert can still
    // return a weak answer, which is dropped here. The 0.0 placeholder for "no expert" falls
    // through the same way.
    if (expertAnswer.confidence > 0.7) {
        pitchDeckExpertAgentPrint(QStringLiteral("🎯 Using slide expert with embedded knowledge"));
        co_return expertAnswer;
    }
    pitchDeckExpertAgentPrint(QStringLiteral("🎯 Using comprehensive embedded pitch deck knowledge"));
    co_return co_await self->generateComprehensiveResponse(query, context, started);
}

// The parameters are taken by value so that the coroutine owns its copies while it is suspended.
QCoro::Task<AgentResponse> PitchDeckExpertAgent::routeToSlideExpert(QString query, ConversationContext context) const
{
    std::shared_ptr<BaseSlideExpert> bestExpert;
    double bestScore = 0.0;
    for (const auto &expert : m_slideExperts) {
        const double score = expert->canHandle(query);
        // Strict comparison: the first of equal scores wins, and an expert scoring 0.0 is never
        // chosen.
        if (bestScore < score) {
            bestExpert = expert;
            bestScore = score;
        }
    }
    // A score of exactly 0.7 is not enough, matching the strict test in canHandle(). The zero
    // confidence sends processQuery() on to the comprehensive route.
    if (!bestExpert || bestScore <= 0.7)
        co_return AgentResponse{QString(), {}, 0.0, pitchDeckAgentId, 0.0, std::nullopt};

    pitchDeckExpertAgentPrint(QStringLiteral("🎯 Routing to slide expert: %1 (confidence: %2)").arg(bestExpert->slideType(), AiConsole::formatScore(bestScore)));
    pitchDeckExpertAgentPrint(QStringLiteral("🎯 Screenshot available: ") + (context.screenshot ? QStringLiteral("true") : QStringLiteral("false")));
    co_return co_await bestExpert->analyze(query, context);
}

QCoro::Task<AgentResponse> PitchDeckExpertAgent::generateComprehensiveResponse(QString query, ConversationContext context,
                                                                               QElapsedTimer started) const
{
    const QString prompt = buildComprehensivePrompt(query, context);
    const OpenAIService service = m_serviceFactory();
    // Starts empty because the result only exists once one of the two branches below has awaited
    // its request.
    std::optional<OpenAIResult<OpenAIService::ResponsesAPIResponse>> response;
    if (context.screenshot) {
        pitchDeckExpertAgentPrint(QStringLiteral("🎯 PITCH DECK EXPERT: Using Responses API with screenshot"));
        response.emplace(co_await service.createResponseWithScreenshot(prompt, *context.screenshot));
    } else {
        pitchDeckExpertAgentPrint(QStringLiteral("🎯 PITCH DECK EXPERT: Using Responses API text-only"));
        response.emplace(co_await service.createResponse(prompt));
    }
    // A failed request still produces an ordinary answer, marked by its low confidence of 0.3 and
    // the lack of a response id, so callers get no separate error.
    if (!response->ok()) {
        co_return AgentResponse{
            QStringLiteral("I apologize, but I'm experiencing technical difficulties. However, I can still help with pitch deck advice based on my embedded knowledge. Please try rephrasing your question or asking about a specific slide type."),
            {QStringLiteral("Embedded Knowledge")},
            0.3,
            pitchDeckAgentId,
            pitchDeckExpertAgentSecondsSince(started),
            std::nullopt};
    }
    const auto &value = response->value();
    pitchDeckExpertAgentPrint(QStringLiteral("🎯 PITCH DECK EXPERT: Returning response with ID: ") + value.id);
    // The service's response id travels in the last field, which the failure answer leaves empty.
    co_return AgentResponse{value.outputText(),
                            {QStringLiteral("Embedded Pitch Deck Knowledge"), QStringLiteral("slideGuidance Best Practices (Responses API)")},
                            0.9,
                            pitchDeckAgentId + QStringLiteral("_responses_api"),
                            pitchDeckExpertAgentSecondsSince(started),
                            value.id};
}

// Joins the parts in a fixed order: guidance, question, instructions, communication rules, then
// earlier conversation. The screenshot is not mentioned here; it is passed to the service
// separately.
QString PitchDeckExpertAgent::buildComprehensivePrompt(const QString &query, const ConversationContext &context)
{
    QString prompt = QStringLiteral("You are a world-class pitch deck expert with comprehensive knowledge of fundraising best practices.\n\n"
                                    "COMPREHENSIVE PITCH DECK KNOWLEDGE BASE (from slideGuidance):\n");
    for (const auto &[key, guidance] : SlideGuidance::entries())
        prompt += QStringLiteral("\n=== %1 SLIDE GUIDANCE ===\n").arg(key.toUpper()) + guidance + QLatin1Char('\n');
    prompt += QStringLiteral("\nUSER QUESTION: ") + query;
    prompt += QStringLiteral("\n\n") + comprehensiveInstructions() + QLatin1Char('\n') + CommunicationRules::block();
    // Without history the heading is left out too, so the model does not see an empty section.
    if (!context.conversationHistory.isEmpty())
        prompt += QStringLiteral("\n\nPREVIOUS CONVERSATION:\n") + context.conversationHistory;
    return prompt;
}
