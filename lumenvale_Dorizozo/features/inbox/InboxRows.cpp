/*
 * Decodes backend rows into the inbox's row structs and writes stored messages and drafts back to
 * JSON. Each fromJson puts one JsonRowReader over the row, reads it column by column and hands the
 * filled struct to finish, so the reads need no checks between them and the result is settled at
 * the end. The column names are the contract with the backend: where a struct also has a toJson,
 * both directions must use the same keys.
 */
#include "features/inbox/InboxRows.h"

#include "models/JsonRowReader.h"
#include "models/OptionalColumn.h"
#include "models/UuidText.h"

namespace {

// Nothing comes back both for an absent column and for text that is no UUID. Only the failure
// recorded on the reader tells the two apart.
std::optional<QUuid> optionalInboxUuid(JsonRowReader &reader, const QString &key)
{
    const std::optional<QString> text = reader.optionalText(key);
    if (!text)
        return std::nullopt;
    const std::optional<QUuid> uuid = UuidText::parse(*text);
    // Without this call a malformed id would pass for a missing one and the row would look sound.
    if (!uuid)
        reader.fail(DecodeError::Kind::DataCorrupted, key, QStringLiteral("not a UUID"));
    return uuid;
}

} // namespace

// Every column is optional here, so a decoded message may lack even its id or conversation;
// callers must test a field before using it.
Decoded<StoredMessage> StoredMessage::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    StoredMessage message;
    message.id = reader.optionalWholeNumber(QStringLiteral("id"));
    message.chatId = reader.optionalText(QStringLiteral("chat_id"));
    message.sequenceNumber = reader.optionalWholeNumber(QStringLiteral("sequence_number"));
    message.senderProfileId = reader.optionalText(QStringLiteral("sender_profile_id"));
    message.senderSide = reader.optionalText(QStringLiteral("sender_side"));
    message.timestampDisplay = reader.optionalText(QStringLiteral("timestamp_display"));
    message.text = reader.optionalText(QStringLiteral("text"));
    message.userId = optionalInboxUuid(reader, QStringLiteral("user_id"));
    message.createdAt = reader.optionalText(QStringLiteral("created_at"));
    return reader.finish(message);
}

QJsonObject StoredMessage::toJson() const
{
    QJsonObject row;
    insertIfPresent(row, QStringLiteral("id"), id);
    insertIfPresent(row, QStringLiteral("chat_id"), chatId);
    insertIfPresent(row, QStringLiteral("sequence_number"), sequenceNumber);
    insertIfPresent(row, QStringLiteral("sender_profile_id"), senderProfileId);
    insertIfPresent(row, QStringLiteral("sender_side"), senderSide);
    insertIfPresent(row, QStringLiteral("timestamp_display"), timestampDisplay);
    insertIfPresent(row, QStringLiteral("text"), text);
    // Written by hand because a UUID has to become upper-case text first, while the other columns
    // go in as they are held.
    if (userId)
        row.insert(QStringLiteral("user_id"), UuidText::upper(*userId));
    insertIfPresent(row, QStringLiteral("created_at"), createdAt);
    return row;
}

// The two ids are plain QUuid fields that cannot say "absent", so both are required columns.
Decoded<MessageDraft> MessageDraft::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    MessageDraft draft;
    draft.id = reader.requiredUuid(QStringLiteral("id"));
    draft.chatId = reader.optionalText(QStringLiteral("chat_id"));
    draft.draftText = reader.optionalText(QStringLiteral("draft_text"));
    draft.createdBy = reader.optionalText(QStringLiteral("created_by"));
    draft.userId = reader.requiredUuid(QStringLiteral("user_id"));
    draft.createdAt = reader.optionalText(QStringLiteral("created_at"));
    return reader.finish(draft);
}

// Starts from the two ids and adds to them: a draft that also has only a conversation gives three
// keys, id, user_id and chat_id.
QJsonObject MessageDraft::toJson() const
{
    QJsonObject row{{QStringLiteral("id"), UuidText::upper(id)}, {QStringLiteral("user_id"), UuidText::upper(userId)}};
    insertIfPresent(row, QStringLiteral("chat_id"), chatId);
    insertIfPresent(row, QStringLiteral("draft_text"), draftText);
    insertIfPresent(row, QStringLiteral("created_by"), createdBy);
    insertIfPresent(row, QStringLiteral("created_at"), createdAt);
    return row;
}

Decoded<FetchedScheduledMessage> FetchedScheduledMessage::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    FetchedScheduledMessage message;
    message.id = reader.requiredUuid(QStringLiteral("id"));
    message.chatId = reader.optionalText(QStringLiteral("chat_id"));
    message.draftText = reader.optionalText(QStringLiteral("draft_text"));
    message.scheduledSendTime = reader.optionalText(QStringLiteral("scheduled_send_time"));
    // Required, because the field starts as false: read as optional, a missing column would pass
    // for an unsent message.
    message.isSent = reader.requiredFlag(QStringLiteral("is_sent"));
    message.userId = reader.requiredUuid(QStringLiteral("user_id"));
    message.createdAt = reader.optionalText(QStringLiteral("created_at"));
    message.createdBy = reader.optionalText(QStringLiteral("created_by"));
    return reader.finish(message);
}

// Both ids go through optionalInboxUuid: a participant without them still decodes, one with
// malformed id text does not.
Decoded<ChatParticipant> ChatParticipant::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ChatParticipant participant;
    participant.id = optionalInboxUuid(reader, QStringLiteral("id"));
    participant.chatId = reader.optionalText(QStringLiteral("chat_id"));
    participant.profileId = reader.optionalText(QStringLiteral("profile_id"));
    participant.userId = optionalInboxUuid(reader, QStringLiteral("user_id"));
    participant.profileName = reader.optionalText(QStringLiteral("profile_name"));
    participant.profileLink = reader.optionalText(QStringLiteral("profile_link"));
    participant.imageUrl = reader.optionalText(QStringLiteral("image_url"));
    return reader.finish(participant);
}

// The keys read here match the columns constant that the select uses, so a new field needs both
// changed. An absent reminder_repeat stays distinct from false, and the interval is held in 64
// bits although ChatThreadInfo keeps an int.
Decoded<FetchedChatThread> FetchedChatThread::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    FetchedChatThread thread;
    thread.id = reader.requiredText(QStringLiteral("id"));
    thread.createdAt = reader.requiredText(QStringLiteral("created_at"));
    thread.reminderDueDate = reader.optionalText(QStringLiteral("reminder_due_date"));
    thread.reminderRepeat = reader.optionalFlag(QStringLiteral("reminder_repeat"));
    thread.reminderIntervalDays = reader.optionalWholeNumber(QStringLiteral("reminder_interval_days"));
    thread.reminderTaskText = reader.optionalText(QStringLiteral("reminder_task_text"));
    thread.lastMessageSentAt = reader.optionalText(QStringLiteral("last_message_sent_at"));
    return reader.finish(thread);
}

// The conversation and creation time are required, while a row without an id still decodes.
Decoded<NewMessage> NewMessage::fromJson(const QJsonObject &row)
{
    JsonRowReader reader(row);
    NewMessage message;
    message.id = reader.optionalWholeNumber(QStringLiteral("id"));
    message.chatId = reader.requiredText(QStringLiteral("chat_id"));
    message.createdAt = reader.requiredText(QStringLiteral("created_at"));
    return reader.finish(message);
}
