/*
 * Checks a table request, turns it into one PostgREST call and shapes the reply to what was asked.
 * encode refuses a bad name, filter, body or range before it builds the path, query, headers and
 * body; conflict columns are checked while the body is put together. decode reads the count and
 * the JSON and reduces an array to one row where the cardinality asks for it, while refineError
 * sharpens the error of a failed single-row read. Pass the same request to each step, since it
 * decides both what is sent and how the reply is read.
 */
#include "platform/backend/TableRequestEncoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

namespace {

// Asks PostgREST for one bare object instead of an array; a result of any other size than one row
// then comes back as an error, which refineError reads.
const QByteArray singleObjectType = "application/vnd.pgrst.object+json";

// Insert and upsert share POST; the resolution preference added in encode is what makes it an
// upsert.
QByteArray methodFor(TableRequest::Verb verb)
{
    switch (verb) {
    case TableRequest::Verb::Select:
        return "GET";
    case TableRequest::Verb::Insert:
    case TableRequest::Verb::Upsert:
        return "POST";
    case TableRequest::Verb::Update:
        return "PATCH";
    case TableRequest::Verb::Delete:
        return "DELETE";
    }
    return "GET";
}

// For a write, an explicit returnRows wins; when it is unset, an update returns its rows and an
// insert, upsert or delete does not. encode and decode both rely on this answer, so they agree on
// whether rows are expected.
bool returnsRows(const TableRequest &request)
{
    if (request.verb == TableRequest::Verb::Select)
        return true;
    return request.returnRows.value_or(request.verb == TableRequest::Verb::Update);
}

// Why a filter cannot be sent, or empty when it can.
QString filterProblem(const BackendFilter &filter)
{
    if (filter.isGroup()) {
        if (filter.members().isEmpty())
            return QStringLiteral("A filter group needs at least one condition.");
        // Groups may nest, so each member is checked the same way, and the first problem found at
        // any depth is the one reported.
        for (const BackendFilter &member : filter.members()) {
            const QString problem = filterProblem(member);
            if (!problem.isEmpty())
                return problem;
        }
        return {};
    }
    if (!TableRequestEncoder::isIdentifier(filter.column()))
        return QStringLiteral("\"%1\" is not a column name.").arg(filter.column());
    return {};
}

// Gives text such as "name.desc.nullslast". When the place of nulls is not set, nothing is added
// and the database's default applies: last when ascending, first when descending.
QString orderingText(const TableRequest::Ordering &ordering)
{
    QString text = ordering.column + (ordering.ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (ordering.nulls == TableRequest::Nulls::First)
        text += QStringLiteral(".nullsfirst");
    else if (ordering.nulls == TableRequest::Nulls::Last)
        text += QStringLiteral(".nullslast");
    return text;
}

// The union of the rows' keys when they differ, so the server can fill the missing ones;
// empty when every row has the same keys.
QStringList columnsOfDifferingRows(const QJsonArray &rows)
{
    if (rows.size() < 2)
        return {};
    QStringList all;
    QSet<QString> seen;
    bool differ = false;
    // QJsonObject returns its keys sorted, so two rows with the same keys compare equal whatever
    // order they were filled in.
    const QStringList firstKeys = rows.first().toObject().keys();
    for (const QJsonValue &row : rows) {
        const QStringList keys = row.toObject().keys();
        differ = differ || keys != firstKeys;
        // Keys are gathered in order of first appearance: rows with keys a, b and a, c give a, b,
        // c.
        for (const QString &key : keys) {
            if (!seen.contains(key)) {
                seen.insert(key);
                all.append(key);
            }
        }
    }
    return differ ? all : QStringList();
}

QString bodyProblem(const TableRequest &request)
{
    switch (request.verb) {
    case TableRequest::Verb::Select:
        return {};
    case TableRequest::Verb::Insert:
        // Rows that are already encoded are not parsed, only looked at for their first byte and
        // length: "[]" has two bytes and is refused as empty.
        if (!request.encodedRows.isEmpty())
            return request.encodedRows.startsWith('[') && request.encodedRows.size() > 2 ? QString() : QStringLiteral("There are no rows to write.");
        [[fallthrough]];
    case TableRequest::Verb::Upsert: {
        // A lone object is treated as a list of one row, so both forms pass through the same
        // checks; a null body becomes a list holding null and is refused below as not an object.
        const QJsonArray rows = request.body.isArray() ? request.body.toArray() : QJsonArray{request.body};
        if (rows.isEmpty())
            return QStringLiteral("There are no rows to write.");
        for (const QJsonValue &row : rows) {
            if (!row.isObject())
                return QStringLiteral("Every row to write must be a JSON object.");
        }
        return {};
    }
    case TableRequest::Verb::Update:
        if (!request.body.isObject() || request.body.toObject().isEmpty())
            return QStringLiteral("An update needs at least one column value.");
        // An update must also pass the filter check of a delete.
        [[fallthrough]];
    case TableRequest::Verb::Delete:
        if (request.filters.isEmpty())
            return QStringLiteral("An update or delete needs a filter, so that it never touches every row by mistake.");
        return {};
    }
    return {};
}

} // namespace

bool TableRequestEncoder::isIdentifier(const QString &name)
{
    // Plain names only: an empty name, "2fa" or "a.b" does not match, and neither does a name in
    // double quotes.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

QString TableRequestEncoder::compactColumns(const QString &columns)
{
    QString compact;
    // Each double quote flips this flag and is itself kept, so id, "full name" becomes id,"full
    // name" with the space inside the quotes intact.
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        compact.append(c);
    }
    return compact;
}

BackendResult<BackendHttpRequest> TableRequestEncoder::encode(const TableRequest &request)
{
    if (!isIdentifier(request.table))
        return BackendError::badRequest(QStringLiteral("\"%1\" is not a table name.").arg(request.table));
    for (const BackendFilter &filter : request.filters) {
        const QString problem = filterProblem(filter);
        if (!problem.isEmpty())
            return BackendError::badRequest(problem);
    }
    for (const TableRequest::Ordering &ordering : request.orderings) {
        if (!isIdentifier(ordering.column))
            return BackendError::badRequest(QStringLiteral("\"%1\" is not a column name.").arg(ordering.column));
    }
    if (const QString problem = bodyProblem(request); !problem.isEmpty())
        return BackendError::badRequest(problem);
    // Zero is accepted for both; a limit of 0 is sent as such and is not taken for "no limit".
    if ((request.limit && *request.limit < 0) || (request.offset && *request.offset < 0))
        return BackendError::badRequest(QStringLiteral("A row range cannot be negative."));

    BackendHttpRequest http;
    http.method = methodFor(request.verb);
    http.path = QStringLiteral("/rest/v1/") + request.table;

    // Decides both the select parameter here and the return preference below; the two must agree,
    // as the column list describes the rows sent back.
    const bool rows = returnsRows(request);
    if (rows) {
        // A blank column list asks for every column.
        const QString columns = compactColumns(request.columns);
        http.query.append({QStringLiteral("select"), columns.isEmpty() ? QStringLiteral("*") : columns});
    }
    for (const BackendFilter &filter : request.filters)
        http.query.append(filter.queryItem());
    if (!request.orderings.isEmpty()) {
        QStringList orderings;
        for (const TableRequest::Ordering &ordering : request.orderings)
            orderings.append(orderingText(ordering));
        http.query.append({QStringLiteral("order"), orderings.join(QLatin1Char(','))});
    }
    if (request.limit)
        http.query.append({QStringLiteral("limit"), QString::number(*request.limit)});
    if (request.offset)
        http.query.append({QStringLiteral("offset"), QString::number(*request.offset)});

    // The preferences are collected first and sent as one header joined by commas, such as
    // "count=exact,return=minimal" for a counted insert that returns no rows.
    QStringList prefer;
    if (request.exactCount)
        prefer.append(QStringLiteral("count=exact"));
    if (request.verb != TableRequest::Verb::Select)
        prefer.append(rows ? QStringLiteral("return=representation") : QStringLiteral("return=minimal"));

    // Encoded rows go out byte for byte, without the scan for differing keys, so no columns
    // parameter is sent with them.
    if (request.verb == TableRequest::Verb::Insert && !request.encodedRows.isEmpty()) {
        http.body = request.encodedRows;
    } else if (request.verb == TableRequest::Verb::Insert || request.verb == TableRequest::Verb::Upsert) {
        const QJsonArray bodyRows = request.body.isArray() ? request.body.toArray() : QJsonArray{request.body};
        // Without this parameter PostgREST expects the objects of a bulk write to have the same
        // keys; naming the union lets rows with differing keys go in one call.
        const QStringList columns = columnsOfDifferingRows(bodyRows);
        if (!columns.isEmpty())
            http.query.append({QStringLiteral("columns"), columns.join(QLatin1Char(','))});
        if (request.verb == TableRequest::Verb::Upsert) {
            prefer.append(request.ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates") : QStringLiteral("resolution=merge-duplicates"));
            // With no conflict columns given, PostgREST resolves duplicates on the primary key.
            if (!request.onConflict.trimmed().isEmpty()) {
                const QString onConflict = compactColumns(request.onConflict);
                // White space is removed before the split, so "owner, day" checks "owner" and
                // "day". A trailing comma leaves an empty name, which is refused.
                for (const QString &column : onConflict.split(QLatin1Char(','))) {
                    if (!isIdentifier(column))
                        return BackendError::badRequest(QStringLiteral("\"%1\" is not a column name.").arg(column));
                }
                http.query.append({QStringLiteral("on_conflict"), onConflict});
            }
        }
        // The body keeps the shape it was given: a lone object is sent as an object, although the
        // key scan above wrapped it in an array.
        http.body = request.body.isArray() ? QJsonDocument(request.body.toArray()).toJson(QJsonDocument::Compact)
                                           : QJsonDocument(request.body.toObject()).toJson(QJsonDocument::Compact);
    } else if (request.verb == TableRequest::Verb::Update) {
        http.body = QJsonDocument(request.body.toObject()).toJson(QJsonDocument::Compact);
    }
    if (!http.body.isEmpty())
        http.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    if (!prefer.isEmpty())
        http.headers.append({QByteArrayLiteral("Prefer"), prefer.join(QLatin1Char(',')).toLatin1()});
    // Only Single asks for the bare object. MaybeSingle asks for an ordinary array, so that no
    // match arrives as an empty list and not as an error; decode then reduces it.
    const bool singleObject = request.cardinality == TableRequest::Cardinality::Single;
    http.headers.append({QByteArrayLiteral("Accept"), singleObject ? singleObjectType : QByteArray("application/json")});
    return http;
}

std::optional<qint64> TableRequestEncoder::countFromContentRange(const QByteArray &contentRange)
{
    const int slash = contentRange.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    // A total of "*" does not parse as a number, which leaves ok false and gives no count.
    const qint64 count = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok && count >= 0 ? std::optional<qint64>(count) : std::nullopt;
}

std::optional<QJsonValue> TableRequestEncoder::parseJson(const QByteArray &body)
{
    // A write answered with return=minimal has no body, and that must not count as broken JSON.
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    // Wrapped in an array so that a bare number, text or flag (a procedure's answer) parses too.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    // The size check catches what the wrapping would let through: a body of 1,2 becomes the valid
    // array [1,2], yet is not one JSON value.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

BackendResult<QueryResponse> TableRequestEncoder::decode(const TableRequest &request, const BackendHttpResponse &response)
{
    QueryResponse answer;
    answer.httpStatus = response.status;
    answer.body = response.body;
    if (request.exactCount)
        answer.count = countFromContentRange(response.header("Content-Range"));
    // The caller then works from the raw body; the status and any count are already filled in, but
    // neither the JSON nor the number of rows is checked.
    if (!request.parseAnswer)
        return answer;
    const auto data = parseJson(response.body);
    if (!data)
        return BackendError::decoding(QStringLiteral("The backend's answer for \"%1\" is not valid JSON.").arg(request.table));
    answer.data = *data;

    // A write that returns no rows has nothing to reduce, so its cardinality is not enforced here.
    if (request.cardinality == TableRequest::Cardinality::Many || !returnsRows(request))
        return answer;
    // The server has already answered with one bare object, as it does for Single.
    if (answer.data.isObject())
        return answer;
    if (!answer.data.isArray())
        return BackendError::decoding(QStringLiteral("The backend's answer for \"%1\" is not a row.").arg(request.table));
    const QJsonArray rows = answer.data.toArray();
    // Also an error for MaybeSingle, which allows no row but not several. This error and the one
    // for no row carry the same code, so the kind tells them apart.
    if (rows.size() > 1)
        return BackendError{BackendError::Kind::Conflict, response.status, QStringLiteral("More than one row matched where one was expected."), QStringLiteral("PGRST116"), {}};
    if (rows.isEmpty()) {
        // An empty array becomes null for MaybeSingle and a NotFound error for Single.
        if (request.cardinality == TableRequest::Cardinality::MaybeSingle) {
            answer.data = QJsonValue(QJsonValue::Null);
            return answer;
        }
        return BackendError{BackendError::Kind::NotFound, response.status, QStringLiteral("No matching row was found."), QStringLiteral("PGRST116"), {}};
    }
    answer.data = rows.first();
    return answer;
}

BackendError TableRequestEncoder::refineError(const TableRequest &request, BackendError error)
{
    // A single-object read that did not match exactly one row is answered with 406; the
    // details say how many rows there were ("The result contains 0 rows").
    if (error.httpStatus != 406 || request.cardinality != TableRequest::Cardinality::Single)
        return error;
    static const QRegularExpression rowCount(QStringLiteral("(\\d+) rows?"));
    // The details come first, so a row count there wins over one in the message. "3 rows" captures
    // 3 and ends as a Conflict.
    const QRegularExpressionMatch match = rowCount.match(error.details + QLatin1Char(' ') + error.message);
    // With no row count to go by, the error keeps its kind and message.
    if (!match.hasMatch())
        return error;
    if (match.captured(1).toLongLong() == 0) {
        error.kind = BackendError::Kind::NotFound;
        error.message = QStringLiteral("No matching row was found.");
    } else {
        error.kind = BackendError::Kind::Conflict;
        error.message = QStringLiteral("More than one row matched where one was expected.");
    }
    return error;
}
