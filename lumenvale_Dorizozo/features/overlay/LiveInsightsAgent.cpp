/*
 * Asks the model for suggestions and always hands back a list that can be shown.
 * analyzeCurrentContext() captures the screen, sends a function call request only if that worked,
 * and passes the returned arguments to parseSuggestions(). A failure on the way, or an empty
 * result, ends in the default suggestions instead of an error. A chosen suggestion goes out
 * through executeSuggestion() as a notification, so the agent does not know the command bar.
 */
#include "features/overlay/LiveInsightsAgent.h"

#include "services/failure/FailureLog.h"
#include "features/overlay/ScreenshotService.h"
#include "platform/NotificationCenter.h"
#include "services/ai/AiConsole.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void printAgentLine(const QString &line)
{
    AiConsole::printLine(line);
}

// The four type names offered here are the ones LiveInsightSuggestion::typeFromName() is written
// for, and the field names are those parseSuggestions() reads. Change them together.
const QString liveInsightsSystemPrompt = QStringLiteral(
    "You are an intelligent live insights agent that analyzes what the user is currently viewing and provides contextual suggestions.\n"
    "\n"
    "Based on the screenshot, generate 3-4 relevant suggestions that would help the user with their current task. Consider:\n"
    "- What application/website they're using\n"
    "- What content is visible\n"
    "- What actions they might want to take next\n"
    "- What questions they might have\n"
    "\n"
    "Generate suggestions in this JSON format:\n"
    "{\n"
    "  \"suggestions\": [\n"
    "    {\n"
    "      \"id\": \"unique-id\",\n"
    "      \"icon\": \"emoji-icon\",\n"
    "      \"title\": \"Suggestion title\",\n"
    "      \"type\": \"conversational|analytical|strategic|technical\"\n"
    "    }\n"
    "  ]\n"
    "}\n"
    "\n"
    "Examples of good suggestions:\n"
    "- \"What should I say next?\" (for messaging/email apps)\n"
    "- \"Summarize this content\" (for documents/articles)\n"
    "- \"Check for errors\" (for code/forms)\n"
    "- \"Suggest improvements\" (for presentations/designs)\n"
    "- \"Find similar examples\" (for research)\n"
    "- \"Explain this concept\" (for learning content)");

} // namespace

LiveInsightsAgent::LiveInsightsAgent(OpenAIService::Factory openAIService, ScreenshotSource screenshot)
    : m_openAIService(OpenAIService::orFromSettings(std::move(openAIService)))
    , m_screenshot(std::move(screenshot))
{
    // An empty source is replaced here, so analyzeCurrentContext() can call it without a test.
    if (!m_screenshot)
        m_screenshot = [] { return ScreenshotService().captureScreenshot(); };
}

// Describes the answer as an object with one array, whose elements carry four string fields. The
// schema is built from the inside out, because each part is copied into the next: items must be
// complete before it is assigned to suggestions, and suggestions before it is inserted.
OpenAIService::FunctionDefinition LiveInsightsAgent::suggestionsFunction()
{
    OpenAIService::FunctionDefinition function;
    function.name = QStringLiteral("generate_live_suggestions");
    function.description = QStringLiteral("Generate contextual suggestions based on what the user is currently viewing on screen");
    OpenAIService::PropertyDefinition suggestions{QStringLiteral("array"),
                                                  QStringLiteral("Array of contextual suggestions based on current screen content")};
    const QStringList fields{QStringLiteral("id"), QStringLiteral("icon"), QStringLiteral("title"), QStringLiteral("type")};
    OpenAIWire::ItemsSchema items;
    for (const QString &field : fields)
        items.propertyTypes.insert(field, QStringLiteral("string"));
    // Every field is required, since parseSuggestions() drops an element that lacks one.
    items.required = fields;
    suggestions.items = items;
    function.parameters.properties.insert(QStringLiteral("suggestions"), suggestions);
    function.parameters.required = {QStringLiteral("suggestions")};
    return function;
}

QList<OpenAIService::ChatMessage> LiveInsightsAgent::suggestionsMessages()
{
    return {{QStringLiteral("system"), liveInsightsSystemPrompt},
            {QStringLiteral("user"), QStringLiteral("Please analyze this screenshot and generate contextual suggestions.")}};
}

// Tells two failures apart. Text that is not JSON fills *notJson and returns nothing; JSON of the
// wrong shape returns nothing and leaves *notJson untouched. The pointer must not be null. An
// empty array is no failure and gives an empty list.
std::optional<QList<LiveInsightSuggestion>> LiveInsightsAgent::parseSuggestions(const QString &arguments, std::optional<Failure> *notJson)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(arguments.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *notJson = Failure::because(Failure::Cause::AnswerUnreadable, parseError.errorString());
        return std::nullopt;
    }
    const QJsonValue list = document.object().value(QStringLiteral("suggestions"));
    if (!document.isObject() || !list.isArray())
        return std::nullopt;
    QList<LiveInsightSuggestion> suggestions;
    for (const QJsonValue &element : list.toArray()) {
        // An element that is not an object rejects the whole answer, while an object with a
        // missing or mistyped field is only skipped below. Three objects of which one has no icon
        // give two suggestions; two objects and a bare string give none.
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue icon = object.value(QStringLiteral("icon"));
        const QJsonValue title = object.value(QStringLiteral("title"));
        const QJsonValue type = object.value(QStringLiteral("type"));
        if (!id.isString() || !icon.isString() || !title.isString() || !type.isString())
            continue;
        suggestions.append({id.toString(), icon.toString(), title.toString(), LiveInsightSuggestion::typeFromName(type.toString())});
    }
    return suggestions;
}

// The result holds at least one suggestion: each failure returns the four defaults, and so does a
// valid but empty answer.
QCoro::Task<QList<LiveInsightSuggestion>> LiveInsightsAgent::analyzeCurrentContext() const
{
    // Service and screenshot source are copied into the coroutine before its first wait, so the
    // later steps do not read these members again.
    const OpenAIService service = m_openAIService();
    const ScreenshotSource screenshot = m_screenshot;
    printAgentLine(QStringLiteral("🔍 LiveInsightsAgent: Analyzing current screen context..."));
    if (!(co_await screenshot())) {
        printAgentLine(QStringLiteral("❌ LiveInsightsAgent: Failed to capture screenshot"));
        co_return LiveInsightSuggestion::defaultSuggestions();
    }
    const auto answer = co_await service.sendFunctionCallRequest(suggestionsMessages(), suggestionsFunction(), suggestionsTokenLimit);
    if (!answer.ok()) {
        printAgentLine(QStringLiteral("❌ LiveInsightsAgent: Error analyzing screen: ") + answer.error().description());
        co_return LiveInsightSuggestion::defaultSuggestions();
    }
    std::optional<Failure> notJson;
    const auto suggestions = parseSuggestions(answer.value(), &notJson);
    // Has to be tested before the missing list, because a syntax error leaves both conditions true
    // and only this branch reports the parser's message.
    if (notJson) {
        FailureLog::printPrivate(QStringLiteral("❌ LiveInsightsAgent: Error analyzing screen: "), *notJson);
        co_return LiveInsightSuggestion::defaultSuggestions();
    }
    if (!suggestions) {
        printAgentLine(QStringLiteral("⚠️ LiveInsightsAgent: Failed to parse suggestions, using defaults"));
        co_return LiveInsightSuggestion::defaultSuggestions();
    }
    printAgentLine(QStringLiteral("✅ LiveInsightsAgent: Generated %1 contextual suggestions").arg(suggestions->size()));
    // The list is also empty when every element was skipped for a bad field. The line above then
    // reports 0 suggestions although the defaults are returned.
    co_return suggestions->isEmpty() ? LiveInsightSuggestion::defaultSuggestions() : *suggestions;
}

// Passes on the title alone, under the key "text"; id, icon and type stay behind. No request is
// sent to the model from here.
void LiveInsightsAgent::executeSuggestion(const LiveInsightSuggestion &suggestion) const
{
    printAgentLine(QStringLiteral("🎯 LiveInsightsAgent: Executing suggestion: ") + suggestion.title);
    NotificationCenter::shared().post(QStringLiteral("PopulateChatInput"), {{QStringLiteral("text"), suggestion.title}});
    printAgentLine(QStringLiteral("✅ LiveInsightsAgent: Populated chat input with suggestion: ") + suggestion.title);
}
