// The order of the inbox's conversation list. Due reminders first (due: the reminder's day is
// today or earlier), earlier reminders before later ones, a reminder before none; then the
// newest activity first; then the partner name ignoring case. "today" is passed in, so that
// the order is the same for every comparison of one sort.
#pragma once

#include "features/inbox/InboxRecords.h"

#include <QDate>
#include <QList>

class ConversationOrder
{
public:
    // The order of a load: activity is last_message_sent_at, else the newest message's time.
    static bool before(const ChatThreadInfo &a, const ChatThreadInfo &b, const QDate &today);
    // The order after a poll: last_message_sent_at first, the newest message's time only
    // between conversations that tie on it.
    static bool beforeAfterPoll(const ChatThreadInfo &a, const ChatThreadInfo &b, const QDate &today);

    static void sort(QList<ChatThreadInfo> &threads, const QDate &today);
    static void sortAfterPoll(QList<ChatThreadInfo> &threads, const QDate &today);

    static bool isDue(const ChatThreadInfo &thread, const QDate &today);
    // The local calendar day of now, as the application's clock has it.
    static QDate today();
};
