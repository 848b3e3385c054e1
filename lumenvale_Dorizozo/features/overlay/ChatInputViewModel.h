// A one-question-at-a-time chat: the question is sent through the Responses API and its answer
// replaces the input until cleared. No screen uses it yet.
#pragma once

#include "services/ai/OpenAIService.h"

#include <QCoro/QCoroTask>
#include <QObject>

// In one plain round, showInput gives way to isLoading on submit, isLoading to showResponse on the
// reply, and clearResponse brings the input back.
class ChatInputViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool showResponse READ showResponse NOTIFY changed)
    Q_PROPERTY(QString currentResponse READ currentResponse NOTIFY changed)
    Q_PROPERTY(QString currentQuestion READ currentQuestion NOTIFY changed)
    Q_PROPERTY(bool showInput READ showInput NOTIFY changed)

public:
    // The factory is called again for each question, so the service is fetched at the time of
    // asking rather than kept.
    explicit ChatInputViewModel(OpenAIService::Factory openAIService = {}, QObject *parent = nullptr);

    QString inputText() const { return m_inputText; }
    void setInputText(const QString &text);
    bool isLoading() const { return m_isLoading; }
    bool showResponse() const { return m_showResponse; }
    QString currentResponse() const { return m_currentResponse; }
    QString currentQuestion() const { return m_currentQuestion; }
    bool showInput() const { return m_showInput; }

    void submitQuestion();
    void clearResponse();

Q_SIGNALS:
    // Shared by all six properties, so listeners cannot tell which one changed and should re-read
    // what they show.
    void changed();

private:
    // Takes its text by value: the coroutine can outlive the caller's string while it waits.
    QCoro::Task<> ask(QString question);

    OpenAIService::Factory m_openAIService;
    QString m_inputText;
    bool m_isLoading = false;
    bool m_showResponse = false;
    QString m_currentResponse;
    QString m_currentQuestion;
    bool m_showInput = true;
};
