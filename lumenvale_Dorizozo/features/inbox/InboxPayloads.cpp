/*
 * Turns the inbox's write payloads into JSON objects whose keys are the backend's column names.
 * Each toJson only reads its own struct, and the two reminder payloads share one helper so that
 * setting and clearing touch the same four columns.
 */
#include "features/inbox/InboxPayloads.h"

#include "models/DateText.h"
#include "models/UuidText.h"

namespace {

template<typename T>
QJsonValue nullableInboxValue(const std::optional<T> &value)
{
    // Both branches are spelled out as QJsonValue, so an absent value becomes an explicit null,
    // not a missing key.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject reminderColumns(const QJsonValue &dueDate, bool repeat, const std::optional<int> &interval,
                            const std::optional<QString> &task)
{
    return {{QStringLiteral("reminder_due_date"), dueDate},
            {QStringLiteral("reminder_repeat"), repeat},
            {QStringLiteral("reminder_interval_days"), nullableInboxValue(interval)},
            {QStringLiteral("reminder_task_text"), nullableInboxValue(task)}};
}

} // namespace

QJsonObject DraftUpdatePayload::toJson() const
{
    // Both ids are already text here and go out unchanged, so their letter case is up to the
    // caller.
    return {{QStringLiteral("chat_id"), chatId},
            {QStringLiteral("user_id"), userId},
            {QStringLiteral("draft_text"), draftText},
            {QStringLiteral("created_by"), createdBy}};
}

QJsonObject ScheduledMessagePayload::toJson() const
{
    return {{QStringLiteral("id"), UuidText::upper(id)},
            {QStringLiteral("chat_id"), chatId},
            {QStringLiteral("draft_text"), draftText},
            {QStringLiteral("scheduled_send_time"), DateText::formatWholeSeconds(scheduledSendTime)},
            {QStringLiteral("is_sent"), isSent},
            {QStringLiteral("user_id"), UuidText::upper(userId)},
            {QStringLiteral("created_by"), createdBy}};
}

QJsonObject ReminderUpdatePayload::toJson() const
{
    // The due date is a plain string in this payload, so it is never written as null.
    return reminderColumns(reminderDueDate, reminderRepeat, reminderIntervalDays, reminderTaskText);
}

QJsonObject ReminderClearPayload::toJson() const
{
    // A default-constructed payload yields null, false, null, null, which is the cleared state.
    return reminderColumns(nullableInboxValue(reminderDueDate), reminderRepeat, reminderIntervalDays, reminderTaskText);
}

QJsonObject TaskClearPayload::toJson() const
{
    return {{QStringLiteral("reminder_task_text"), nullableInboxValue(reminderTaskText)}};
}

QJsonObject ProfileUpdatePayload::toJson() const
{
    return {{QStringLiteral("linkedin_profile_url"), linkedinProfileUrl}};
}
