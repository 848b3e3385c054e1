/*
 * Serves one REST request on one table, with status and error codes in PostgREST's style. handle
 * checks the table, the body size and the right to write, then passes the request to one method
 * per verb. A read turns select, filter, order and range into a single query, counting first when
 * asked. A write opens one transaction, collects the rowids it touches and builds its answer from
 * them before it commits, so a return on an error comes ahead of the commit. Names go into the SQL
 * quoted and only after a catalogue lookup, values as bound parameters.
 */
#include "RestHandler.h"

#include "FilterSql.h"
#include "ProfileKey.h"
#include "RowReader.h"
#include "SearchGrams.h"
#include "SqliteDatabase.h"
#include "TrigramIndex.h"
#include "ValueCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

namespace {

using sql_text::q;

const QByteArray ObjectMediaType = "application/vnd.pgrst.object+json";

// A substring test, so the type is also found in a longer Accept list or with parameters after it.
bool wantsSingleObject(const BackendRequest &request) { return request.header("accept").contains(ObjectMediaType); }

bool wantsRepresentation(const BackendRequest &request)
{
    return request.preferences().value(QStringLiteral("return")) == QLatin1String("representation");
}

ApiError singleObjectError(qsizetype rows)
{
    return {406, QStringLiteral("PGRST116"), QStringLiteral("JSON object requested, multiple (or no) rows returned"),
            QStringLiteral("The result contains %1 rows").arg(rows), {}};
}

// In single-object mode the list must hold an element, because first() needs one; the callers
// compare the number of rows with 1 beforehand. Otherwise an empty list gives "[]".
BackendResponse jsonAnswer(const BackendRequest &request, int status, const QList<QByteArray> &objects)
{
    BackendResponse response;
    response.status = status;
    if (wantsSingleObject(request)) {
        response.body = objects.first();
        response.setHeader("Content-Type", ObjectMediaType + "; charset=utf-8");
    } else {
        response.body = '[' + objects.join(',') + ']';
        response.setHeader("Content-Type", "application/json; charset=utf-8");
    }
    return response;
}

// A write's SQLite failure as the hosted service's PostgreSQL error.
ApiError writeError(const SqliteStatement &statement, const TableInfo &table)
{
    // Extended result codes are compared here, since the plain SQLITE_CONSTRAINT would not tell a
    // duplicate from a missing value. A failure of any other kind is passed on as a general
    // database failure.
    const int code = statement.errorCode();
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        return {409, QStringLiteral("23505"), QStringLiteral("duplicate key value violates unique constraint"),
                statement.error(), {}};
    if (code == SQLITE_CONSTRAINT_NOTNULL)
        return {400, QStringLiteral("23502"),
                QStringLiteral("null value violates not-null constraint of relation \"%1\"").arg(table.name),
                statement.error(), {}};
    return ApiError::databaseFailure(statement.error());
}

ApiError notNullError(const TableInfo &table, const QString &column)
{
    return {400, QStringLiteral("23502"),
            QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint").arg(column, table.name),
            {}, {}};
}

ApiError unknownBodyColumn(const TableInfo &table, const QString &column)
{
    return {400, QStringLiteral("PGRST204"),
            QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(column, table.name), {}, {}};
}

// A client naming a column the server fills, as PostgreSQL answers for a generated column.
ApiError generatedColumnWrite(const QString &column, bool inserting)
{
    const QString message = inserting ? QStringLiteral("cannot insert a non-DEFAULT value into column \"%1\"").arg(column)
                                      : QStringLiteral("column \"%1\" can only be updated to DEFAULT").arg(column);
    return {400, QStringLiteral("428C9"), message, QStringLiteral("Column \"%1\" is a generated column.").arg(column), {}};
}

bool parseSelectParam(const BackendRequest &request, QList<SelectItem> *select, ApiError *error)
{
    QString message;
    if (!RestQuery::parseSelect(request.queryValue(QStringLiteral("select")), select, &message)) {
        *error = ApiError::badRequest(QStringLiteral("PGRST100"), message);
        return false;
    }
    return true;
}

// The filter of PATCH and DELETE: it is rendered without a trigram index, as these requests never
// count their matches ahead.
bool buildWhere(const BackendRequest &request, const TableInfo &table, QString *where, QVariantList *binds,
                ApiError *error)
{
    FilterNode root;
    return FilterSql::collect(request, &root, error) && FilterSql::render(table, root, where, binds, error);
}

// How a read whose filter is one search, by a caller who sees every row, counts its rows without
// testing them: the trigram index's match expression of the search, or its needle when it is
// short enough for the table's character counts. Both empty: the filter's rows are counted.
struct SearchCount
{
    TrigramMatch indexMatch;
    QString gramNeedle;
};

// A read's filter and how its exact count is found. The trigram index counts its match as it
// decides how to read the page.
bool buildSearchWhere(const BackendRequest &request, const TableInfo &table, bool countWanted, bool seesAllRows,
                      TrigramIndex *index, QString *where, QVariantList *binds, SearchCount *count, ApiError *error)
{
    FilterNode root;
    if (!FilterSql::collect(request, &root, error))
        return false;
    // The shortcuts count matches in the whole table and know nothing of the caller's visibility.
    // For a caller who sees only some rows they would give too high a total, so both stay empty
    // and the filter is counted.
    if (seesAllRows) {
        count->indexMatch = FilterSql::wholeSearchMatch(table, root);
        count->gramNeedle = FilterSql::wholeSearchTextNeedle(table, root);
    }
    // Must come before render, which receives the same index object and needs to know by then that
    // the match is going to be counted.
    if (countWanted && !count->indexMatch.isEmpty())
        index->willCount(count->indexMatch);
    return FilterSql::render(table, root, where, binds, error, index);
}

// The read's exact count, or -1 with the error.
qint64 exactCount(SqliteDatabase &db, RowReader &reader, TrigramIndex &index, const RowReader::Query &query,
                  const SearchCount &count, ApiError *error)
{
    // A default-built QString is null, which marks that there is no needle. The needle is tried
    // first, then the index match, and the ordinary filtered count serves when neither applies.
    if (!count.gramNeedle.isNull()) {
        QString message;
        const qint64 rows = SearchGrams::rowsHolding(db, *query.table, count.gramNeedle, &message);
        if (rows < 0)
            *error = ApiError::databaseFailure(message);
        return rows;
    }
    if (!count.indexMatch.isEmpty())
        return index.count(*query.table, count.indexMatch, error);
    return reader.count(*query.table, query.where, query.binds, error);
}

// Builds the ORDER BY terms in the order the client gave them. No items leave the text empty, and
// the first unknown column refuses the whole request before its name can reach the SQL.
bool buildOrder(const BackendRequest &request, const TableInfo &table, QString *orderBy, ApiError *error)
{
    QList<OrderItem> items;
    QString message;
    if (!RestQuery::parseOrder(request.queryValue(QStringLiteral("order")), &items, &message)) {
        *error = ApiError::badRequest(QStringLiteral("PGRST100"), message);
        return false;
    }
    QStringList terms;
    for (const OrderItem &item : items) {
        if (!table.hasColumn(item.column)) {
            *error = ApiError::unknownColumn(table.name, item.column);
            return false;
        }
        QString term = q(item.column) + (item.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        // PostgreSQL puts nulls last when ascending and first when descending; a NOT NULL
        // column needs no clause, which keeps its index usable for the order.
        OrderItem::Nulls nulls = item.nulls;
        // An explicit choice of the client wins over the default. A nullable column sorted
        // descending without a choice ends in " DESC NULLS FIRST", an ascending one in " ASC NULLS
        // LAST".
        if (nulls == OrderItem::Nulls::Default)
            nulls = item.descending ? OrderItem::Nulls::First : OrderItem::Nulls::Last;
        if (!table.notNull.contains(item.column))
            term += nulls == OrderItem::Nulls::First ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        terms.append(term);
    }
    *orderBy = terms.join(QStringLiteral(", "));
    return true;
}

// Offsets and range ends beyond this are refused: the arithmetic on them must not overflow.
constexpr qint64 LargestRowPosition = qint64(1) << 53;

ApiError unsatisfiableRange(const QString &range)
{
    return {416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
            QStringLiteral("The range \"%1\" does not fit.").arg(range), {}};
}

// A "first-last" (or "first-") Range header; false for one whose numbers do not fit.
bool readRangeHeader(const QString &range, qint64 *offset, qint64 *limit)
{
    static const QRegularExpression rangePattern(QStringLiteral("^(\\d+)-(\\d*)$"));
    const auto match = rangePattern.match(range);
    // A header of another shape, such as "bytes=0-9", is ignored and not refused: offset and limit
    // keep the values the caller set.
    if (!match.hasMatch())
        return true;
    bool ok = false;
    const qint64 first = match.captured(1).toLongLong(&ok);
    // toLongLong clears ok for a number too large for 64 bits, so very long digit strings end here
    // as well as those above the bound.
    if (!ok || first > LargestRowPosition)
        return false;
    *offset = first;
    // "20-" has no end: the offset becomes 20 and the limit stays open.
    if (match.captured(2).isEmpty())
        return true;
    const qint64 last = match.captured(2).toLongLong(&ok);
    // Both ends are inclusive, so "20-29" gives offset 20 and limit 10, and "5-5" gives a limit of
    // 1. An end before its start, as in "5-3", is refused.
    if (!ok || last > LargestRowPosition || last < first)
        return false;
    *limit = qMax<qint64>(0, last - first + 1);
    return true;
}

bool readRange(const BackendRequest &request, qint64 *offset, qint64 *limit, ApiError *error)
{
    *offset = 0;
    *limit = -1;
    const QString range = QString::fromLatin1(request.header("range")).trimmed();
    if (!range.isEmpty() && !readRangeHeader(range, offset, limit)) {
        *error = unsatisfiableRange(range);
        return false;
    }
    bool ok = true;
    // The query parameters are read after the header and override it one by one: Range "0-9" with
    // limit=5 gives offset 0 and limit 5.
    if (request.hasQuery(QStringLiteral("offset")))
        *offset = request.queryValue(QStringLiteral("offset")).toLongLong(&ok);
    // The test of ok comes first because a second conversion would overwrite the failure of the
    // offset's.
    if (ok && request.hasQuery(QStringLiteral("limit")))
        *limit = request.queryValue(QStringLiteral("limit")).toLongLong(&ok);
    if (!ok || *offset < 0 || *limit < -1 || *offset > LargestRowPosition || *limit > LargestRowPosition) {
        *error = ApiError::badRequest(QStringLiteral("PGRST103"), QStringLiteral("limit and offset must be whole numbers of at least 0"));
        return false;
    }
    return true;
}

QByteArray contentRange(qint64 offset, qsizetype returned, qint64 total)
{
    const QByteArray totalText = total >= 0 ? QByteArray::number(total) : QByteArray("*");
    if (returned == 0)
        return "*/" + totalText;
    return QByteArray::number(offset) + '-' + QByteArray::number(offset + returned - 1) + '/' + totalText;
}

bool parseBody(const BackendRequest &request, QJsonDocument *document, ApiError *error)
{
    QJsonParseError parseError;
    *document = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || document->isNull()) {
        *error = ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        return false;
    }
    // A parsed QJsonDocument is either an array or an object, so these two cases cover what the
    // check above lets through. The whole tree is tested here once, before a value is converted
    // for a column.
    const QJsonValue root = document->isArray() ? QJsonValue(document->array()) : QJsonValue(document->object());
    if (!ValueCodec::holdsOnlyWholeText(root)) {
        *error = ApiError::badRequest(QStringLiteral("22P05"), QStringLiteral("A text holds a lone UTF-16 surrogate, which no text can store"));
        return false;
    }
    return true;
}

// A query parameter naming columns: "a, \"b\",c" reads as a, b and c.
QStringList columnListParam(const BackendRequest &request, const QString &name)
{
    // Quotes are removed before the split, and empty parts are dropped: "a,,b" gives a and b, and
    // an empty parameter gives an empty list.
    QStringList columns = request.queryValue(name).remove(QLatin1Char('"')).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &column : columns)
        column = column.trimmed();
    return columns;
}

QStringList quotedAll(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(q(name));
    return quoted;
}

// Steps the statement through its rows, keeping the rowid each returns; false when it failed.
bool collectRowIds(SqliteStatement &statement, QList<qint64> *rowIds)
{
    // For a write with RETURNING these steps also carry the write out. A row skipped by DO NOTHING
    // returns nothing and so adds no rowid.
    while (statement.next())
        rowIds->append(statement.int64(0));
    // The loop ends the same way when the rows run out and when a step fails, so the two are told
    // apart here.
    return !statement.failed();
}

// The table's trigger clears the key of a row whose link a statement changed without changing
// the key (another tool's update, which the next start keys again); a write of this server that
// changed a link to another form of the same person's met it too, and gets the key back here.
// False on a failure (a second row of the person: 409), with the error.
bool restoreClearedKeys(SqliteDatabase &db, const TableInfo &table, const QList<qint64> &rowIds, ApiError *error)
{
    // The rowids are joined into one JSON text such as "[3,8]", which takes a single parameter
    // however many rows were written. They are integers from the database, so they need no
    // escaping.
    QStringList ids;
    for (const qint64 rowId : rowIds)
        ids.append(QString::number(rowId));
    SqliteStatement cleared = db.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 IS NULL AND rowid IN (SELECT value FROM json_each(?))")
                                             .arg(q(table.personLinkColumn), q(table.name), q(table.personKeyColumn)));
    cleared.bind(1, QStringLiteral("[%1]").arg(ids.join(QLatin1Char(','))));
    // The keys are gathered before the first UPDATE, so that the table does not change under the
    // SELECT that is still stepping through it.
    QList<QPair<qint64, QVariant>> keys;
    while (cleared.next()) {
        // A link that names no one gives a null key, and its row is left as it is: null is the
        // right value there.
        if (const QVariant key = ProfileKey::storedOf(cleared.isNull(1) ? QVariant() : QVariant(cleared.text(1))); !key.isNull())
            keys.append({cleared.int64(0), key});
    }
    if (!cleared.isValid() || cleared.failed()) {
        *error = ApiError::databaseFailure(db.lastError());
        return false;
    }
    SqliteStatement restore = db.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(q(table.name), q(table.personKeyColumn)));
    for (const auto &[rowId, key] : std::as_const(keys)) {
        // SQLite takes new values only on a statement that has been reset, so this precedes the
        // binding in each round.
        restore.reset();
        restore.bindAll({key, rowId});
        if (!restore.run()) {
            *error = writeError(restore, table);
            return false;
        }
    }
    return true;
}

bool sameUser(const QVariant &value, const Caller &caller)
{
    // Only the stored value is lower-cased, so caller.userId must be in lower case already. A null
    // owner matches nobody.
    return !value.isNull() && value.toString().toLower() == caller.userId;
}

} // namespace

RestHandler::RestHandler(BackendContext &context) : m_context(context) {}

BackendResponse RestHandler::handle(const BackendRequest &request, const Caller &caller, const QString &tableName)
{
    // The name comes from the request, and only one known to the catalogue goes further; the SQL
    // below uses the name held in the TableInfo.
    const TableInfo *table = m_context.catalogue().table(tableName);
    if (!table) {
        return ApiError{404, QStringLiteral("PGRST205"),
                        QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(tableName), {}, {}}
            .toResponse();
    }
    if (request.body.size() > MaxBodyBytes) {
        return ApiError{413, QStringLiteral("PGRST413"), QStringLiteral("Request body is too large"), {}, {}}.toResponse();
    }
    if (request.method == "GET" || request.method == "HEAD")
        return read(request, caller, *table);
    // The refusal is asked for once, ahead of the three writing methods, which do not repeat it.
    // Reads have left by now, and an unknown method skips the check and ends at 405.
    if (request.method == "POST" || request.method == "PATCH" || request.method == "DELETE") {
        if (const ApiError refusal = BackendContext::writeRefusal(*table, caller); refusal.isSet())
            return refusal.toResponse();
    }
    if (request.method == "POST")
        return insert(request, caller, *table);
    if (request.method == "PATCH")
        return update(request, caller, *table);
    if (request.method == "DELETE")
        return remove(request, caller, *table);
    return ApiError{405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method"), {}, {}}.toResponse();
}

BackendResponse RestHandler::read(const BackendRequest &request, const Caller &caller, const TableInfo &table)
{
    ApiError error;
    RowReader::Query query;
    query.table = &table;
    qint64 offset = 0;
    qint64 limit = -1;
    query.where.clear();
    // One index object serves the whole read: the filter is rendered with it, and the count below
    // may ask it for the match it was told about.
    TrigramIndex index(m_context);
    const bool countWanted = request.preferences().value(QStringLiteral("count")) == QLatin1String("exact");
    const bool seesAllRows = BackendContext::visibility(table, caller) == BackendContext::Visibility::AllRows;
    SearchCount searchCount;
    // The steps run from left to right and stop at the first failure, so the error describes the
    // earliest faulty parameter and no later step overwrites it.
    if (!parseSelectParam(request, &query.select, &error)
        || !buildSearchWhere(request, table, countWanted, seesAllRows, &index, &query.where, &query.binds, &searchCount, &error)
        || !buildOrder(request, table, &query.orderBy, &error) || !readRange(request, &offset, &limit, &error))
        return error.toResponse();
    query.offset = offset;
    // MaxRows caps a request without a limit as well as a larger one. A limit of 0 stays 0.
    query.limit = limit < 0 ? MaxRows : qMin(limit, MaxRows);

    RowReader reader(m_context, caller);
    qint64 total = -1;
    if (countWanted) {
        total = exactCount(m_context.db(), reader, index, query, searchCount, &error);
        if (total < 0)
            return error.toResponse();
    }
    // No row matches: the page, which a rare search would find only at the end of a scan, is empty.
    QList<QByteArray> objects;
    // A total of -1 means that no count was asked for, and the page is read then too.
    if (total != 0 && !reader.read(query, &objects, nullptr, &error))
        return error.toResponse();
    // Tested after the skipped read as well, so a single-object request whose count is 0 gets 406
    // and not an empty list.
    if (wantsSingleObject(request) && objects.size() != 1)
        return singleObjectError(objects.size()).toResponse();
    int status = 200;
    // With 5 rows in total, offset 4 still holds one row while offset 5 is refused. A total of 0
    // is left out of the refusal, so an empty result is answered as an empty page.
    if (total >= 0 && offset > 0 && offset >= total && total > 0) {
        BackendResponse refused = ApiError{416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                                           QStringLiteral("An offset of %1 was requested, but there are only %2 rows.").arg(offset).arg(total),
                                           {}}
                                      .toResponse();
        refused.setHeader("Content-Range", "*/" + QByteArray::number(total));
        return refused;
    }
    // Partial content is reported only when the total is known: 10 of 57 rows give 206, the same
    // page without a count 200.
    if (total >= 0 && !wantsSingleObject(request) && (offset > 0 || objects.size() < total))
        status = 206;
    BackendResponse response = jsonAnswer(request, status, objects);
    response.setHeader("Content-Range", contentRange(offset, objects.size(), total));
    // The body is dropped last, so a HEAD request goes through the same checks and gets the same
    // status and Content-Range as the GET.
    if (request.method == "HEAD")
        response.body.clear();
    return response;
}

BackendResponse RestHandler::insert(const BackendRequest &request, const Caller &caller, const TableInfo &table)
{
    QJsonDocument document;
    ApiError error;
    if (!parseBody(request, &document, &error))
        return error.toResponse();
    QList<QJsonObject> rows;
    // A single object is handled as a list of one, so both body shapes share the code below.
    if (document.isObject()) {
        rows.append(document.object());
    } else {
        for (const QJsonValue &value : document.array()) {
            if (!value.isObject())
                return ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("All array elements must be objects")).toResponse();
            rows.append(value.toObject());
        }
    }

    QStringList keys;
    // With a "columns" parameter the rows need not have equal keys: just the listed columns are
    // read from each row, and other keys in the body are passed over.
    if (request.hasQuery(QStringLiteral("columns"))) {
        keys = columnListParam(request, QStringLiteral("columns"));
    } else if (!rows.isEmpty()) {
        keys = rows.first().keys();
        const QSet<QString> firstKeys(keys.begin(), keys.end());
        for (const QJsonObject &row : rows) {
            const QStringList rowKeys = row.keys();
            // All rows run through one prepared statement with one column list, so a row with
            // other keys than the first would not fit it. The comparison is by set, so the order
            // of keys does not matter.
            if (QSet<QString>(rowKeys.begin(), rowKeys.end()) != firstKeys)
                return ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("All object keys must match")).toResponse();
        }
    }
    for (const QString &key : keys) {
        if (!table.hasColumn(key))
            return unknownBodyColumn(table, key).toResponse();
        // Tested on the client's names only, before the server adds this column itself further
        // down.
        if (key == table.personKeyColumn)
            return generatedColumnWrite(key, true).toResponse();
    }

    // Rows take their owner from the token; naming someone else is refused as row-level security would.
    const bool ownerGiven = !table.ownerColumn.isEmpty() && keys.contains(table.ownerColumn);
    // keys stays what the client named, while columns grows by what the server fills in. The merge
    // below depends on that difference.
    QStringList columns = keys;
    if (!table.ownerColumn.isEmpty() && !ownerGiven)
        columns.append(table.ownerColumn);
    const bool linkGiven = !table.personLinkColumn.isEmpty() && keys.contains(table.personLinkColumn);
    // The key column has to come after the link in this list, because its value is worked out from
    // the link value already read for the same row.
    if (linkGiven)
        columns.append(table.personKeyColumn);
    QStringList generated;
    for (auto it = table.defaults.begin(); it != table.defaults.end(); ++it) {
        const QString kind = it.value().toString();
        // Only these two kinds of default are produced here. A column with another default is left
        // out of the INSERT, and the NOT NULL check below lets it pass.
        if (!columns.contains(it.key()) && (kind == QLatin1String("now") || kind == QLatin1String("gen_random_uuid"))) {
            generated.append(it.key());
            columns.append(it.key());
        }
    }
    // Catches a required column that neither the client, the server nor a default supplies. An
    // identity primary key is exempt, as the database numbers it.
    for (const QString &column : table.notNull) {
        if (!columns.contains(column) && !table.defaults.contains(column)
            && !(column == table.primaryKey && table.hasIdentityKey()))
            return notNullError(table, column).toResponse();
    }

    // Without one of the two resolutions the statement is a plain INSERT, and a duplicate comes
    // back as a 409 from writeError.
    const QHash<QString, QString> preferences = request.preferences();
    const QString resolution = preferences.value(QStringLiteral("resolution"));
    const bool merge = resolution == QLatin1String("merge-duplicates");
    const bool ignore = resolution == QLatin1String("ignore-duplicates");
    QStringList conflictColumns{table.primaryKey};
    if (request.hasQuery(QStringLiteral("on_conflict"))) {
        conflictColumns = columnListParam(request, QStringLiteral("on_conflict"));
    }
    if (merge || ignore) {
        for (const QString &column : conflictColumns) {
            if (!table.hasColumn(column))
                return ApiError::unknownColumn(table.name, column).toResponse();
        }
        // SQLite refuses to prepare an ON CONFLICT target that matches no unique key. Testing it
        // here gives the client the specific 42P10 in place of a general database failure.
        if (!table.isUniqueKey(conflictColumns))
            return ApiError::badRequest(QStringLiteral("42P10"),
                                        QStringLiteral("there is no unique or exclusion constraint matching the ON CONFLICT columns"))
                .toResponse();
    }

    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(q(table.name), quotedAll(columns).join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    // SQLite has no INSERT with an empty column list, so a row without columns needs this form.
    if (columns.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(q(table.name));
    const QStringList quotedConflict = quotedAll(conflictColumns);
    if (ignore) {
        sql += QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(quotedConflict.join(QStringLiteral(", ")));
    } else if (merge) {
        QStringList assignments;
        // Goes through keys, not columns, so a merge overwrites only what the client sent. A
        // generated id or timestamp applies to a new row, and an existing row keeps its own.
        for (const QString &column : keys) {
            if (!conflictColumns.contains(column))
                assignments.append(QStringLiteral("%1 = excluded.%1").arg(q(column)));
        }
        // The key is not among the client's keys and must be added by hand, or a merged row would
        // take the new link without the key that goes with it.
        if (linkGiven)
            assignments.append(QStringLiteral("%1 = excluded.%1").arg(q(table.personKeyColumn)));
        // DO UPDATE needs at least one assignment. When the client sent only the conflict columns,
        // one of them is set to the value it already has, which also makes RETURNING report the
        // row where DO NOTHING would not.
        if (assignments.isEmpty())
            assignments.append(QStringLiteral("%1 = excluded.%1").arg(quotedConflict.first()));
        sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                   .arg(quotedConflict.join(QStringLiteral(", ")), assignments.join(QStringLiteral(", ")));
    }
    sql += QStringLiteral(" RETURNING rowid");

    // Opened before the first row is written, so the rows of one request are stored together or
    // not at all.
    SqliteTransaction transaction(m_context.db());
    SqliteStatement statement = m_context.db().prepare(sql);
    if (!transaction.isActive() || !statement.isValid())
        return ApiError::databaseFailure(m_context.db().lastError()).toResponse();

    QString ownerCheckSql;
    // A merge may land on a row that exists already, and the owner check on the incoming values
    // says nothing about who owns that one. This query finds its owner by the conflict columns.
    if (merge && !table.ownerColumn.isEmpty()) {
        QStringList conditions;
        for (const QString &column : quotedConflict)
            conditions.append(column + QStringLiteral(" = ?"));
        ownerCheckSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(q(table.ownerColumn), q(table.name), conditions.join(QStringLiteral(" AND ")));
    }

    QList<qint64> rowIds;
    for (const QJsonObject &row : rows) {
        QVariantList values;
        QHash<QString, QVariant> byColumn;
        for (const QString &column : columns) {
            QVariant value;
            if (generated.contains(column)) {
                // Produced inside the row loop, so two rows of one request get different uuids.
                value = table.defaults.value(column).toString() == QLatin1String("now") ? ValueCodec::nowTimestamp()
                                                                                        : ValueCodec::newUuid();
            } else if (column == table.ownerColumn && !ownerGiven) {
                value = caller.userId;
            } else if (linkGiven && column == table.personKeyColumn) {
                value = ProfileKey::storedOf(byColumn.value(table.personLinkColumn));
            } else if (!ValueCodec::fromJson(*table.column(column), row.value(column), &value, &error)) {
                return error.toResponse();
            }
            // Tests the converted value, so an explicit null for a required column is refused even
            // when the column has a default.
            if (value.isNull() && table.notNull.contains(column))
                return notNullError(table, column).toResponse();
            values.append(value);
            byColumn.insert(column, value);
        }
        if (!table.ownerColumn.isEmpty() && !sameUser(byColumn.value(table.ownerColumn), caller))
            return ApiError::forbiddenRow(table.name).toResponse();
        if (!ownerCheckSql.isEmpty()) {
            SqliteStatement check = m_context.db().prepare(ownerCheckSql);
            // Parameters count from 1 and the list from 0. A null value matches no row under "=",
            // in line with unique keys, where nulls do not collide.
            for (int i = 0; i < conflictColumns.size(); ++i)
                check.bind(i + 1, byColumn.value(conflictColumns.at(i)));
            // No row found means that there is nothing to overwrite, and the insert goes ahead.
            // The query runs for each row in turn, so it also sees rows written earlier in this
            // request.
            if (check.next() && !sameUser(QVariant(check.text(0)), caller))
                return ApiError::forbiddenRow(table.name).toResponse();
        }
        statement.reset();
        statement.bindAll(values);
        if (!collectRowIds(statement, &rowIds))
            return writeError(statement, table).toResponse();
    }
    // Only a merge can change the link of a row that exists already. A plain insert writes link
    // and key together.
    if (linkGiven && merge && !restoreClearedKeys(m_context.db(), table, rowIds, &error))
        return error.toResponse();
    return finishWrite(request, caller, table, rowIds, 201, transaction);
}

BackendResponse RestHandler::update(const BackendRequest &request, const Caller &caller, const TableInfo &table)
{
    QJsonDocument document;
    ApiError error;
    if (!parseBody(request, &document, &error))
        return error.toResponse();
    if (!document.isObject())
        return ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("An update takes one JSON object")).toResponse();
    const QJsonObject body = document.object();
    QStringList assignments;
    QVariantList binds;
    // Each assignment adds one "?" and one bind, in step. The link column adds two of both, itself
    // and its key, so the key follows the link without the client naming it.
    for (auto it = body.begin(); it != body.end(); ++it) {
        const ColumnInfo *column = table.column(it.key());
        if (!column)
            return unknownBodyColumn(table, it.key()).toResponse();
        QVariant value;
        if (!ValueCodec::fromJson(*column, it.value(), &value, &error))
            return error.toResponse();
        if (value.isNull() && table.notNull.contains(column->name))
            return notNullError(table, column->name).toResponse();
        // An owner may be sent only as the caller's own id, so an update cannot hand a row to
        // someone else or leave it without an owner.
        if (column->name == table.ownerColumn && !sameUser(value, caller))
            return ApiError::forbiddenRow(table.name).toResponse();
        if (column->name == table.personKeyColumn)
            return generatedColumnWrite(column->name, false).toResponse();
        assignments.append(q(column->name) + QStringLiteral(" = ?"));
        binds.append(value);
        if (column->name == table.personLinkColumn) {
            assignments.append(q(table.personKeyColumn) + QStringLiteral(" = ?"));
            binds.append(ProfileKey::storedOf(value));
        }
    }
    QString selection;
    QVariantList selectionBinds;
    // Done before the transaction opens, so a faulty filter or select is answered without one.
    if (!writableSelection(request, caller, table, &selection, &selectionBinds, &error))
        return error.toResponse();

    SqliteTransaction transaction(m_context.db());
    QList<qint64> rowIds;
    // An empty object sets nothing, and an UPDATE with an empty SET is not valid SQL. The SELECT
    // finds the same rows, so the answer still shows what the filter matched.
    SqliteStatement statement = assignments.isEmpty()
        ? m_context.db().prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(q(table.name), selection))
        : m_context.db().prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING rowid")
                                     .arg(q(table.name), assignments.join(QStringLiteral(", ")), selection));
    // The new values come first because SET stands before WHERE in the text. For the SELECT that
    // list is empty and only the selection's values remain.
    statement.bindAll(binds + selectionBinds);
    if (!collectRowIds(statement, &rowIds))
        return writeError(statement, table).toResponse();
    if (!table.personLinkColumn.isEmpty() && body.contains(table.personLinkColumn) && !restoreClearedKeys(m_context.db(), table, rowIds, &error))
        return error.toResponse();
    return finishWrite(request, caller, table, rowIds, 200, transaction);
}

BackendResponse RestHandler::remove(const BackendRequest &request, const Caller &caller, const TableInfo &table)
{
    ApiError error;
    QString selection;
    QVariantList selectionBinds;
    if (!writableSelection(request, caller, table, &selection, &selectionBinds, &error))
        return error.toResponse();

    SqliteTransaction transaction(m_context.db());
    QList<qint64> rowIds;
    // Finding and deleting use the same selection and values inside one transaction, so the rows
    // in the answer are the rows that go.
    SqliteStatement find = m_context.db().prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(q(table.name), selection));
    find.bindAll(selectionBinds);
    while (find.next())
        rowIds.append(find.int64(0));
    // The answer is read before the rows go.
    BackendResponse answer = representation(request, caller, table, rowIds, 200);
    // A refused answer stops the request before the DELETE: a single-object request whose filter
    // matches two rows gets 406, and both rows stay.
    if (answer.status >= 400)
        return answer;
    SqliteStatement statement = m_context.db().prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(table.name), selection));
    statement.bindAll(selectionBinds);
    if (!statement.run())
        return writeError(statement, table).toResponse();
    // The answer was built earlier but is given out only once the commit has succeeded.
    if (!transaction.commit())
        return ApiError::databaseFailure(m_context.db().lastError()).toResponse();
    return answer;
}

bool RestHandler::writableSelection(const BackendRequest &request, const Caller &caller, const TableInfo &table,
                                    QString *selection, QVariantList *binds, ApiError *error)
{
    QString where;
    // Kept apart from the output list because the filter is rendered first but stands second in
    // the final text. The visibility values have to go in ahead of these.
    QVariantList whereBinds;
    if (!buildWhere(request, table, &where, &whereBinds, error))
        return false;
    const RowReader reader(m_context, caller);
    QList<SelectItem> select;
    // The select matters only for the answer, yet it is validated here so that an unknown column
    // is refused before anything is written.
    if (!parseSelectParam(request, &select, error) || !reader.validate(table, select, error))
        return false;
    QString visible;
    // No visibility clause means that the caller may touch no row, and the constant 0 makes the
    // condition false for each of them. Both parts are then put in parentheses, so an OR in the
    // filter cannot reach around the visibility.
    if (!reader.visibilityClause(table, &visible, binds))
        visible = QStringLiteral("0");
    *selection = QStringLiteral("(%1) AND (%2)").arg(visible, where);
    *binds += whereBinds;
    return true;
}

BackendResponse RestHandler::representation(const BackendRequest &request, const Caller &caller, const TableInfo &table,
                                            const QList<qint64> &rowIds, int status)
{
    // Runs before the commit in each write, so a single-object request that touched no row or
    // several is answered with 406 and stores nothing.
    if (wantsSingleObject(request) && rowIds.size() != 1)
        return singleObjectError(rowIds.size()).toResponse();
    if (!wantsRepresentation(request) && !wantsSingleObject(request)) {
        BackendResponse response = BackendResponse::empty(status == 201 ? 201 : 204);
        response.setHeader("Content-Range", contentRange(0, rowIds.size(), -1));
        return response;
    }
    ApiError error;
    RowReader::Query query;
    query.table = &table;
    if (!parseSelectParam(request, &query.select, &error))
        return error.toResponse();
    QList<QByteArray> objects;
    QStringList groups;
    QList<QByteArray> ordered;
    // SQLite limits the parameters of one statement, so the rows are read in portions: 1200 rowids
    // take three queries of 500, 500 and 200.
    for (qsizetype start = 0; start < rowIds.size(); start += 500) {
        const QList<qint64> chunk = rowIds.mid(start, 500);
        query.where = QStringLiteral("rowid IN (%1)").arg(QStringList(chunk.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        query.binds.clear();
        for (const qint64 id : chunk)
            query.binds.append(id);
        // Makes the reader return each row's rowid in groups, at the same position as its JSON in
        // objects.
        query.groupExpression = QStringLiteral("rowid");
        objects.clear();
        groups.clear();
        if (!RowReader(m_context, caller).read(query, &objects, &groups, &error))
            return error.toResponse();
        // An IN list does not set the order of the result, so the rows are looked up by rowid and
        // put back in the order they were written.
        QHash<qint64, QByteArray> byId;
        for (int i = 0; i < objects.size(); ++i)
            byId.insert(groups.at(i).toLongLong(), objects.at(i));
        for (const qint64 id : chunk) {
            // A row the reader does not return is left out of the answer. A rowid listed twice, as
            // when two rows of one merge meet the same stored row, appears twice with its final
            // content.
            if (byId.contains(id))
                ordered.append(byId.value(id));
        }
    }
    return jsonAnswer(request, status, ordered);
}

BackendResponse RestHandler::finishWrite(const BackendRequest &request, const Caller &caller, const TableInfo &table,
                                         const QList<qint64> &rowIds, int status, SqliteTransaction &transaction)
{
    // Read inside the still open transaction, so the answer shows the new values, and an error at
    // this point returns without committing. The transaction belongs to the calling method.
    BackendResponse answer = representation(request, caller, table, rowIds, status);
    if (answer.status >= 400)
        return answer;
    if (!transaction.commit())
        return ApiError::databaseFailure(m_context.db().lastError()).toResponse();
    return answer;
}
