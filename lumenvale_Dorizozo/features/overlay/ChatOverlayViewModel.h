// A message-list chat: each message typed is sent on its own through the Responses API and its
// answer appended below it. No screen uses it yet.
#pragma once

#include "features/overlay/ChatRecords.h"
#include "services/ai/OpenAIService.h"

#include <QCoro/QCoroTask>
#include <QObject>

class ChatOverlayViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentMessage READ currentMessage WRITE setCurrentMessage NOTIFY currentMessageChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    explicit ChatOverlayViewModel(OpenAIService::Factory openAIService = {}, QObject *parent = nullptr);

    const QList<ChatMessage> &messages() const { return m_messages; }
    QString currentMessage() const { return m_currentMessage; }
    void setCurrentMessage(const QString &text);
    bool isLoading() const { return m_isLoading; }

    void sendMessage();
    void clearChat();

Q_SIGNALS:
    void messagesChanged();
    void currentMessageChanged();
    void isLoadingChanged();

private:
    QCoro::Task<> send(QString text);
    void appendMessage(const ChatMessage &message);
    void setIsLoading(bool value);

    OpenAIService::Factory m_openAIService;
    QList<ChatMessage> m_messages;
    QString m_currentMessage;
    bool m_isLoading = false;
};
