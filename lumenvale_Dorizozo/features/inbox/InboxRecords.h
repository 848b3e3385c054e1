// The LinkedIn inbox's own values: a conversation as the list shows it, one line of the open
// conversation, what waits in either (nothing, a draft, an unsent scheduled message) and the
// two inbox agents.
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

enum class MessageStatus { None, Draft, Scheduled };

enum class InboxAgentType { Draft, Send };

// "Draft Responses" / "Send Drafts": the agent's name in status texts.
QString inboxAgentName(InboxAgentType type);
// The agent of exactly that name (case-sensitive), or none.
std::optional<InboxAgentType> inboxAgentFromName(const QString &name);
QList<InboxAgentType> allInboxAgentTypes();

// One conversation; identified, compared and hashed by its id alone.
struct ChatThreadInfo
{
    QString id;
    QString partnerName;
    std::optional<QUrl> partnerImageUrl;
    std::optional<QString> partnerProfileLink;
    MessageStatus status = MessageStatus::None;
    std::optional<QDateTime> reminderDueDate;
    bool reminderRepeat = false;
    std::optional<int> reminderIntervalDays;
    std::optional<QString> reminderTaskText;
    std::optional<QDateTime> lastMessageTimestamp; // the newest row of messages
    std::optional<QDateTime> lastMessageSentAt;    // chat_threads.last_message_sent_at

    bool operator==(const ChatThreadInfo &other) const { return id == other.id; }
};

inline size_t qHash(const ChatThreadInfo &thread, size_t seed = 0)
{
    return qHash(thread.id, seed);
}

// One line of the open conversation: a stored message, the draft, a scheduled message or the
// temporary line of a due reminder task. Equal when id and the task flag are.
struct LinkedInMessage
{
    QUuid id;
    QString sender;
    QString content;
    bool isIncoming = false;
    QString timestamp;
    std::optional<QString> chatId;
    MessageStatus status = MessageStatus::None;
    bool isReminderTask = false;
    std::function<void()> onDoTask;

    bool operator==(const LinkedInMessage &other) const
    {
        return id == other.id && isReminderTask == other.isReminderTask;
    }
};
