// LinkedInInboxViewModel: setting and clearing a conversation's follow-up reminder. Each write
// carries all four reminder columns and is mirrored in the list once the backend took it.
#include "features/inbox/LinkedInInboxViewModel.h"

#include "features/inbox/InboxPayloads.h"
#include "features/inbox/InboxQueries.h"
#include "models/DateText.h"
#include "platform/Clock.h"
#include "platform/backend/BackendClient.h"
#include "services/failure/FailureWords.h"

// Answers true once the backend has taken the write; each refusal or failure before that answers
// false and leaves the list as it was. The chat id and the task text are taken by value, since the
// coroutine still needs them after it resumes and a caller's reference could be gone by then.
QCoro::Task<bool> LinkedInInboxViewModel::setReminder(QString chatId, int days, bool repeat, std::optional<QString> task)
{
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(QStringLiteral("User ID not available. Cannot set reminder."));
        setLastError(FailureWords::notSignedIn(QStringLiteral("set it again"), QStringLiteral("The reminder was not set.")));
        co_return false;
    }
    // A count below 1 would make the reminder due today or in the past. The caller learns of this
    // refusal from the false answer and the log; no last error is set for it.
    if (days < 1) {
        m_logger.error(QStringLiteral("Cannot set reminder for 0 or negative days."));
        co_return false;
    }
    // Calendar days in local time: the wall-clock time stays across daylight-saving changes.
    const QDateTime due = Clock::now().toLocalTime().addDays(days);
    // A count large enough to leave QDateTime's range gives an invalid date, which must not be
    // formatted into the payload.
    if (!due.isValid()) {
        setLastError(FailureWords::say({.failed = QStringLiteral("The reminder was not set"), .retry = QStringLiteral("set it again")},
                                       Failure::because(Failure::Cause::Internal, QStringLiteral("Failed to calculate reminder due date."))));
        co_return false;
    }
    // The interval follows the repeat flag: with 3 days, a repeating reminder carries the interval
    // 3 and a one-off carries none.
    const std::optional<int> interval = repeat ? std::optional<int>(days) : std::nullopt;
    const ReminderUpdatePayload payload{DateText::format(due), repeat, interval, task};
    m_logger.info(QStringLiteral("Setting reminder for chat %1: Due=%2, Repeat=%3, Interval=%4, Task=%5")
                      .arg(chatId, payload.reminderDueDate)
                      .arg(repeat)
                      .arg(interval ? QString::number(*interval) : QStringLiteral("nil"), task.value_or(QStringLiteral("nil"))));
    // The view model may be destroyed while the request is under way, so no member may be touched
    // after the wait until this pointer has been checked.
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), *userId);
    BackendQuery update = queries.table(QStringLiteral("chat_threads"));
    update.update(payload.toJson()).eq(QStringLiteral("id"), chatId).eq(QStringLiteral("user_id"), queries.userFilter()).returningNothing();
    const BackendResult<QueryResponse> answer = co_await update.execute();
    // Once the view model is gone the answer is false even if the backend took the write.
    if (!self)
        co_return false;
    if (!answer) {
        m_logger.error(QStringLiteral("Failed to set reminder for chat %1: %2").arg(chatId, answer.error().description()));
        setLastError(FailureWords::say({.failed = QStringLiteral("The reminder was not set"), .retry = QStringLiteral("set it again")},
                                       Failure::fromBackend(answer.error())));
        co_return false;
    }
    // The list may no longer hold the chat, for instance after a reload during the wait. That
    // skips the mirroring and its log line, but the write stands and the answer is still true.
    if (changeThread(chatId, [&](ChatThreadInfo &thread) {
            thread.reminderDueDate = due;
            thread.reminderRepeat = repeat;
            thread.reminderIntervalDays = interval;
            thread.reminderTaskText = task;
        })) {
        m_logger.info(QStringLiteral("Local reminder state updated for chat %1.").arg(chatId));
    }
    co_return true;
}

// Follows the same path as setReminder without a date to work out: sign-in check, one update, then
// the list. The list changes after the backend's answer, so a failed request leaves the reminder
// showing.
QCoro::Task<bool> LinkedInInboxViewModel::clearReminder(QString chatId)
{
    const std::optional<QUuid> userId = m_account->userId();
    if (!userId) {
        m_logger.error(QStringLiteral("User ID not available. Cannot clear reminder."));
        setLastError(FailureWords::notSignedIn(QStringLiteral("remove it again"), QStringLiteral("The reminder was not removed.")));
        co_return false;
    }
    m_logger.info(QStringLiteral("Clearing reminder for chat %1").arg(chatId));
    QPointer<LinkedInInboxViewModel> self(this);
    const InboxQueries queries(client(), *userId);
    BackendQuery update = queries.table(QStringLiteral("chat_threads"));
    // Both filters must match, the chat and the signed-in user, so the update cannot touch a row
    // stored under another user.
    update.update(ReminderClearPayload{}.toJson()).eq(QStringLiteral("id"), chatId).eq(QStringLiteral("user_id"), queries.userFilter()).returningNothing();
    const BackendResult<QueryResponse> answer = co_await update.execute();
    if (!self)
        co_return false;
    if (!answer) {
        m_logger.error(QStringLiteral("Failed to clear reminder for chat %1: %2").arg(chatId, answer.error().description()));
        setLastError(FailureWords::say({.failed = QStringLiteral("The reminder was not removed"), .retry = QStringLiteral("remove it again")},
                                       Failure::fromBackend(answer.error())));
        co_return false;
    }
    // The repeat flag is a plain bool and goes back to false; the other three fields are optional
    // and become empty.
    if (changeThread(chatId, [](ChatThreadInfo &thread) {
            thread.reminderDueDate.reset();
            thread.reminderRepeat = false;
            thread.reminderIntervalDays.reset();
            thread.reminderTaskText.reset();
        })) {
        m_logger.info(QStringLiteral("Local reminder state cleared for chat %1.").arg(chatId));
    }
    co_return true;
}
