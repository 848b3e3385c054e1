// Asks the AI service for questions that fit what is on the screen, through the function call
// "generate_live_suggestions", and hands a chosen one to the command bar.
#pragma once

#include "features/overlay/LiveInsightSuggestion.h"
#include "services/ai/OpenAIService.h"
#include "services/failure/Failure.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class LiveInsightsAgent
{
public:
    using ScreenshotSource = std::function<QCoro::Task<std::optional<QString>>()>;

    // Room for four suggestions of four fields each.
    static constexpr qint64 suggestionsTokenLimit = 1000;

    // Empty arguments take the client from the settings and the screen capture.
    explicit LiveInsightsAgent(OpenAIService::Factory openAIService = {}, ScreenshotSource screenshot = {});

    // The suggestions for the screen now; the fallback list whenever there is none to show.
    QCoro::Task<QList<LiveInsightSuggestion>> analyzeCurrentContext() const;
    // Posts "PopulateChatInput" with the suggestion's title.
    void executeSuggestion(const LiveInsightSuggestion &suggestion) const;

    static OpenAIService::FunctionDefinition suggestionsFunction();
    static QList<OpenAIService::ChatMessage> suggestionsMessages();
    // The suggestions in the function call's arguments, or nothing when the text is not JSON
    // (*notJson then holds the parser's words) or has another shape; elements without all four
    // string fields are skipped.
    static std::optional<QList<LiveInsightSuggestion>> parseSuggestions(const QString &arguments, std::optional<Failure> *notJson);

private:
    OpenAIService::Factory m_openAIService;
    ScreenshotSource m_screenshot;
};
