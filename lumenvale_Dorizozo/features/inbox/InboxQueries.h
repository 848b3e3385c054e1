// The inbox's reads of its backend tables, shared by the view model's loads: every read is
// scoped to the user, membership filters carry at most 100 ids, and reads that can pass the
// servers' 1,000-row answers page through them.
#pragma once

#include "features/inbox/InboxRows.h"
#include "models/Decoded.h"
#include "platform/backend/BackendAccount.h"
#include "platform/backend/BackendError.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class BackendClient;
class BackendQuery;

class InboxQueries
{
public:
    InboxQueries(BackendClient *client, QUuid userId);
    // For work that goes on for the account it began for: every query goes with that account's
    // session, whoever signs in meanwhile.
    InboxQueries(BackendAccount account, QUuid userId);

    const QString &userFilter() const { return m_lowerUserId; }
    BackendQuery table(const QString &name) const;

    // Every row of the query, page by page, decoded with T::fromJson.
    template<typename T>
    static QCoro::Task<BackendResult<QList<T>>> allRows(BackendQuery query);

    // One conversation's stored messages (by sequence_number), its draft (at most one row) and
    // its unsent scheduled messages.
    BackendQuery storedMessagesOf(const QString &chatId) const;
    BackendQuery draftOf(const QString &chatId) const;
    BackendQuery unsentMessagesOf(const QString &chatId) const;

    // Participants of these conversations, grouped by chat_id.
    QCoro::Task<BackendResult<QHash<QString, QList<ChatParticipant>>>> participantsOf(QStringList chatIds) const;
    // Which of these conversations have a draft, and which an unsent scheduled message.
    QCoro::Task<BackendResult<QSet<QString>>> chatsWithDrafts(QStringList chatIds) const;
    QCoro::Task<BackendResult<QSet<QString>>> chatsWithUnsentMessages(QStringList chatIds) const;
    // The conversation's newest stored message time; none when it has no message.
    QCoro::Task<BackendResult<std::optional<QString>>> newestMessageTime(QString chatId) const;

    static QList<QStringList> chunks(const QStringList &ids);
    // A backend time with or without fractional seconds, "Z" or an offset; none when unreadable.
    static std::optional<QDateTime> backendTime(const std::optional<QString> &text);

private:
    QCoro::Task<BackendResult<QSet<QString>>> chatIdsIn(QString table, QStringList chatIds, bool unsentOnly) const;

    BackendClient *m_client = nullptr;
    BackendAccount m_account;
    QString m_lowerUserId;
};
