// What a caller hands to an assistant agent about the conversation, and what every agent and
// slide expert answers with.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct ConversationContext
{
    std::optional<QString> screenshot; // base64 JPEG of the user's screen
    QString conversationHistory;       // the earlier exchange as plain text
    std::optional<QString> userIntent; // carried for the caller; agents do not read it
    QDateTime timestamp;
    QString sessionId;
};

struct AgentResponse
{
    QString content;
    QStringList sources;
    double confidence = 0.0;
    QString agentUsed;
    double processingTime = 0.0; // seconds
    std::optional<QString> responseId;
};
