/*
 * Stores a conversation before announcing it, so a listener that reads the list at once finds the
 * new one last.
 */
#include "features/overlay/ChatHistoryManager.h"

ChatHistoryManager &ChatHistoryManager::shared()
{
    static ChatHistoryManager *instance = new ChatHistoryManager;
    return *instance;
}

void ChatHistoryManager::append(const ChatConversation &conversation)
{
    m_conversations.append(conversation);
    Q_EMIT conversationsChanged();
}
