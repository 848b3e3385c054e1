// The records of the assistant's conversation history: one message, and one recorded
// exchange (a question with its answer).
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

struct ChatMessage
{
    QUuid id;
    QString content;
    bool isUser = false;
    QDateTime timestamp;

    // A new message with a fresh id, stamped now.
    static ChatMessage make(const QString &content, bool isUser);
    bool operator==(const ChatMessage &other) const = default;
};

struct ChatConversation
{
    QUuid id;
    QDateTime timestamp;
    QList<ChatMessage> messages; // oldest first

    // A conversation of the question and its answer, with a fresh id, stamped now.
    static ChatConversation exchange(const QString &question, const QString &answer);
};
