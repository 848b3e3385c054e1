/*
 * Builds the keys and the wording for the inbox's unsaved typing. Replies, draft changes and
 * reminders each put an id behind their own prefix, so one conversation can hold a reply and a
 * reminder side by side, while the set-up and the profile link are single fixed places. Typing
 * must be released under the key it was held by, so callers take keys from here.
 */
#include "features/inbox/InboxTypingPlaces.h"

#include "models/UuidText.h"

QString InboxTypingPlaces::replyKey(const QString &chatId)
{
    return QStringLiteral("inbox/reply/") + chatId;
}

UnsavedWork::Place InboxTypingPlaces::reply(const QString &chatId, const QString &partnerName)
{
    return {replyKey(chatId), QStringLiteral("your reply to %1 in the LinkedIn inbox").arg(partnerName)};
}

// The id always goes through the same lower-case form, so every editor of one draft arrives at one
// key.
QString InboxTypingPlaces::draftChangesKey(const QUuid &draftId)
{
    return QStringLiteral("inbox/draft/") + UuidText::lower(draftId);
}

UnsavedWork::Place InboxTypingPlaces::draftChanges(const QUuid &draftId, const QString &partnerName)
{
    return {draftChangesKey(draftId), QStringLiteral("your changes to the draft reply to %1 in the LinkedIn inbox").arg(partnerName)};
}

QString InboxTypingPlaces::reminderKey(const QString &chatId)
{
    return QStringLiteral("inbox/reminder/") + chatId;
}

UnsavedWork::Place InboxTypingPlaces::reminder(const QString &chatId, const QString &partnerName)
{
    return {reminderKey(chatId), QStringLiteral("your reminder for %1 in the LinkedIn inbox").arg(partnerName)};
}

UnsavedWork::Place InboxTypingPlaces::setUp()
{
    return {QStringLiteral("inbox/set-up"), QStringLiteral("your answers in the LinkedIn inbox set-up")};
}

UnsavedWork::Place InboxTypingPlaces::profileLink()
{
    return {QStringLiteral("inbox/profile-link"), QStringLiteral("your LinkedIn profile link in the LinkedIn inbox")};
}
