/*
 * Collects a table request through chained setters and sends it whole or in pages. The setters
 * just change this object; sending starts with execute() or one of the reads that fetch all rows.
 * selectAll() moves forward by offset, while selectAllByKey() and readAllByKeyOnWorker() let a
 * PageCursor choose each next page and do the parsing on the bulk work pool. Every page goes out
 * through execute() on a fresh query, and the first failure ends the read with its error.
 */
#include "platform/backend/BackendQuery.h"

#include "platform/BulkWorkPool.h"
#include "platform/WorkerResult.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/EncodedRows.h"
#include "platform/backend/PageCursor.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <QtConcurrent/QtConcurrentRun>

QJsonArray QueryResponse::rows() const
{
    if (data.isArray())
        return data.toArray();
    // A lone object counts as one row, so callers can loop over either shape.
    if (data.isObject())
        return QJsonArray{data.toObject()};
    return {};
}

QJsonObject QueryResponse::object() const
{
    if (data.isObject())
        return data.toObject();
    const QJsonArray array = data.toArray();
    // Several rows give an empty object, just as no row does, instead of an arbitrary first one.
    return array.size() == 1 ? array.first().toObject() : QJsonObject();
}

BackendQuery::BackendQuery(QPointer<BackendClient> client, QString table)
    : m_client(std::move(client))
{
    m_request.table = std::move(table);
}

BackendQuery::BackendQuery(QPointer<BackendClient> client, TableRequest request)
    : m_client(std::move(client))
    , m_request(std::move(request))
{
}

BackendQuery &BackendQuery::select(const QString &columns)
{
    m_request.columns = columns;
    // Looks at the verb set so far: after insert() or update(), select() asks for the written rows
    // back, but called before them it leaves returnRows alone.
    if (m_request.verb != TableRequest::Verb::Select)
        m_request.returnRows = true;
    return *this;
}

BackendQuery &BackendQuery::insert(const QJsonObject &row)
{
    m_request.verb = TableRequest::Verb::Insert;
    m_request.body = row;
    return *this;
}

BackendQuery &BackendQuery::insert(const QJsonArray &rows)
{
    m_request.verb = TableRequest::Verb::Insert;
    m_request.body = rows;
    return *this;
}

BackendQuery &BackendQuery::insert(const EncodedRows &rows)
{
    m_request.verb = TableRequest::Verb::Insert;
    // Rows that are already encoded travel in their own field, and body is left untouched.
    m_request.encodedRows = rows.json;
    return *this;
}

BackendQuery &BackendQuery::upsert(const QJsonObject &row, const QString &onConflict, bool ignoreDuplicates)
{
    return upsert(QJsonArray{row}, onConflict, ignoreDuplicates);
}

BackendQuery &BackendQuery::upsert(const QJsonArray &rows, const QString &onConflict, bool ignoreDuplicates)
{
    m_request.verb = TableRequest::Verb::Upsert;
    m_request.body = rows;
    m_request.onConflict = onConflict;
    m_request.ignoreDuplicates = ignoreDuplicates;
    return *this;
}

BackendQuery &BackendQuery::update(const QJsonObject &values)
{
    m_request.verb = TableRequest::Verb::Update;
    m_request.body = values;
    return *this;
}

BackendQuery &BackendQuery::deleteRows()
{
    m_request.verb = TableRequest::Verb::Delete;
    return *this;
}

BackendQuery &BackendQuery::withPermit(const ProfileTablesPermit &)
{
    // The permit itself is not kept; having one to pass is what sets the flag. The flag lies
    // outside m_request, so it goes along when execute() is called on this object, but not into
    // the paged reads, which build new queries from the request alone.
    m_permitted = true;
    return *this;
}

BackendQuery &BackendQuery::filter(const BackendFilter &filter)
{
    // Filters add up over repeated calls, whereas limit() or offset() replaces the earlier value.
    m_request.filters.append(filter);
    return *this;
}

BackendQuery &BackendQuery::eq(const QString &column, const FilterValue &value)
{
    return filter(BackendFilter::eq(column, value));
}

BackendQuery &BackendQuery::neq(const QString &column, const FilterValue &value)
{
    return filter(BackendFilter::neq(column, value));
}

BackendQuery &BackendQuery::gt(const QString &column, const FilterValue &value)
{
    return filter(BackendFilter::gt(column, value));
}

BackendQuery &BackendQuery::gte(const QString &column, const FilterValue &value)
{
    return filter(BackendFilter::gte(column, value));
}

BackendQuery &BackendQuery::lt(const QString &column, const FilterValue &value)
{
    return filter(BackendFilter::lt(column, value));
}

BackendQuery &BackendQuery::lte(const QString &column, const FilterValue &value)
{
    return filter(BackendFilter::lte(column, value));
}

BackendQuery &BackendQuery::like(const QString &column, const QString &pattern)
{
    return filter(BackendFilter::like(column, pattern));
}

BackendQuery &BackendQuery::ilike(const QString &column, const QString &pattern)
{
    return filter(BackendFilter::ilike(column, pattern));
}

BackendQuery &BackendQuery::inValues(const QString &column, const QList<FilterValue> &values)
{
    return filter(BackendFilter::inValues(column, values));
}

BackendQuery &BackendQuery::in(const QString &column, const QStringList &values)
{
    return filter(BackendFilter::in(column, values));
}

BackendQuery &BackendQuery::is(const QString &column, BackendFilter::IsValue value)
{
    return filter(BackendFilter::is(column, value));
}

BackendQuery &BackendQuery::isNot(const QString &column, BackendFilter::IsValue value)
{
    // With IsValue::Null this renders as "not.is.null".
    return filter(BackendFilter::is(column, value).negated());
}

BackendQuery &BackendQuery::anyOf(const QList<BackendFilter> &members)
{
    return filter(BackendFilter::anyOf(members));
}

BackendQuery &BackendQuery::allOf(const QList<BackendFilter> &members)
{
    return filter(BackendFilter::allOf(members));
}

BackendQuery &BackendQuery::order(const QString &column, bool ascending, TableRequest::Nulls nulls)
{
    m_request.orderings.append({column, ascending, nulls});
    return *this;
}

BackendQuery &BackendQuery::limit(qint64 count)
{
    m_request.limit = count;
    return *this;
}

BackendQuery &BackendQuery::offset(qint64 count)
{
    m_request.offset = count;
    return *this;
}

BackendQuery &BackendQuery::range(qint64 from, qint64 to)
{
    m_request.offset = from;
    // Both ends are included: 20 to 29 gives offset 20 and limit 10. A range that ends before it
    // starts, such as 5 to 3, is held at limit 0.
    m_request.limit = qMax<qint64>(0, to - from + 1);
    return *this;
}

BackendQuery &BackendQuery::exactCount()
{
    m_request.exactCount = true;
    return *this;
}

BackendQuery &BackendQuery::single()
{
    m_request.cardinality = TableRequest::Cardinality::Single;
    return *this;
}

BackendQuery &BackendQuery::maybeSingle()
{
    m_request.cardinality = TableRequest::Cardinality::MaybeSingle;
    return *this;
}

BackendQuery &BackendQuery::returning(const QString &columns)
{
    // Asks for rows back whatever the verb is, so unlike select() it does not depend on the order
    // of calls.
    m_request.returnRows = true;
    m_request.columns = columns;
    return *this;
}

BackendQuery &BackendQuery::returningNothing()
{
    m_request.returnRows = false;
    return *this;
}

namespace {

// A coroutine so that execute() can answer for a destroyed client with the same task type as for a
// real request.
QCoro::Task<BackendResult<QueryResponse>> clientGone()
{
    co_return BackendError::network(QStringLiteral("Dorizozo closed its connection to the server, as it does when you sign out."));
}

// The parameters are taken by value because the coroutine may still be running after the query
// that started it is gone.
QCoro::Task<BackendResult<QJsonArray>> fetchPages(QPointer<BackendClient> client, TableRequest request, qint64 pageSize)
{
    QJsonArray all;
    const qint64 start = request.offset.value_or(0);
    const std::optional<qint64> wanted = request.limit;
    for (qint64 fetched = 0;;) {
        qint64 page = pageSize;
        // Never asks for more than the caller's limit: 250 rows in pages of 100 are fetched as
        // 100, 100 and 50. The next remainder is 0, which ends the loop; a limit of 0 sends no
        // request at all.
        if (wanted)
            page = qMin(page, *wanted - fetched);
        if (page <= 0)
            break;
        TableRequest pageRequest = request;
        pageRequest.offset = start + fetched;
        pageRequest.limit = page;
        auto result = co_await BackendQuery(client, pageRequest).execute();
        if (!result.ok())
            co_return result.error();
        const QJsonArray rows = result.value().rows();
        for (const QJsonValue &row : rows)
            all.append(row);
        fetched += rows.size();
        // A page shorter than asked for is taken as the last, so pageSize must not exceed what the
        // server will return at once. When the rows fill the last page exactly and no limit is
        // set, one more, empty page ends the loop.
        if (rows.size() < page)
            break;
    }
    co_return all;
}

QCoro::Task<BackendResult<QueryResponse>> executePage(QPointer<BackendClient> client, std::optional<TableRequest> request)
{
    // Without a request the task finishes at once with an empty response, so the caller holds an
    // awaitable answer even after the last page.
    if (!request)
        co_return QueryResponse{};
    co_return co_await BackendQuery(client, *request).execute();
}

// Runs on a worker thread, so it works from its argument alone and reports a bad body as a
// returned error. An empty array is a valid page.
BackendResult<QJsonArray> parsedPage(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return BackendError::decoding(parseError.errorString());
    if (!document.isArray())
        return BackendError::decoding(QStringLiteral("expected an array of rows"));
    return document.array();
}

BackendError keyMissing(const PageOrder &order)
{
    return BackendError::decoding(QStringLiteral("a row read by key lacks its \"%1\" or \"%2\"").arg(order.column, PageOrder::uniqueColumn));
}

} // namespace

// At each turn of the loop, page is the request whose reply answer holds, and the two are replaced
// together. Pages are read one after another, so calls of readPage do not overlap. The coroutine
// uses m_client after it has been suspended, so this query must stay alive until the task ends.
QCoro::Task<BackendResult<void>> BackendQuery::readAllByKeyOnWorker(PageOrder order, PageReader readPage, PageDone pageDone,
                                                                    qint64 pageSize) const
{
    TableRequest request = m_request;
    // The answer is left as raw bytes, since parsedPage() parses the body on the worker.
    request.parseAnswer = false;
    PageCursor cursor(std::move(request), order, pageSize);
    std::optional<TableRequest> page = cursor.nextPage();
    QCoro::Task<BackendResult<QueryResponse>> answer = executePage(m_client, page);
    std::optional<qint64> total;
    while (page) {
        BackendResult<QueryResponse> received = co_await answer;
        if (!received.ok())
            co_return received.error();
        // Counts are summed over the pages that report one; total stays empty if none does.
        if (received->count)
            total = total.value_or(0) + *received->count;
        BackendResult<QJsonArray> rows = co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &parsedPage, std::move(received).value().body));
        if (!rows.ok())
            co_return rows.error();
        // The cursor must take in this page before nextPage() is called, and before rows is moved
        // to the worker below. It gets the number of rows received, the number asked for and the
        // last row; an empty page has no last row and passes an empty object.
        if (!cursor.advance(rows->size(), *page->limit, rows->isEmpty() ? QJsonObject() : rows->last().toObject()))
            co_return keyMissing(order);
        // The next page is asked for while this one is read.
        page = cursor.nextPage();
        answer = executePage(m_client, page);
        BackendResult<void> read = co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), readPage, std::move(rows).value()));
        // The next request is already under way here. It is awaited and its result dropped, so
        // that it does not run on after this read has returned.
        if (!read.ok()) {
            (void)co_await answer;
            co_return read.error();
        }
        if (pageDone)
            co_await pageDone(PagesRead{cursor.rowsRead(), total, !page});
    }
    co_return BackendResult<void>();
}

QCoro::Task<BackendResult<QJsonArray>> BackendQuery::selectAllByKey(PageOrder order, qint64 pageSize) const
{
    // Shared because the reader is copied to the worker while this coroutine keeps its own handle.
    // No lock is needed: the worker appends while the coroutine waits, and the array is moved out
    // after the last page.
    auto all = std::make_shared<QJsonArray>();
    const PageReader keep = [all](const QJsonArray &rows) -> BackendResult<void> {
        for (const QJsonValue &row : rows)
            all->append(row);
        return {};
    };
    const BackendResult<void> read = co_await readAllByKeyOnWorker(std::move(order), keep, {}, pageSize);
    // Rows gathered before the failure are dropped; the caller gets either all rows or an error.
    if (!read.ok())
        co_return read.error();
    co_return std::move(*all);
}

QCoro::Task<BackendResult<QueryResponse>> BackendQuery::execute() const
{
    // The QPointer turns null when the client is destroyed, so a query that outlives its client
    // ends in a Network error.
    if (!m_client)
        return clientGone();
    return m_client->runTableRequest(m_request, m_permitted);
}

QCoro::Task<BackendResult<QJsonArray>> BackendQuery::selectAll(qint64 pageSize) const
{
    // A page size of 0 or less would stop fetchPages() before its first request and look like an
    // empty table, so it is raised to 1.
    return fetchPages(m_client, m_request, qMax<qint64>(1, pageSize));
}
