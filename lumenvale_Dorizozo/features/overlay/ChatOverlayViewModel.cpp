/*
 * Keeps a growing list of messages from the user and the assistant. Sending appends the typed
 * text, clears the field, raises the loading flag and starts a coroutine that appends the reply,
 * or an apology on failure, and then lowers the flag.
 */
#include "features/overlay/ChatOverlayViewModel.h"

#include "services/ai/AiConsole.h"

#include <QPointer>

ChatOverlayViewModel::ChatOverlayViewModel(OpenAIService::Factory openAIService, QObject *parent)
    : QObject(parent)
    , m_openAIService(OpenAIService::orFromSettings(std::move(openAIService)))
{
}

void ChatOverlayViewModel::setCurrentMessage(const QString &text)
{
    if (m_currentMessage == text)
        return;
    m_currentMessage = text;
    Q_EMIT currentMessageChanged();
}

void ChatOverlayViewModel::sendMessage()
{
    if (m_currentMessage.trimmed().isEmpty())
        return;
    const QString text = m_currentMessage;
    appendMessage(ChatMessage::make(text, true));
    setCurrentMessage(QString());
    // Raised before the send, since the coroutine starts running at once and lowers the flag
    // itself when done.
    setIsLoading(true);
    send(text);
}

QCoro::Task<> ChatOverlayViewModel::send(QString text)
{
    // Turns null if the view model is destroyed during the wait, so the reply is dropped.
    QPointer<ChatOverlayViewModel> self(this);
    AiConsole::printLine(QStringLiteral("💬 ChatOverlayView: Using Responses API for conversation continuity"));
    const auto response = co_await m_openAIService().createResponse(text);
    if (!self)
        co_return;
    appendMessage(ChatMessage::make(response.ok() ? response.value().outputText() : QStringLiteral("Sorry, I encountered an error. Please try again."),
                                    false));
    setIsLoading(false);
}

void ChatOverlayViewModel::clearChat()
{
    // No signal here: the append below announces the emptied list and its greeting together.
    m_messages.clear();
    appendMessage(ChatMessage::make(QStringLiteral("Chat cleared. How can I help you today?"), false));
}

void ChatOverlayViewModel::appendMessage(const ChatMessage &message)
{
    m_messages.append(message);
    Q_EMIT messagesChanged();
}

void ChatOverlayViewModel::setIsLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}
