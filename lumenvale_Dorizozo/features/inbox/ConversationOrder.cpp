/*
 * Ranks conversations by comparisons tried one after another: the first that is not 0 decides, and
 * a tie passes on to the next. The two orders share the reminder and name steps and differ only in
 * how they weigh activity. Both sorts are stable, so conversations that tie on everything keep the
 * order they had.
 */
#include "features/inbox/ConversationOrder.h"

#include "platform/Clock.h"

#include <algorithm>

namespace {

// -1: a first, 1: b first, 0: undecided.
int compareReminders(const ChatThreadInfo &a, const ChatThreadInfo &b, const QDate &today)
{
    const bool aDue = ConversationOrder::isDue(a, today);
    const bool bDue = ConversationOrder::isDue(b, today);
    if (aDue != bDue)
        return aDue ? -1 : 1;
    // Within the same group the exact time counts, not just the day: of two reminders due today,
    // the one at 9:00 comes before the one at 14:00.
    if (a.reminderDueDate && b.reminderDueDate) {
        if (*a.reminderDueDate != *b.reminderDueDate)
            return *a.reminderDueDate < *b.reminderDueDate ? -1 : 1;
        return 0;
    }
    if (a.reminderDueDate.has_value() != b.reminderDueDate.has_value())
        return a.reminderDueDate ? -1 : 1;
    return 0;
}

// Present before absent, later first.
int compareNewestFirst(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (a && b)
        return *a == *b ? 0 : (*a > *b ? -1 : 1);
    if (a.has_value() != b.has_value())
        return a ? -1 : 1;
    return 0;
}

// Names that differ only in case, such as "Anna" and "anna", come out as a tie.
bool namesInOrder(const ChatThreadInfo &a, const ChatThreadInfo &b)
{
    return a.partnerName.toLower() < b.partnerName.toLower();
}

} // namespace

// Compares whole local days, so a reminder for this evening is due from the morning on. One at
// 23:30 UTC on 9 May falls on 10 May where local time is UTC+2.
bool ConversationOrder::isDue(const ChatThreadInfo &thread, const QDate &today)
{
    return thread.reminderDueDate && thread.reminderDueDate->toLocalTime().date() <= today;
}

QDate ConversationOrder::today()
{
    return Clock::now().toLocalTime().date();
}

bool ConversationOrder::before(const ChatThreadInfo &a, const ChatThreadInfo &b, const QDate &today)
{
    if (const int reminders = compareReminders(a, b, today))
        return reminders < 0;
    const std::optional<QDateTime> aActivity = a.lastMessageSentAt ? a.lastMessageSentAt : a.lastMessageTimestamp;
    const std::optional<QDateTime> bActivity = b.lastMessageSentAt ? b.lastMessageSentAt : b.lastMessageTimestamp;
    if (const int activity = compareNewestFirst(aActivity, bActivity))
        return activity < 0;
    return namesInOrder(a, b);
}

// Differs from before() when only one side has a sent time. If a was sent at 10:00 with its newest
// message at 12:00, and b has no sent time and a newest message at 11:00, before() compares 10:00
// with 11:00 and puts b first; here a goes first for having a sent time.
bool ConversationOrder::beforeAfterPoll(const ChatThreadInfo &a, const ChatThreadInfo &b, const QDate &today)
{
    if (const int reminders = compareReminders(a, b, today))
        return reminders < 0;
    if (const int sent = compareNewestFirst(a.lastMessageSentAt, b.lastMessageSentAt))
        return sent < 0;
    if (const int newest = compareNewestFirst(a.lastMessageTimestamp, b.lastMessageTimestamp))
        return newest < 0;
    return namesInOrder(a, b);
}

void ConversationOrder::sort(QList<ChatThreadInfo> &threads, const QDate &today)
{
    std::stable_sort(threads.begin(), threads.end(),
                     [&today](const ChatThreadInfo &a, const ChatThreadInfo &b) { return before(a, b, today); });
}

void ConversationOrder::sortAfterPoll(QList<ChatThreadInfo> &threads, const QDate &today)
{
    std::stable_sort(threads.begin(), threads.end(),
                     [&today](const ChatThreadInfo &a, const ChatThreadInfo &b) { return beforeAfterPoll(a, b, today); });
}
