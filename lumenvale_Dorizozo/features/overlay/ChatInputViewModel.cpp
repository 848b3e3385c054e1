/*
 * Carries one question from the input to its answer. Submitting moves the text into the current
 * question and starts a coroutine, which writes the outcome back once the service replies;
 * listeners hear one signal after each group of changes.
 */
#include "features/overlay/ChatInputViewModel.h"

#include "services/ai/AiConsole.h"

#include <QPointer>

ChatInputViewModel::ChatInputViewModel(OpenAIService::Factory openAIService, QObject *parent)
    : QObject(parent)
    , m_openAIService(OpenAIService::orFromSettings(std::move(openAIService)))
{
}

void ChatInputViewModel::setInputText(const QString &text)
{
    m_inputText = text;
    Q_EMIT changed();
}

void ChatInputViewModel::submitQuestion()
{
    if (m_inputText.trimmed().isEmpty())
        return;
    // Copied first, because the input is cleared before the question is sent.
    const QString question = m_inputText;
    m_currentQuestion = question;
    m_inputText.clear();
    m_isLoading = true;
    m_showInput = false;
    Q_EMIT changed();
    ask(question);
}

QCoro::Task<> ChatInputViewModel::ask(QString question)
{
    // The view model can be destroyed while the request is pending; the guard then reads null and
    // no member is touched.
    QPointer<ChatInputViewModel> self(this);
    AiConsole::printLine(QStringLiteral("💬 ChatInputView: Using Responses API for conversation continuity"));
    const auto response = co_await m_openAIService().createResponse(question);
    if (!self)
        co_return;
    m_currentResponse = response.ok() ? response.value().outputText() : QStringLiteral("Sorry, I encountered an error. Please try again.");
    m_showResponse = true;
    m_isLoading = false;
    Q_EMIT changed();
}

void ChatInputViewModel::clearResponse()
{
    m_showResponse = false;
    m_currentResponse.clear();
    m_currentQuestion.clear();
    m_showInput = true;
    m_inputText.clear();
    Q_EMIT changed();
}
