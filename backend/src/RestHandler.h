// Answers /rest/v1/<table>: reads with select, filters, order, paging and counts; inserts,
// upserts, updates and deletes under the row-level rules, all in bound-parameter SQL.
#pragma once

#include "BackendContext.h"
#include "RestQuery.h"

class RestHandler
{
public:
    static constexpr qint64 MaxRows = 1000;
    static constexpr qint64 MaxBodyBytes = 5 * 1024 * 1024;

    explicit RestHandler(BackendContext &context);

    BackendResponse handle(const BackendRequest &request, const Caller &caller, const QString &tableName);

private:
    BackendResponse read(const BackendRequest &request, const Caller &caller, const TableInfo &table);
    // The writes: handle() has already refused a caller that may not write the table.
    BackendResponse insert(const BackendRequest &request, const Caller &caller, const TableInfo &table);
    BackendResponse update(const BackendRequest &request, const Caller &caller, const TableInfo &table);
    BackendResponse remove(const BackendRequest &request, const Caller &caller, const TableInfo &table);

    // The rows an update or delete may touch: the request's filters within what the caller may
    // see. Also checks the request's select, which shapes the answer.
    bool writableSelection(const BackendRequest &request, const Caller &caller, const TableInfo &table,
                           QString *selection, QVariantList *binds, ApiError *error);

    // The rows written, read back with the request's select as the answer.
    BackendResponse representation(const BackendRequest &request, const Caller &caller, const TableInfo &table,
                                   const QList<qint64> &rowIds, int status);
    BackendResponse finishWrite(const BackendRequest &request, const Caller &caller, const TableInfo &table,
                                const QList<qint64> &rowIds, int status, SqliteTransaction &transaction);

    BackendContext &m_context;
};
