// A fluent request on one table: client.from("t").select("a, b").eq("user_id", id).execute().
// A value type; it keeps only a guarded pointer to its client and may outlive it.
#pragma once

#include "platform/backend/BackendError.h"
#include "platform/backend/BackendFilter.h"
#include "platform/backend/PageOrder.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class ProfileTablesPermit;
struct EncodedRows;
struct HeldSession;

// The answer of a table request.
struct QueryResponse
{
    int httpStatus = 0;
    QByteArray body;                // the raw JSON body as the server sent it
    QJsonValue data;                // the parsed body: an array of rows, one object (single) or null
    std::optional<qint64> count;    // the exact count, when it was asked for and sent

    // The rows: the array, a single object as one row, nothing for an empty answer.
    QJsonArray rows() const;
    // The one row of single()/maybeSingle(); empty when there is none.
    QJsonObject object() const;
};

// What a table request does and how it shapes its answer; read by the client when it runs it.
struct TableRequest
{
    enum class Verb { Select, Insert, Upsert, Update, Delete };
    enum class Cardinality { Many, Single, MaybeSingle };
    enum class Nulls { Default, First, Last };

    struct Ordering
    {
        QString column;
        bool ascending = true;
        Nulls nulls = Nulls::Default;
    };

    QString table;
    Verb verb = Verb::Select;
    QString columns;                  // select=; empty means all for a select, none for a write
    QList<BackendFilter> filters;
    QList<Ordering> orderings;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    bool exactCount = false;
    Cardinality cardinality = Cardinality::Many;
    std::optional<bool> returnRows;   // unset: the verb's default (rows back for update only)
    QJsonValue body;                  // the row(s) of an insert or upsert, the values of an update
    QByteArray encodedRows;           // set: the rows of an insert as one JSON array, encoded already (EncodedRows), all of one shape
    QString onConflict;               // upsert: the conflict columns, comma-separated
    bool ignoreDuplicates = false;    // upsert: keep the existing row instead of merging
    bool parseAnswer = true;          // false: the answer's body is left unparsed (QueryResponse::data null)
    std::shared_ptr<HeldSession> account; // set: sent for that account (BackendAccount), else with the client's session
};

class BackendQuery
{
public:
    BackendQuery(QPointer<BackendClient> client, QString table);
    BackendQuery(QPointer<BackendClient> client, TableRequest request);

    // The column list, comma-separated, with embedded relations such as "*, angel_investors(name,linkedin)".
    BackendQuery &select(const QString &columns = QStringLiteral("*"));
    BackendQuery &insert(const QJsonObject &row);
    BackendQuery &insert(const QJsonArray &rows);
    // Rows encoded beforehand (EncodedRows), each with the same columns.
    BackendQuery &insert(const EncodedRows &rows);
    // onConflict: the unique columns that decide a conflict ("chat_id, user_id"); a conflicting
    // row is merged, or left alone when ignoreDuplicates.
    BackendQuery &upsert(const QJsonObject &row, const QString &onConflict = {}, bool ignoreDuplicates = false);
    BackendQuery &upsert(const QJsonArray &rows, const QString &onConflict = {}, bool ignoreDuplicates = false);
    BackendQuery &update(const QJsonObject &values);
    BackendQuery &deleteRows();
    // Lets this request write a table only the profile services write (ProfileTablesPermit);
    // without it, the client refuses such a write.
    BackendQuery &withPermit(const ProfileTablesPermit &permit);

    BackendQuery &filter(const BackendFilter &filter);
    BackendQuery &eq(const QString &column, const FilterValue &value);
    BackendQuery &neq(const QString &column, const FilterValue &value);
    BackendQuery &gt(const QString &column, const FilterValue &value);
    BackendQuery &gte(const QString &column, const FilterValue &value);
    BackendQuery &lt(const QString &column, const FilterValue &value);
    BackendQuery &lte(const QString &column, const FilterValue &value);
    BackendQuery &like(const QString &column, const QString &pattern);
    BackendQuery &ilike(const QString &column, const QString &pattern);
    BackendQuery &inValues(const QString &column, const QList<FilterValue> &values);
    BackendQuery &in(const QString &column, const QStringList &values);
    BackendQuery &is(const QString &column, BackendFilter::IsValue value);
    BackendQuery &isNot(const QString &column, BackendFilter::IsValue value);
    BackendQuery &anyOf(const QList<BackendFilter> &members);
    BackendQuery &allOf(const QList<BackendFilter> &members);

    BackendQuery &order(const QString &column, bool ascending = true, TableRequest::Nulls nulls = TableRequest::Nulls::Default);
    BackendQuery &limit(qint64 count);
    BackendQuery &offset(qint64 count);
    // Rows from..to, both inclusive, counted from 0.
    BackendQuery &range(qint64 from, qint64 to);
    // Ask for the exact number of matching rows (QueryResponse::count).
    BackendQuery &exactCount();
    // Exactly one row, answered as one object; no row or several rows are an error.
    BackendQuery &single();
    // At most one row: the object, or null data when none; several rows are an error.
    BackendQuery &maybeSingle();
    // Writes: send the written rows back (with these columns), or send nothing back.
    BackendQuery &returning(const QString &columns = QStringLiteral("*"));
    BackendQuery &returningNothing();

    const TableRequest &request() const { return m_request; }

    QCoro::Task<BackendResult<QueryResponse>> execute() const;
    // A select of every matching row, fetched pageSize rows at a time until a short page
    // (servers answer at most 1000 rows per request). Give an order for a stable paging.
    QCoro::Task<BackendResult<QJsonArray>> selectAll(qint64 pageSize = 1000) const;
    // Reads one page's rows into what its caller keeps, or says why it could not. Runs on a
    // worker thread.
    using PageReader = std::function<BackendResult<void>(const QJsonArray &rows)>;
    // How far a read by key is: the rows read, the number of matching rows when it was asked
    // for (exactCount()) and known, and whether this was the last page.
    struct PagesRead
    {
        qint64 rows = 0;
        std::optional<qint64> total;
        bool finished = false;
    };
    // Awaited on the calling thread after each page is read, while the next one is being fetched.
    using PageDone = std::function<QCoro::Task<>(PagesRead read)>;
    // Every matching row, read a page at a time by key in `order` (PageOrder): each page the rows
    // after the last one of the page before, so a long list costs the same per page throughout
    // and rows added or removed meanwhile never make another row read twice or missed. Each
    // page is parsed and handed to readPage on a worker thread, in order, while the next page is
    // asked for.
    QCoro::Task<BackendResult<void>> readAllByKeyOnWorker(PageOrder order, PageReader readPage, PageDone pageDone = {},
                                                         qint64 pageSize = 1000) const;
    // readAllByKeyOnWorker() into one array, in `order`.
    QCoro::Task<BackendResult<QJsonArray>> selectAllByKey(PageOrder order, qint64 pageSize = 1000) const;

private:
    QPointer<BackendClient> m_client;
    TableRequest m_request;
    bool m_permitted = false;
};
