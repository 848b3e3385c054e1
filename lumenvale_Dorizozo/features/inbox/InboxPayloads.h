// The rows the LinkedIn inbox writes: a saved draft, a message scheduled for sending, a reminder
// set or cleared, a cleared task note and the founder's profile link. Every key is always
// written; an absent optional value goes out as JSON null so that the write clears the column.
// UUIDs are upper-case text, the send time UTC with whole seconds.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// The upsert row of message_drafts (conflict "chat_id, user_id").
struct DraftUpdatePayload
{
    QString chatId;
    QString userId;
    QString draftText;
    QString createdBy;

    QJsonObject toJson() const;
};

// A row inserted into scheduled_messages.
struct ScheduledMessagePayload
{
    QUuid id;
    QString chatId;
    QString draftText;
    QDateTime scheduledSendTime;
    bool isSent = false;
    QUuid userId;
    QString createdBy;

    QJsonObject toJson() const;
};

// The update of chat_threads that sets a reminder; the due date as UTC text with milliseconds.
struct ReminderUpdatePayload
{
    QString reminderDueDate;
    bool reminderRepeat = false;
    std::optional<int> reminderIntervalDays;
    std::optional<QString> reminderTaskText;

    QJsonObject toJson() const;
};

// The update of chat_threads that clears a reminder: everything null, repeat false.
struct ReminderClearPayload
{
    std::optional<QString> reminderDueDate;
    bool reminderRepeat = false;
    std::optional<int> reminderIntervalDays;
    std::optional<QString> reminderTaskText;

    QJsonObject toJson() const;
};

// The update of chat_threads that clears the task note once it was scheduled as a message.
struct TaskClearPayload
{
    std::optional<QString> reminderTaskText;

    QJsonObject toJson() const;
};

// The update of the founder's onboarding_profiles row with the LinkedIn profile link.
struct ProfileUpdatePayload
{
    QString linkedinProfileUrl;

    QJsonObject toJson() const;
};
