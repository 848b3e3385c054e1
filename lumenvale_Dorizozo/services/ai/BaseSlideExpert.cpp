/*
 * Scores how well a question fits one slide type and answers it through the AI service. The slide
 * type string ties the parts together: it selects the guidance text and the search terms, and it
 * appears in the prompt and in the agent id of each answer. canHandle only compares text and needs
 * no service. analyze builds one prompt and sends it to the Responses API, then sends the same
 * prompt to chat completions if that fails, and turns a second failure into an apology.
 */
#include "services/ai/BaseSlideExpert.h"

#include "models/WordCase.h"
#include "services/ai/AiConsole.h"
#include "services/ai/CommunicationRules.h"
#include "services/ai/SlideGuidance.h"

#include <QElapsedTimer>
#include <QHash>

namespace {

void baseSlideExpertPrint(const QString &line)
{
    AiConsole::printLine(line);
}

double secondsSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Makes the search terms readable in a console line: logo and brand become ["logo", "brand"], and
// no terms give [].
QString quotedList(const QStringList &terms)
{
    QStringList quoted;
    for (const QString &term : terms)
        quoted.append(QLatin1Char('"') + term + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The list ends with an empty string, so the joined text ends with a line feed. buildPrompt adds
// one more, which leaves a blank line before the communication rules.
const QString &analysisInstructions()
{
    static const QString text = QStringList{
        QStringLiteral("CRITICAL INSTRUCTIONS FOR SYSTEMATIC ANALYSIS:"),
        QString(),
        QStringLiteral("🔍 SCREENSHOT ANALYSIS REQUIRED: A screenshot of the user's pitch deck slide has been provided. You can see the slide content and MUST analyze it visually."),
        QString(),
        QStringLiteral("1. MANDATORY: Systematically examine the screenshot and check EACH requirement from the knowledge base checklist above"),
        QStringLiteral("2. For EACH checklist item, explicitly state: PRESENT/MISSING and provide specific visual evidence from what you can see in the screenshot"),
        QStringLiteral("3. For EACH common mistake listed in the knowledge base, explicitly check: AVOIDED/PRESENT and describe what you observe in the image"),
        QStringLiteral("4. Describe specific visual elements you can see (text, images, layout, colors, etc.)"),
        QStringLiteral("5. Reference exact content from the slide that you can read/see"),
        QStringLiteral("6. Provide specific, actionable feedback based on your visual analysis"),
        QStringLiteral("7. Be constructive and specific, not generic"),
        QString(),
        QStringLiteral("⚠️ IMPORTANT: You CAN see and analyze the screenshot. Do not say you cannot view or analyze the image content."),
        QString(),
        QStringLiteral("MANDATORY RESPONSE STRUCTURE:"),
        QString(),
        QStringLiteral("SYSTEMATIC CHECKLIST ANALYSIS (you must check each item):"),
        QStringLiteral("[Go through each checklist requirement from the knowledge base and state what you observe in the screenshot]"),
        QString(),
        QStringLiteral("COMMON MISTAKES CHECK (you must check each mistake):"),
        QStringLiteral("[Go through each common mistake from the knowledge base and state whether it's present or avoided]"),
        QString(),
        QStringLiteral("SPECIFIC RECOMMENDATIONS:"),
        QStringLiteral("[Based on your systematic analysis above, provide specific actionable improvements]"),
        QString(),
        QStringLiteral("KEY ACTION ITEMS:"),
        QStringLiteral("[2-3 most important specific actions to take]"),
        QString(),
    }.join(QLatin1Char('\n'));
    return text;
}

// The keys must equal the slide type strings exactly, or the lookup finds no terms. Terms may be
// in any case because canHandle lowers them before comparing. Their order counts, as canHandle
// stops at the first match. A term may belong to several types: "revenue" stands under both
// traction and business_model, so both experts score a question about it.
const QHash<QString, QStringList> &termsBySlideType()
{
    static const QHash<QString, QStringList> terms = {
        {QStringLiteral("cover"), {QStringLiteral("logo"), QStringLiteral("tagline"), QStringLiteral("brand"), QStringLiteral("title slide"),
                                   QStringLiteral("first slide"), QStringLiteral("cover slide"), QStringLiteral("cover page"), QStringLiteral("cover"),
                                   QStringLiteral("opening slide"), QStringLiteral("intro slide"), QStringLiteral("title page")}},
        {QStringLiteral("problem"), {QStringLiteral("problem"), QStringLiteral("pain point"), QStringLiteral("issue"), QStringLiteral("challenge"), QStringLiteral("statistics")}},
        {QStringLiteral("solution"), {QStringLiteral("solution"), QStringLiteral("product"), QStringLiteral("fix"), QStringLiteral("solve"), QStringLiteral("features")}},
        {QStringLiteral("market"), {QStringLiteral("market"), QStringLiteral("TAM"), QStringLiteral("SAM"), QStringLiteral("SOM"), QStringLiteral("market size")}},
        {QStringLiteral("product"), {QStringLiteral("product"), QStringLiteral("demo"), QStringLiteral("features"), QStringLiteral("benefits"), QStringLiteral("screenshots")}},
        {QStringLiteral("traction"), {QStringLiteral("traction"), QStringLiteral("revenue"), QStringLiteral("customers"), QStringLiteral("growth"), QStringLiteral("metrics")}},
        {QStringLiteral("business_model"), {QStringLiteral("business model"), QStringLiteral("revenue"), QStringLiteral("pricing"), QStringLiteral("monetization")}},
        {QStringLiteral("competition"), {QStringLiteral("competition"), QStringLiteral("competitors"), QStringLiteral("competitive"), QStringLiteral("differentiation")}},
        {QStringLiteral("team"), {QStringLiteral("team"), QStringLiteral("founder"), QStringLiteral("CEO"), QStringLiteral("CTO"), QStringLiteral("experience")}},
        {QStringLiteral("roadmap"), {QStringLiteral("roadmap"), QStringLiteral("timeline"), QStringLiteral("future"), QStringLiteral("plans"), QStringLiteral("milestones")}},
        {QStringLiteral("funding"), {QStringLiteral("funding"), QStringLiteral("investment"), QStringLiteral("raise"), QStringLiteral("capital"), QStringLiteral("money")}},
        {QStringLiteral("go_to_market"), {QStringLiteral("go-to-market"), QStringLiteral("go to market"), QStringLiteral("gtm"), QStringLiteral("marketing"),
                                          QStringLiteral("sales"), QStringLiteral("customer acquisition"), QStringLiteral("market strategy"), QStringLiteral("launch strategy")}},
    };
    return terms;
}

} // namespace

// The factory goes through orFromSettings before it is stored, because analyze calls it without
// testing for an empty one.
BaseSlideExpert::BaseSlideExpert(QString slideType, QString expertise, QString knowledgeBase, OpenAIService::Factory serviceFactory)
    : m_slideType(std::move(slideType))
    , m_expertise(std::move(expertise))
    , m_knowledgeBase(std::move(knowledgeBase))
    , m_serviceFactory(OpenAIService::orFromSettings(std::move(serviceFactory)))
{
}

std::shared_ptr<BaseSlideExpert> BaseSlideExpert::forSlideType(SlideType type, OpenAIService::Factory serviceFactory)
{
    // The raw value serves twice: it finds the guidance here and becomes the expert's slide type,
    // which later finds the search terms. A new slide type therefore needs its guidance and its
    // terms under the same key.
    const QString key = SlideTypes::rawValue(type);
    const auto guidance = SlideGuidance::text(key);
    // A type without guidance gives a null pointer, so callers have to test the result before
    // using it.
    if (!guidance)
        return nullptr;
    const QString expertise = QStringLiteral("Expert analysis and optimization of %1 slides in pitch decks").arg(SlideTypes::displayName(type));
    return std::make_shared<BaseSlideExpert>(key, expertise, *guidance, std::move(serviceFactory));
}

QStringList BaseSlideExpert::searchTerms() const
{
    // value() returns an empty list for a type missing from the table. Such an expert can then
    // only score 0.9 on its own name or 0.1.
    return termsBySlideType().value(m_slideType);
}

QString BaseSlideExpert::capitalized(const QString &slideType)
{
    return WordCase::capitalized(slideType);
}

// Tests the type name first and then the terms, and returns at the first hit, so several matching
// terms don't add up. Names with underscores rarely occur in ordinary wording: "Is our business
// model clear?" doesn't contain "business_model", so that expert reaches its term "business model"
// and scores 0.8.
double BaseSlideExpert::canHandle(const QString &query) const
{
    const QString loweredQuery = query.toLower();
    const QString loweredType = m_slideType.toLower();
    const QString upperType = m_slideType.toUpper();
    baseSlideExpertPrint(QStringLiteral("🔍 %1 Expert checking query: '%2'").arg(upperType, query));
    // This is a substring test, so a question about "marketing" is also a direct match for the
    // type "market".
    if (loweredQuery.contains(loweredType)) {
        baseSlideExpertPrint(QStringLiteral("✅ %1 Expert: Direct match found - confidence 0.9").arg(upperType));
        return 0.9;
    }
    const QStringList terms = searchTerms();
    baseSlideExpertPrint(QStringLiteral("🔍 %1 Expert: Checking terms: %2").arg(upperType, quotedList(terms)));
    for (const QString &term : terms) {
        const QString loweredTerm = term.toLower();
        baseSlideExpertPrint(QStringLiteral("🔍 %1 Expert: Testing '%2' in '%3'").arg(upperType, loweredTerm, loweredQuery));
        if (!loweredQuery.contains(loweredTerm))
            continue;
        // A question with "go to market" also contains "market", which gives the expert of that
        // type 0.9. The 0.95 here puts the more specific expert above it. The short form "gtm"
        // stays at 0.8.
        const bool explicitGoToMarket = m_slideType == QLatin1String("go_to_market")
            && (loweredTerm.contains(QLatin1String("go-to-market")) || loweredTerm.contains(QLatin1String("go to market")));
        // The explicit phrases stand first in the term list, so a question with both "go to
        // market" and "sales" gets 0.95 and not the 0.8 of the later term.
        const double score = explicitGoToMarket ? 0.95 : 0.8;
        baseSlideExpertPrint(QStringLiteral("✅ %1 Expert: Term match '%2' - confidence %3").arg(upperType, term, AiConsole::formatScore(score)));
        return score;
    }
    baseSlideExpertPrint(QStringLiteral("❌ %1 Expert: No match - confidence 0.1").arg(upperType));
    // The lowest score is 0.1 and not zero, so a caller can't use a zero test to find out that
    // nothing matched.
    return 0.1;
}

// Joins role, expertise, knowledge base, question, instructions and rules in that order. The
// instructions speak of the checklist "above", so the knowledge base has to come before them.
QString BaseSlideExpert::buildPrompt(const QString &query, const ConversationContext &context) const
{
    QString prompt = QStringLiteral("You are a specialized pitch deck expert focusing specifically on the ") + m_slideType.toUpper()
        + QStringLiteral(" SLIDE.\n\nYour Expertise:\n") + m_expertise;
    prompt += QStringLiteral("\n\nDetailed Knowledge Base for ") + capitalized(m_slideType) + QStringLiteral(" Slides:\n") + m_knowledgeBase;
    prompt += QStringLiteral("\n\nUser's Question: ") + query;
    prompt += QStringLiteral("\n\n") + analysisInstructions() + QLatin1Char('\n') + CommunicationRules::block() + QLatin1Char('\n');
    // The history heading is added only when there is history, so the prompt never ends in a
    // heading with nothing under it.
    if (!context.conversationHistory.isEmpty())
        prompt += QStringLiteral("\n\nPrevious Conversation Context:\n") + context.conversationHistory + QLatin1Char('\n');
    return prompt;
}

// Query and context are taken by value because a coroutine keeps its value parameters in its own
// frame. References could dangle once the caller goes on while a request is still waiting.
QCoro::Task<AgentResponse> BaseSlideExpert::analyze(QString query, ConversationContext context) const
{
    QElapsedTimer started;
    // The clock starts before the prompt is built, so a successful answer reports prompt building
    // and the request together.
    started.start();
    // Everything the answer needs is copied before the first wait, so the expert may go away
    // while a request is in flight.
    const QString slideType = m_slideType;
    const QString guideSource = QStringLiteral("Pitch Deck Guide - ") + capitalized(slideType);
    const OpenAIService::Factory serviceFactory = m_serviceFactory;

    baseSlideExpertPrint(QStringLiteral("🎯 SLIDE EXPERT ANALYSIS: ") + slideType.toUpper());
    baseSlideExpertPrint(QStringLiteral("📋 Knowledge Base Length: %1 characters").arg(m_knowledgeBase.size()));
    baseSlideExpertPrint(QStringLiteral("📸 Screenshot Present: ") + (context.screenshot ? QStringLiteral("true") : QStringLiteral("false")));
    // buildPrompt reads the members, so it has to run before the first co_await. Both requests
    // then use this local text, and nothing after the wait touches the object.
    const QString prompt = buildPrompt(query, context);
    baseSlideExpertPrint(QStringLiteral("📝 Prompt Length: %1 characters").arg(prompt.size()));

    const OpenAIService service = serviceFactory();
    // The optional lets either branch fill the result with emplace, so the check below is written
    // once. Both branches fill it, which is why it is read without a has_value test.
    std::optional<OpenAIResult<OpenAIService::ResponsesAPIResponse>> response;
    if (context.screenshot) {
        baseSlideExpertPrint(QStringLiteral("🎯 SLIDE EXPERT: Using Responses API with screenshot"));
        response.emplace(co_await service.createResponseWithScreenshot(prompt, *context.screenshot));
    } else {
        baseSlideExpertPrint(QStringLiteral("🎯 SLIDE EXPERT: Using Responses API text-only"));
        response.emplace(co_await service.createResponse(prompt));
    }
    if (response->ok()) {
        const auto &value = response->value();
        baseSlideExpertPrint(QStringLiteral("🎯 SLIDE EXPERT: Returning response with ID: ") + value.id);
        // The agent id tells which path gave the answer: for the cover slide it is
        // "slide_expert_cover_responses_api" here and "slide_expert_cover_fallback" below. Only
        // this path hands on a response id.
        co_return AgentResponse{value.outputText(),
                                {guideSource, QStringLiteral("Slide Expert Analysis (Responses API)")},
                                0.9,
                                QStringLiteral("slide_expert_%1_responses_api").arg(slideType),
                                secondsSince(started),
                                value.id};
    }

    // Taken before the fallback starts and used by both results below. If the first request fails
    // after 2 seconds and the fallback takes 3 more, the answer reports 2.
    const double secondsUntilFailure = secondsSince(started);
    baseSlideExpertPrint(QStringLiteral("❌ SLIDE EXPERT ERROR (%1): %2").arg(slideType, response->error().fullText()));
    baseSlideExpertPrint(QStringLiteral("❌ SLIDE EXPERT ERROR Details: ") + response->error().description());
    baseSlideExpertPrint(QStringLiteral("🔄 SLIDE EXPERT (%1): Falling back to Chat Completions API").arg(slideType));

    // Any error of the first request leads here, whatever its kind. The fallback gets its own
    // client from the copied factory, since m_serviceFactory may be gone by now.
    const OpenAIService fallbackService = serviceFactory();
    std::optional<OpenAIResult<QString>> fallback;
    // The screenshot decides again which call is made, so a question about an image keeps its
    // image in the fallback.
    if (context.screenshot)
        fallback.emplace(co_await fallbackService.sendVisionRequest(prompt, *context.screenshot));
    else
        fallback.emplace(co_await fallbackService.sendPromptRequest(prompt));
    if (fallback->ok()) {
        // The confidence of 0.85 ranks this answer just below the 0.9 of the Responses API, and
        // there is no response id to pass on.
        co_return AgentResponse{fallback->value(),
                                {guideSource, QStringLiteral("Slide Expert Analysis (Fallback)")},
                                0.85,
                                QStringLiteral("slide_expert_%1_fallback").arg(slideType),
                                secondsUntilFailure,
                                std::nullopt};
    }
    baseSlideExpertPrint(QStringLiteral("❌ SLIDE EXPERT FALLBACK ERROR (%1): %2").arg(slideType, fallback->error().description()));
    // The last failure also ends in a normal response, so callers recognise it by the 0.1
    // confidence, the empty sources and the "_error" id. The cause goes to the console only. The
    // raw type stands in the text, as in "your go_to_market slide".
    co_return AgentResponse{
        QStringLiteral("I apologize, but I'm having trouble analyzing your %1 slide right now. Please try again in a moment.").arg(slideType),
        {},
        0.1,
        QStringLiteral("slide_expert_%1_error").arg(slideType),
        secondsUntilFailure,
        std::nullopt};
}
