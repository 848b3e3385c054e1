// Where a select read by key (PageOrder) stands: the key of the last row read, and whether the
// rows without a value in the order column are being read. Builds each page's request from it:
// ties go by id the order's way, and an exact count is asked with the first page of the rows
// with a value and again with the first of those without.
#pragma once

#include "platform/backend/BackendQuery.h"
#include "platform/backend/PageOrder.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

class PageCursor
{
public:
    // request: the select (its filters and columns; its limit caps the whole read). The order and
    // the key columns are the cursor's: any order of the request is replaced.
    PageCursor(TableRequest request, PageOrder order, qint64 pageSize);

    // The request of the next page, or none when every row has been read.
    std::optional<TableRequest> nextPage() const;
    // Moves past a page of `rows` rows that asked for `asked`, whose last row is `lastRow`; false
    // when that row lacks a key column (the read cannot go on without it).
    bool advance(qsizetype rows, qint64 asked, const QJsonObject &lastRow);
    qint64 rowsRead() const { return m_rowsRead; }

private:
    // The column holds values to order by (not the unique column itself, which holds no nulls).
    bool readsNullsApart() const { return m_order.column != PageOrder::uniqueColumn; }
    QList<BackendFilter> keyFilters() const;
    // The rows past the last key read.
    QList<BackendFilter> afterLastKey() const;

    TableRequest m_request;
    PageOrder m_order;
    qint64 m_pageSize;
    qint64 m_rowsRead = 0;
    bool m_inNulls = false;
    bool m_done = false;
    std::optional<QJsonValue> m_lastValue;
    std::optional<QString> m_lastId;
};
