// The places of the inbox whose typing the session's home of unsaved work holds until it is sent
// or saved: each place's key (what it is about) and the words the quit and sign-out question name
// it by. A reply is held per conversation, the changes to a draft per draft (the composer and the
// card review edit the same draft), a reminder per conversation.
#pragma once

#include "services/session/UnsavedWork.h"

#include <QString>
#include <QUuid>

class InboxTypingPlaces
{
public:
    static QString replyKey(const QString &chatId);
    static UnsavedWork::Place reply(const QString &chatId, const QString &partnerName);
    static QString draftChangesKey(const QUuid &draftId);
    static UnsavedWork::Place draftChanges(const QUuid &draftId, const QString &partnerName);
    static QString reminderKey(const QString &chatId);
    static UnsavedWork::Place reminder(const QString &chatId, const QString &partnerName);
    static UnsavedWork::Place setUp();
    static UnsavedWork::Place profileLink();
};
