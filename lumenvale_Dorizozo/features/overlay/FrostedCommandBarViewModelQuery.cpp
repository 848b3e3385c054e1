// The question pipeline of the command bar: consent and screenshot, classification, routing,
// and the answer as shown and recorded.
#include "features/overlay/FrostedCommandBarViewModel.h"

#include "features/overlay/ChatHistoryManager.h"
#include "features/overlay/ScreenSharingConsent.h"
#include "platform/Clock.h"
#include "services/ai/AiConsole.h"
#include "services/session/HeldTyping.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

namespace {

void printQueryLine(const QString &line)
{
    AiConsole::printLine(line);
}

// Shown when no screenshot could be taken for a reason other than refusal; a refusal has its own
// answer from ScreenSharingConsent. runQuery() uses the first text, runPitchDeckPrompt() the
// second.
const QString screenshotFailureAnswer = QStringLiteral("I encountered an error while analyzing your request. Please try again.");
const QString pitchDeckFailureAnswer = QStringLiteral("Sorry, I encountered an error analyzing your pitch deck. Please try again.");

// The property names and types here must stay in step with PitchDeckClassification::decode(),
// which looks the same three names up again in the answer.
OpenAIService::FunctionDefinition classificationFunction()
{
    OpenAIService::FunctionDefinition function;
    function.name = QStringLiteral("classify_pitch_deck_question");
    function.description = QStringLiteral("Classify whether a user's question is related to pitch decks or not");
    function.parameters.properties.insert(
        QStringLiteral("isPitchDeckRelated"),
        {QStringLiteral("boolean"),
         QStringLiteral("True if the question is about pitch decks, presentations, slides, fundraising, investor decks, or "
                        "anything related to creating/improving/analyzing pitch materials. False for general conversation, "
                        "other business topics, technical questions, etc.")});
    function.parameters.properties.insert(
        QStringLiteral("confidence"),
        {QStringLiteral("number"), QStringLiteral("Confidence level from 0.0 to 1.0 indicating how certain the classification is")});
    function.parameters.properties.insert(
        QStringLiteral("reasoning"), {QStringLiteral("string"), QStringLiteral("Brief explanation of why this classification was chosen")});
    // All three are required because decode() rejects an answer that lacks even one, and the
    // question would then be handled as general chat.
    function.parameters.required = {QStringLiteral("isPitchDeckRelated"), QStringLiteral("confidence"), QStringLiteral("reasoning")};
    return function;
}

// The last line of the system text names the function to call, so it has to change together with
// function.name in classificationFunction(). The empty strings in the list become blank lines once
// joined.
QList<OpenAIService::ChatMessage> classificationMessages(const QString &question)
{
    const QString system = QStringList{
        QStringLiteral("You are an expert question classifier. Your job is to determine if a user's question is related to pitch decks or not."),
        QString(),
        QStringLiteral("Pitch deck related topics include:"),
        QStringLiteral("- Pitch decks, presentations, slides"),
        QStringLiteral("- Fundraising and investor presentations"),
        QStringLiteral("- Business model presentation"),
        QStringLiteral("- Startup pitching"),
        QStringLiteral("- Investment deck creation/review"),
        QStringLiteral("- Slide content and structure"),
        QStringLiteral("- Investor communication"),
        QString(),
        QStringLiteral("Non-pitch deck topics include:"),
        QStringLiteral("- General conversation"),
        QStringLiteral("- Technical questions"),
        QStringLiteral("- Other business topics not related to pitching"),
        QStringLiteral("- Screen analysis unrelated to presentations"),
        QStringLiteral("- General AI assistance"),
        QString(),
        QStringLiteral("Use the classify_pitch_deck_question function to provide your structured response."),
    }.join(QLatin1Char('\n'));
    return {{QStringLiteral("system"), system},
            {QStringLiteral("user"), QStringLiteral("Please classify this question: \"%1\"").arg(question)}};
}

} // namespace

// Yields a value only when the text is a JSON object holding a boolean, a number and a string
// under the expected names. Text that does not parse gives an empty object, and a missing name
// gives an undefined value that fails its type test, so one condition covers both. A quoted "true"
// is a string and is rejected too.
std::optional<FrostedCommandBarViewModel::PitchDeckClassification> FrostedCommandBarViewModel::PitchDeckClassification::decode(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue related = object.value(QStringLiteral("isPitchDeckRelated"));
    const QJsonValue confidence = object.value(QStringLiteral("confidence"));
    const QJsonValue reasoning = object.value(QStringLiteral("reasoning"));
    if (!document.isObject() || !related.isBool() || !confidence.isDouble() || !reasoning.isString())
        return std::nullopt;
    return PitchDeckClassification{related.toBool(), confidence.toDouble(), reasoning.toString()};
}

// Lower-cases the whole text first, then raises the first character after each blank, so "COVER
// expert" becomes "Cover Expert". Only space, tab, newline and carriage return start a word:
// "follow-up" becomes "Follow-up".
QString FrostedCommandBarViewModel::capitalizedWords(const QString &text)
{
    QString result = text.toLower();
    bool startOfWord = true;
    for (QChar &character : result) {
        if (character == QLatin1Char(' ') || character == QLatin1Char('\t') || character == QLatin1Char('\n') || character == QLatin1Char('\r')) {
            startOfWord = true;
        } else if (startOfWord) {
            character = character.toUpper();
            startOfWord = false;
        }
    }
    return result;
}

// Builds the text for display only. applyAgentResponse() records the bare response.content in the
// chat history, so the source list and the agent line added here stay out of it.
QString FrostedCommandBarViewModel::decoratedAnswer(const AgentResponse &response)
{
    QString text = response.content;
    if (!response.sources.isEmpty()) {
        QStringList bullets;
        for (const QString &source : response.sources)
            bullets.append(QStringLiteral("• ") + sourceName(source));
        text += QStringLiteral("\n\n📚 Knowledge Sources:\n") + bullets.join(QLatin1Char('\n'));
    }
    // Confidence is a fraction and is shown as a whole percentage: 0.87 prints as 87%. Both values
    // go into one arg() call, which fills the places in a single pass, so a "%2" inside an agent
    // name would not be replaced.
    text += QStringLiteral("\n\n🤖 Answered by: %1 (Confidence: %2%)")
                .arg(agentName(response.agentUsed), QString::asprintf("%.0f", response.confidence * 100));
    return text;
}

QString FrostedCommandBarViewModel::sourceName(const QString &source)
{
    // A source names the path its answer took ("Slide Expert Analysis (Responses API)") and may
    // start with a name from the code ("slideGuidance Best Practices"); the founder reads what
    // the knowledge was.
    QString name = source;
    for (const QString &path : {QStringLiteral(" (Responses API)"), QStringLiteral(" (Fallback)")}) {
        if (name.endsWith(path))
            name.chop(path.size());
    }
    // Splits just the first step of a camel-case start. For "slideGuidance Best Practices" the
    // groups are "slide" and "G", and those six characters become "Slide G", giving "Slide
    // Guidance Best Practices". A name that starts with a capital does not match and stays as it
    // is.
    static const QRegularExpression camelStep(QStringLiteral("^([a-z]+)([A-Z])"));
    const QRegularExpressionMatch camel = camelStep.match(name);
    if (camel.hasMatch())
        name.replace(0, camel.capturedLength(), camel.captured(1).at(0).toUpper() + camel.captured(1).mid(1) + QLatin1Char(' ') + camel.captured(2));
    return name;
}

QString FrostedCommandBarViewModel::agentName(const QString &agentUsed)
{
    // An agent's id names the path that answered ("slide_expert_cover_responses_api"); the founder
    // reads only which agent it was.
    QString name = agentUsed;
    // The ending must go before the underscores become spaces, since these endings are spelled
    // with underscores. "slide_expert_cover_responses_api" turns into "slide_expert_cover" and
    // finally "Slide Expert Cover".
    for (const QString &path : {QStringLiteral("_responses_api"), QStringLiteral("_fallback"), QStringLiteral("_error")}) {
        if (name.endsWith(path))
            name.chop(path.size());
    }
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Compared in lower case and with blanks collapsed, so "general_chat_fallback" and "General"
    // both read as the general assistant.
    const QString simplified = name.simplified().toLower();
    if (simplified == QStringLiteral("general") || simplified == QStringLiteral("general chat"))
        return QStringLiteral("General Assistant");
    return capitalizedWords(name);
}

// Starts a run for the typed question. Blank input returns before any state changes, so an answer
// already on screen stays. The panel is put into its loading state before the run begins, because
// the run may fail early and must be able to end that state.
void FrostedCommandBarViewModel::submitQuery()
{
    printQueryLine(QStringLiteral("❓ USER QUESTION: '%1'").arg(m_askText));
    printQueryLine(QStringLiteral("📝 FrostedCommandBar: ") + conversationStatus());
    if (m_askText.trimmed().isEmpty()) {
        printQueryLine(QStringLiteral("🚨 FrostedCommandBar: submitQuery() - askText is empty or whitespace only"));
        return;
    }
    // The run works on its own copy, so later edits of the ask field do not change the question
    // being answered or recorded.
    const QString question = m_askText;
    m_typedQuestion->release();
    setCurrentQuestion(question);
    setShowResponse(true);
    setShowInputInResponse(false);
    setIsLoading(true);
    setLoadingText(QStringLiteral("Analyzing screen..."));
    // Has to come before runQuery(), which reads m_generation as its first step and compares
    // against it after every wait.
    beginGeneration();
    showPanel(false);
    startVisibilityTimer();
    // Not awaited: a QCoro task starts at once and goes on after its Task object is dropped, so
    // this call returns at the first suspension.
    runQuery(question);
}

// Gives the screenshot, or nothing in three cases: the run is out of date, the user refused, or
// the capture failed. Only a refusal sets *declined, so callers first test whether the run is
// still current and then read the flag. The flag lives in the caller's coroutine frame, which
// stays alive while it awaits this task.
QCoro::Task<std::optional<QString>> FrostedCommandBarViewModel::screenshotWithConsent(int generation, bool *declined)
{
    QPointer<FrostedCommandBarViewModel> self(this);
    setLoadingText(QStringLiteral("Capturing screenshot..."));
    if (!ScreenSharingConsent::isGranted()) {
        // Without a consent prompt installed the answer counts as a refusal, so nothing is
        // captured unless consent was stored earlier.
        const bool allowed = m_consentPrompt ? co_await m_consentPrompt(ScreenSharingConsent::question(service().configuration().baseUrl)) : false;
        // The prompt can stay open while the view model is destroyed or another question starts.
        // The pointer is tested first because isCurrent() needs a living object. Leaving here also
        // means that consent given for an outdated question is not stored.
        if (!self || !isCurrent(generation))
            co_return std::nullopt;
        if (!allowed) {
            *declined = true;
            co_return std::nullopt;
        }
        ScreenSharingConsent::setGranted(true);
    }
    co_return co_await captureScreenshot();
}

// Each call stamps the current time and a new random id, so build one context per question and
// pass that on.
ConversationContext FrostedCommandBarViewModel::agentsContext(const QString &screenshot) const
{
    return ConversationContext{screenshot, m_conversationContext, std::nullopt, Clock::now(), QUuid::createUuid().toString(QUuid::WithoutBraces)};
}

// Runs one question from screenshot to recorded answer. The question is taken by value because the
// coroutine outlives the call that started it. After each wait the run checks that the view model
// still exists and that no newer question has replaced it; otherwise it stops without touching the
// panel, which then belongs to the newer run.
QCoro::Task<> FrostedCommandBarViewModel::runQuery(QString question)
{
    QPointer<FrostedCommandBarViewModel> self(this);
    const int generation = m_generation;
    bool declined = false;
    const std::optional<QString> screenshot = co_await screenshotWithConsent(generation, &declined);
    // Comes before the test for a missing screenshot: an outdated run also gets none, and must not
    // show an error over the newer question.
    if (!self || !isCurrent(generation))
        co_return;
    if (!screenshot) {
        printQueryLine(QStringLiteral("❌ FrostedCommandBar: Error occurred: Failed to capture screenshot"));
        printQueryLine(QStringLiteral("⏰ FrostedCommandBar: Stopping visibility timer due to error"));
        // showFailure() leaves the timer alone, so it is stopped here before the error is shown.
        m_visibilityTimer->stop();
        showFailure(declined ? ScreenSharingConsent::declinedAnswer() : screenshotFailureAnswer);
        co_return;
    }
    const ConversationContext context = agentsContext(*screenshot);
    setLoadingText(QStringLiteral("Classifying your question..."));
    // A failed classification comes back as false, so the question still gets an answer, through
    // general chat.
    const bool pitchDeck = co_await classifyQuestion(question);
    if (!self || !isCurrent(generation))
        co_return;
    AgentResponse response;
    if (pitchDeck) {
        setLoadingText(QStringLiteral("Consulting pitch deck expert..."));
        response = co_await routeToAgents(question, context);
    } else {
        setLoadingText(QStringLiteral("Thinking about your question..."));
        response = co_await handleGeneralChat(question, context, generation);
    }
    if (!self || !isCurrent(generation))
        co_return;
    printQueryLine(QStringLiteral("✅ FrostedCommandBar: Agent response received from ") + response.agentUsed);
    stopVisibilityTimer();
    // Awaited before the answer is shown, so the loading state lasts until this is done, and the
    // run has to be checked once more afterwards.
    co_await addToConversationHistory(question, response, generation);
    if (!self || !isCurrent(generation))
        co_return;
    applyAgentResponse(response, question);
}

// Sets the text before ending the loading state, so the panel has something to show when loading
// stops. Failures are not added to the chat history.
void FrostedCommandBarViewModel::showFailure(const QString &text)
{
    setResponseText(text);
    setIsLoading(false);
    setShowResponse(true);
}

// Decides the route, with false for a failed request or an unreadable answer. After the wait it
// uses only locals and free functions, so it needs no check that the view model still exists; its
// caller makes that check.
QCoro::Task<bool> FrostedCommandBarViewModel::classifyQuestion(QString question)
{
    printQueryLine(QStringLiteral("🔍 FrostedCommandBar: Sending structured classification request to OpenAI..."));
    const auto answer = co_await service().sendFunctionCallRequest(classificationMessages(question), classificationFunction());
    if (!answer.ok()) {
        printQueryLine(QStringLiteral("❌ FrostedCommandBar: Error classifying question: ") + answer.error().description());
        co_return false;
    }
    const auto classification = PitchDeckClassification::decode(answer.value());
    if (!classification) {
        printQueryLine(QStringLiteral("❌ FrostedCommandBar: Error classifying question: the answer is not a classification"));
        co_return false;
    }
    printQueryLine(QStringLiteral("🔍 FrostedCommandBar: Classification result: %1 (confidence: %2)")
                       .arg(classification->isPitchDeckRelated ? QStringLiteral("PITCH DECK") : QStringLiteral("GENERAL"))
                       .arg(classification->confidence, 0, 'f', 2));
    printQueryLine(QStringLiteral("🔍 FrostedCommandBar: Reasoning: ") + classification->reasoning);
    // The confidence is printed but does not affect the route: true with a confidence of 0.10
    // still goes to the pitch deck agents.
    co_return classification->isPitchDeckRelated;
}

// Shows and records a finished answer. Callers must have checked that the run is current, as
// nothing here does.
void FrostedCommandBarViewModel::applyAgentResponse(const AgentResponse &response, const QString &question)
{
    setResponseText(decoratedAnswer(response));
    ChatHistoryManager::shared().append(ChatConversation::exchange(question, response.content));
    // Only the displayed question is cut; the history entry above keeps it whole. An 80-character
    // question shows its first 50 characters.
    setCurrentQuestion(question.left(50));
    setIsLoading(false);
    setShowResponse(true);
}

// Entry for a prompt already known to concern a pitch deck, so the run behind it skips
// classification. Unlike submitQuery() it starts no visibility timer, which is why
// runPitchDeckPrompt() has none to stop.
void FrostedCommandBarViewModel::handlePitchDeckPrompt(const QString &prompt)
{
    printQueryLine(QStringLiteral("❓ PITCH DECK QUESTION: '%1'").arg(prompt));
    setAskText(prompt);
    setCurrentQuestion(prompt);
    setShowResponse(true);
    setShowInputInResponse(false);
    setIsLoading(true);
    setLoadingText(QStringLiteral("Analyzing screen..."));
    beginGeneration();
    showPanel(false);
    runPitchDeckPrompt(prompt);
}

// Follows the same pattern as runQuery(): generation noted first, prompt held by value, and a
// check after each wait before any member is used.
QCoro::Task<> FrostedCommandBarViewModel::runPitchDeckPrompt(QString prompt)
{
    QPointer<FrostedCommandBarViewModel> self(this);
    const int generation = m_generation;
    printQueryLine(QStringLiteral("📸 FrostedCommandBar: Capturing screenshot for pitch deck analysis..."));
    bool declined = false;
    const std::optional<QString> screenshot = co_await screenshotWithConsent(generation, &declined);
    if (!self || !isCurrent(generation))
        co_return;
    if (!screenshot) {
        setShowInputInResponse(false);
        showFailure(declined ? ScreenSharingConsent::declinedAnswer() : pitchDeckFailureAnswer);
        printQueryLine(QStringLiteral("🚨 FrostedCommandBar: Error in pitch deck analysis: Failed to capture screenshot"));
        co_return;
    }
    setLoadingText(QStringLiteral("Consulting pitch deck expert..."));
    printQueryLine(QStringLiteral("🎯 FrostedCommandBar: Routing pitch deck query through agent system..."));
    const AgentResponse response = co_await routeToAgents(prompt, agentsContext(*screenshot));
    if (!self || !isCurrent(generation))
        co_return;
    printQueryLine(QStringLiteral("✅ FrostedCommandBar: Agent response received from ") + response.agentUsed);
    co_await addToConversationHistory(prompt, response, generation);
    if (!self || !isCurrent(generation))
        co_return;
    applyAgentResponse(response, prompt);
    // Measured after applyAgentResponse(), so the length includes the source list and the agent
    // line, not just the agent's own words.
    printQueryLine(QStringLiteral("🎯 FrostedCommandBar: Pitch deck analysis complete - response length: %1").arg(m_responseText.size()));
    showPanel(false);
}
