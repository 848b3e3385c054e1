// A long list of rows inserted into one table in as few requests as the server takes. A request
// refused for its size (413, or the connection closed before any answer while a large body went)
// is sent again in smaller pieces, and the client keeps the limit so learnt for the session; a
// request refused for what a row holds is halved until that row stands alone, and the rest go.
#pragma once

#include "platform/backend/BackendError.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class BackendClient;

class BulkInsert
{
public:
    // A body this small no gateway refuses: a connection closed on it is the network's failure.
    static constexpr qsizetype smallestRefusedBody = 64 * 1024;

    // What one request did, for rows first to first + count - 1 of the list.
    struct Step
    {
        enum class Outcome {
            Stored,  // the rows are stored
            Refused, // the server refused this one row (count 1); error says why
            Stopped, // the server failed or could not be reached at the request from first on:
                     // count is every row not stored, none sent again; no step follows
        };

        Outcome outcome = Outcome::Stored;
        qsizetype first = 0;
        qsizetype count = 0;
        BackendError error;
    };

    // rows is shared, not copied.
    BulkInsert(BackendClient &client, QString table, QList<QJsonObject> rows);

    // Sends the rows' next request, and any smaller ones its refusal for size needs; nothing
    // once every row has its answer or the server stopped.
    QCoro::Task<std::optional<Step>> next();

private:
    struct RowRange
    {
        qsizetype first = 0;
        qsizetype count = 0;
    };

    // The server took the body but refused what one of its rows holds (a person there already,
    // a value it does not take).
    static bool refusesARow(const BackendError &error);
    static bool refusesTheSize(const BackendError &error, qsizetype bodyBytes);
    // Every row not yet answered, with the failed request's, counted as stopped; nothing is sent after.
    Step stop(qsizetype first, qsizetype count, BackendError error);

    QPointer<BackendClient> m_client;
    QString m_table;
    QList<QJsonObject> m_rows;
    // The rows still to send, the next range last.
    QList<RowRange> m_pending;
};
