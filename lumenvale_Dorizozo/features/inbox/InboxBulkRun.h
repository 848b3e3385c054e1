// One bulk approve or unschedule of the inbox's selected conversations, from its first read
// until its rows have moved: it keeps the run's record in the session's run centre and moves the
// rows whether or not the screen that started it is still shown. That screen shows the end; when
// it has gone, the end waits for the next inbox screen.
#pragma once

#include "features/inbox/InboxQueries.h"
#include "services/runs/RunCenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What a bulk action moved, or why it failed.
struct InboxBulkResult
{
    std::optional<BackendError> error;
    // The conversations whose rows moved; for an approval with the id of each new scheduled row.
    QHash<QString, QUuid> movedChats;
    int movedRows = 0;
};

class InboxBulkRun : public QObject
{
    Q_OBJECT
public:
    enum class Action { Approve, Unschedule };
    // Shows the end on the screen that started the run; false when no screen showed it.
    using Ended = std::function<bool(const InboxBulkResult &result)>;

    static void start(Action action, const InboxQueries &queries, const QStringList &chatIds, const QUuid &userId, Ended ended);

    // The words of the end: "3 messages scheduled successfully." or why it failed.
    static RunOutcome outcomeOf(Action action, const InboxBulkResult &result);
    static QString failurePrefix(Action action);

private:
    explicit InboxBulkRun(Action action);

    QCoro::Task<> run(InboxQueries queries, QStringList chatIds, QUuid userId, Ended ended);

    Action m_action;
    QPointer<RunCenter> m_runs;
};
