/*
 * Creates stamped records; an exchange reads the clock for itself first, then for the question,
 * then for the answer.
 */
#include "features/overlay/ChatRecords.h"

#include "platform/Clock.h"

ChatMessage ChatMessage::make(const QString &content, bool isUser)
{
    return ChatMessage{QUuid::createUuid(), content, isUser, Clock::now()};
}

ChatConversation ChatConversation::exchange(const QString &question, const QString &answer)
{
    return ChatConversation{QUuid::createUuid(), Clock::now(), {ChatMessage::make(question, true), ChatMessage::make(answer, false)}};
}
