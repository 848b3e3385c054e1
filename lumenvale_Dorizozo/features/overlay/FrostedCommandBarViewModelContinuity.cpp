// The command bar's conversation memory: the Responses API thread and the summary of the latest
// exchange, and the general chat that answers every question not about pitch decks.
#include "features/overlay/FrostedCommandBarViewModel.h"

#include "services/ai/AiConsole.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUuid>

namespace {

void printContinuityLine(const QString &line)
{
    AiConsole::printLine(line);
}

// Turns nanoseconds into fractional seconds: 2,350,000,000 becomes 2.35.
double continuitySecondsSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

QString continuitySessionId()
{
    // QUuid writes lower-case hex digits, so they are raised here; without braces the id has 36
    // characters.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString FrostedCommandBarViewModel::previousExchange(const QString &question, const QString &answer)
{
    // Holds one exchange, and callers assign it instead of appending, so the context does not grow
    // with the conversation. The closing blank line separates it from whatever text follows.
    return QStringLiteral("Previous Q: ") + question + QStringLiteral("\nPrevious A: ") + answer + QStringLiteral("\n\n");
}

QString FrostedCommandBarViewModel::generalChatPrompt(const QString &question)
{
    // The empty entries become blank lines. The question is added after the join, because as a
    // list entry it would land on the line below "User's question: " instead of beside it.
    return QStringList{
               QStringLiteral("You are a helpful AI assistant with vision capabilities. Answer the user's question in a "
                              "conversational and helpful manner."),
               QString(),
               QStringLiteral("You can see what's currently on the user's screen, so use that context to provide more "
                              "relevant and helpful responses when appropriate."),
               QString(),
               QStringLiteral("Keep your response:"),
               QStringLiteral("- Clear and concise"),
               QStringLiteral("- Friendly and conversational"),
               QStringLiteral("- Practical and actionable when appropriate"),
               QStringLiteral("- Under 200 words unless more detail is specifically requested"),
               QStringLiteral("- Use screen context when relevant to the question"),
               QString(),
               QStringLiteral("User's question: "),
           }
               .join(QLatin1Char('\n'))
        + question;
}

QString FrostedCommandBarViewModel::threadContinuation(const QString &question, const AgentResponse &response)
{
    // The three values go into one arg() call, which replaces all placeholders in a single pass.
    // With chained calls, a question containing "%2" would have the agent's name inserted into it.
    return QStringLiteral("Continue the conversation. The user just asked: \"%1\"\n\nI provided this response (from %2): \"%3\"\n\n"
                          "Acknowledge this context briefly and be ready for follow-up questions.")
        .arg(question, response.agentUsed, response.content);
}

QString FrostedCommandBarViewModel::conversationStatus() const
{
    // A thread id takes precedence over the session id. Eight characters are just the first group
    // of the session's UUID, and left() returns a shorter id whole.
    if (m_currentResponseId)
        return QStringLiteral("Active conversation (Response ID: %1...)").arg(m_currentResponseId->left(8));
    return QStringLiteral("New conversation (Session: %1...)").arg(m_sessionId.left(8));
}

void FrostedCommandBarViewModel::startNewConversation()
{
    // Without an id, the next general chat request names no earlier response and so begins a
    // thread of its own.
    m_currentResponseId.reset();
    m_sessionId = continuitySessionId();
    m_conversationContext.clear();
    printContinuityLine(QStringLiteral("📝 FrostedCommandBar: Started new conversation session: ") + m_sessionId);
}

// Leaves the same kind of state as startNewConversation() and differs in the line it prints; the
// constructor uses that one, clearResponse() this one.
void FrostedCommandBarViewModel::clearConversationState()
{
    m_currentResponseId.reset();
    m_conversationContext.clear();
    m_sessionId = continuitySessionId();
    printContinuityLine(QStringLiteral("📝 FrostedCommandBar: Cleared conversation state and started new session: ") + m_sessionId);
}

// Id and summary change together so that both describe the same exchange. Nothing is checked here:
// the caller must first make sure that its question is still current.
void FrostedCommandBarViewModel::updateConversationState(const OpenAIService::ResponsesAPIResponse &response, const QString &question)
{
    m_currentResponseId = response.id;
    m_conversationContext = previousExchange(question, response.outputText());
    printContinuityLine(QStringLiteral("📝 FrostedCommandBar: Updated conversation state with response ID: ") + response.id);
}

// Tries the Responses API first and Chat Completions second, and turns a double failure into an
// ordinary answer, so the caller needs no error path. The parameters are taken by value because a
// coroutine's references could dangle while it waits.
QCoro::Task<AgentResponse> FrostedCommandBarViewModel::handleGeneralChat(QString question, ConversationContext context, int generation)
{
    QPointer<FrostedCommandBarViewModel> self(this);
    // Kept as a local so that the fallback can still use it if the view model is destroyed during
    // the first wait.
    const OpenAIService client = service();
    const QString prompt = generalChatPrompt(question);
    printContinuityLine(QStringLiteral("💬 FrostedCommandBar: Handling general chat with Responses API (screenshot: %1)")
                            .arg(context.screenshot ? QStringLiteral("true") : QStringLiteral("false")));
    QElapsedTimer started;
    started.start();
    printContinuityLine(QStringLiteral("💬 FrostedCommandBar: Using Responses API with screenshot"));
    // A missing screenshot goes out as an empty string. The current response id, when there is
    // one, ties the question to the thread.
    const auto response = co_await client.createResponseWithScreenshot(prompt, context.screenshot.value_or(QString()), m_currentResponseId);
    if (response.ok()) {
        const double seconds = continuitySecondsSince(started);
        // The pointer is tested first because isCurrent() reads a member. A replaced question
        // still returns its answer but leaves the thread and the summary untouched.
        if (self && isCurrent(generation))
            updateConversationState(response.value(), question);
        // No response id is handed back, since updateConversationState() has already stored it.
        // The agent name contains "responses_api", which later tells addToConversationHistory()
        // that nothing needs adding to the thread.
        co_return AgentResponse{response.value().outputText(), {QStringLiteral("General AI Assistant (Responses API)")}, 0.8,
                                QStringLiteral("general_chat_responses_api"), seconds, std::nullopt};
    }
    printContinuityLine(QStringLiteral("❌ FrostedCommandBar: Error in general chat with Responses API: ") + response.error().fullText());
    printContinuityLine(QStringLiteral("❌ FrostedCommandBar: Error details: ") + response.error().description());
    printContinuityLine(QStringLiteral("🔄 FrostedCommandBar: Falling back to Chat Completions API..."));
    // Restarted so that the reported time covers the fallback alone, without the failed first
    // attempt.
    started.restart();
    // From here on no member is touched, so self needs no further check: the client is local and
    // generalChatPrompt() is static. This request carries no response id, so the model does not
    // see the earlier thread.
    const auto fallback = co_await client.sendVisionRequest(generalChatPrompt(question), context.screenshot.value_or(QString()));
    if (fallback.ok()) {
        co_return AgentResponse{fallback.value(), {QStringLiteral("General AI Assistant (Fallback)")}, 0.8,
                                QStringLiteral("general_chat_fallback"), continuitySecondsSince(started), std::nullopt};
    }
    printContinuityLine(QStringLiteral("❌ FrostedCommandBar: Fallback also failed: ") + fallback.error().description());
    // The low confidence of 0.1 and the empty source list set this apology apart from real
    // answers, which carry 0.8.
    co_return AgentResponse{QStringLiteral("I apologize, but I encountered an error while processing your question. Please try again."),
                            {}, 0.1, QStringLiteral("general_chat_error"), 0.0, std::nullopt};
}

// Brings the thread up to date with an answer, whichever agent gave it. Only the branch that waits
// compares the generation, so the caller must have checked it just before the call.
QCoro::Task<> FrostedCommandBarViewModel::addToConversationHistory(QString question, AgentResponse response, int generation)
{
    QPointer<FrostedCommandBarViewModel> self(this);
    // The name alone decides: "general_chat_responses_api" matches, while "general_chat_fallback"
    // does not and is therefore added to an existing thread below.
    const bool usesResponsesApi = response.agentUsed.contains(QLatin1String("responses_api"));
    printContinuityLine(QStringLiteral("📝 FrostedCommandBar: addToConversationHistory - agent: %1, usesResponsesAPI: %2, responseId: %3")
                            .arg(response.agentUsed, usesResponsesApi ? QStringLiteral("true") : QStringLiteral("false"),
                                 response.responseId.value_or(QStringLiteral("nil"))));
    const QString summary = previousExchange(question, response.content);
    if (usesResponsesApi && response.responseId) {
        m_currentResponseId = response.responseId;
        printContinuityLine(QStringLiteral("📝 FrostedCommandBar: Updated conversation state with agent's response ID: ") + *response.responseId);
    } else if (usesResponsesApi) {
        printContinuityLine(QStringLiteral("📝 FrostedCommandBar: ") + response.agentUsed + QStringLiteral(" already used Responses API - no integration needed"));
    } else if (m_currentResponseId) {
        printContinuityLine(QStringLiteral("📝 FrostedCommandBar: Adding ") + response.agentUsed + QStringLiteral(" response to Responses API conversation thread"));
        // The thread has not seen this exchange, so it is retold in one message. With the current
        // id at A, the request continues A and returns B; storing B makes the next question follow
        // on from the retelling.
        const auto integrated = co_await service().createResponse(threadContinuation(question, response), m_currentResponseId);
        // A clear or a newer question may have come during the wait. Returning here also skips the
        // summary at the end, so the newer conversation keeps its own.
        if (!self || !isCurrent(generation))
            co_return;
        if (integrated.ok()) {
            m_currentResponseId = integrated.value().id;
            printContinuityLine(QStringLiteral("📝 FrostedCommandBar: Successfully integrated ") + response.agentUsed
                                + QStringLiteral(" response. New response ID: ") + integrated.value().id);
        } else {
            printContinuityLine(QStringLiteral("❌ FrostedCommandBar: Failed to integrate agent response into conversation: ")
                                + integrated.error().description());
        }
    } else {
        // The id stays empty in this case, so only the summary below remembers the exchange.
        printContinuityLine(QStringLiteral("📝 FrostedCommandBar: No existing conversation thread to add to - starting fresh"));
    }
    // Also reached when the integration failed: the id then still points to the last response the
    // thread knows, while the summary already holds the newest exchange.
    m_conversationContext = summary;
}
