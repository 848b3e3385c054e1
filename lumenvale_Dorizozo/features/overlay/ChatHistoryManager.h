// The assistant's conversation history for this run of the app: every answered question, in
// the order answered. It lives in memory only and is never shortened.
#pragma once

#include "features/overlay/ChatRecords.h"

#include <QList>
#include <QObject>

class ChatHistoryManager : public QObject
{
    Q_OBJECT
public:
    static ChatHistoryManager &shared();

    const QList<ChatConversation> &conversations() const { return m_conversations; }
    void append(const ChatConversation &conversation);

Q_SIGNALS:
    void conversationsChanged();

private:
    ChatHistoryManager() = default;

    QList<ChatConversation> m_conversations;
};
