// The rows the LinkedIn inbox reads from its backend tables (messages, message_drafts,
// scheduled_messages, chat_threads, chat_participants). A missing key and a null read alike
// as absent; a required key that is missing, null or of another type fails the row.
// Timestamps stay text as the backend sent them.
#pragma once

#include "models/Decoded.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A row of messages.
struct StoredMessage
{
    std::optional<qint64> id;
    std::optional<QString> chatId;
    std::optional<qint64> sequenceNumber;
    std::optional<QString> senderProfileId;
    std::optional<QString> senderSide; // "left" marks the partner's message
    std::optional<QString> timestampDisplay;
    std::optional<QString> text;
    std::optional<QUuid> userId;
    std::optional<QString> createdAt;

    static Decoded<StoredMessage> fromJson(const QJsonObject &row);
    // The present values only.
    QJsonObject toJson() const;
};

// A row of message_drafts.
struct MessageDraft
{
    QUuid id;
    std::optional<QString> chatId;
    std::optional<QString> draftText;
    std::optional<QString> createdBy;
    QUuid userId;
    std::optional<QString> createdAt;

    static Decoded<MessageDraft> fromJson(const QJsonObject &row);
    // id and user_id always (upper-case text), the optional keys only when present.
    QJsonObject toJson() const;
};

// A row of scheduled_messages as read.
struct FetchedScheduledMessage
{
    QUuid id;
    std::optional<QString> chatId;
    std::optional<QString> draftText;
    std::optional<QString> scheduledSendTime;
    bool isSent = false;
    QUuid userId;
    std::optional<QString> createdAt;
    std::optional<QString> createdBy;

    static Decoded<FetchedScheduledMessage> fromJson(const QJsonObject &row);
};

// A row of chat_participants.
struct ChatParticipant
{
    std::optional<QUuid> id;
    std::optional<QString> chatId;
    std::optional<QString> profileId;
    std::optional<QUuid> userId;
    std::optional<QString> profileName;
    std::optional<QString> profileLink;
    std::optional<QString> imageUrl;

    static Decoded<ChatParticipant> fromJson(const QJsonObject &row);
};

// A row of chat_threads with the columns the conversation loads select.
struct FetchedChatThread
{
    static inline const QString columns = QStringLiteral(
        "id, created_at, reminder_due_date, reminder_repeat, reminder_interval_days, reminder_task_text, last_message_sent_at");

    QString id;
    QString createdAt;
    std::optional<QString> reminderDueDate;
    std::optional<bool> reminderRepeat;
    std::optional<qint64> reminderIntervalDays;
    std::optional<QString> reminderTaskText;
    std::optional<QString> lastMessageSentAt;

    static Decoded<FetchedChatThread> fromJson(const QJsonObject &row);
};

// A row of messages reduced to its id, conversation and creation time (the new-message poll).
struct NewMessage
{
    std::optional<qint64> id;
    QString chatId;
    QString createdAt;

    static Decoded<NewMessage> fromJson(const QJsonObject &row);
};
