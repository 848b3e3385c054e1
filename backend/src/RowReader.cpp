/*
 * Reads the rows a caller may see as finished JSON objects, with related rows embedded, and counts
 * them. A read checks the select list, runs one SELECT for the table's own columns plus the link
 * values its relations need, then runs one nested read per relation and joins the results in
 * memory. Nested reads go through the same path with the same caller, so the visibility rules
 * apply afresh to each table. SQL text and bound values are built side by side and must keep the
 * same order.
 */
#include "RowReader.h"

#include "TableRelations.h"
#include "ValueCodec.h"

#include <QHash>
#include <QSet>

namespace {

using sql_text::q;

// One key of the JSON object, in answer order. Entries without a relation match the leading SELECT
// expressions one for one.
struct OutputColumn
{
    QString key;
    ColumnType type;
    int relation = -1; // index into relations, or -1 for a stored column
};

// One embedded relation: what was asked for, how the tables are linked, and where the link value
// sits in the result row.
struct RelationPlan
{
    SelectItem item;
    TableRelation link;
    const TableInfo *table = nullptr;
    int localIndex = 0; // result column holding the local link value
};

ApiError noRelation(const QString &table, const QString &related)
{
    return {400, QStringLiteral("PGRST200"),
            QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache").arg(table, related),
            {}, {}};
}

ApiError answerTooLarge(qint64 limit)
{
    return {400, QStringLiteral("54000"),
            QStringLiteral("The answer would pass %1 bytes; ask for fewer rows, columns or embedded tables").arg(limit),
            {}, {}};
}

} // namespace

RowReader::RowReader(BackendContext &context, const Caller &caller) : m_context(context), m_caller(caller) {}

// Gives the WHERE term that limits a table to the caller's rows and appends its bind. False means
// no row is visible; sql is then left unset, so callers must return without using it.
bool RowReader::visibilityClause(const TableInfo &table, QString *sql, QVariantList *binds) const
{
    switch (BackendContext::visibility(table, m_caller)) {
    case BackendContext::Visibility::Nothing:
        return false;
    case BackendContext::Visibility::AllRows:
        *sql = QStringLiteral("1");
        return true;
    case BackendContext::Visibility::OwnRows:
        *sql = q(table.ownerColumn) + QStringLiteral(" = ?");
        binds->append(m_caller.userId);
        return true;
    }
    return false;
}

// Checks names at every level before any SQL runs. read() relies on this when it dereferences the
// column and table lookups without testing them.
bool RowReader::validate(const TableInfo &table, const QList<SelectItem> &select, ApiError *error) const
{
    for (const SelectItem &item : select) {
        if (item.star)
            continue;
        if (!item.isRelation) {
            if (!table.hasColumn(item.name)) {
                *error = ApiError::unknownColumn(table.name, item.name);
                return false;
            }
            continue;
        }
        TableRelation link;
        const TableInfo *related = m_context.catalogue().table(item.name);
        // A missing table and a missing link get the same error, so the answer does not tell the
        // two apart.
        if (!related || !TableRelations::find(m_context.catalogue(), table.name, item.name, item.hint, &link)) {
            *error = noRelation(table.name, item.name);
            return false;
        }
        if (!validate(*related, item.children, error))
            return false;
    }
    return true;
}

bool RowReader::read(const Query &query, QList<QByteArray> *objects, QStringList *groupValues, ApiError *error)
{
    const TableInfo &table = *query.table;
    if (!validate(table, query.select, error))
        return false;
    QString visible;
    QVariantList binds;
    // Nothing visible is an empty answer, not an error. In a nested read it makes the parent show
    // null or [] for the relation.
    if (!visibilityClause(table, &visible, &binds))
        return true;
    // Values are bound by position, so the order must follow the "?" marks: visibility, then the
    // query's own filter, then limit and offset.
    binds += query.binds;

    QList<OutputColumn> outputs;
    QList<RelationPlan> relations;
    QStringList expressions;
    QSet<QString> usedKeys;
    // The first use of a key wins, so "id,*" gives id once and the object has no duplicate keys.
    // The output and its expression are added together, which keeps their order equal.
    auto addOutput = [&](const QString &key, const ColumnInfo &column) {
        if (usedKeys.contains(key))
            return;
        usedKeys.insert(key);
        outputs.append({key, column.type, -1});
        expressions.append(q(column.name));
    };
    for (const SelectItem &item : query.select) {
        if (item.star) {
            for (const ColumnInfo &column : table.columns)
                addOutput(column.name, column);
        } else if (!item.isRelation) {
            addOutput(item.key(), *table.column(item.name));
        } else if (!usedKeys.contains(item.key())) {
            usedKeys.insert(item.key());
            RelationPlan plan;
            plan.item = item;
            plan.table = m_context.catalogue().table(item.name);
            TableRelations::find(m_context.catalogue(), table.name, item.name, item.hint, &plan.link);
            // A relation takes a place among the outputs but adds no expression yet. For
            // "id,orders(*),name" the stored columns are results 0 and 1, and the link column
            // follows as result 2.
            outputs.append({item.key(), ColumnType::Text, int(relations.size())});
            relations.append(plan);
        }
    }
    // Link columns come after the stored ones, so they can be read for the join without showing up
    // in the object.
    for (RelationPlan &plan : relations) {
        plan.localIndex = int(expressions.size());
        expressions.append(q(plan.link.localColumn));
    }
    const int groupIndex = int(expressions.size());
    // The group expression stands before the WHERE clause, so it must not bring a "?" of its own:
    // that would take the first value meant for the filters.
    if (!query.groupExpression.isEmpty())
        expressions.append(query.groupExpression);
    // SELECT needs at least one expression. With an empty select list each row still counts and
    // becomes "{}".
    if (expressions.isEmpty())
        expressions.append(QStringLiteral("NULL"));

    // The parentheses keep an OR inside the filter from reaching past the visibility term. Passing
    // the four parts in one arg() call keeps a "%1" inside a name or clause from being replaced in
    // turn.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE (%3) AND (%4)")
                      .arg(expressions.join(QStringLiteral(", ")), q(table.name), visible, query.where);
    if (!query.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + query.orderBy;
    if (query.limit >= 0 || query.offset > 0) {
        // SQLite accepts OFFSET only after LIMIT, and a negative limit means none, so an offset
        // alone is sent with -1.
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        binds << (query.limit >= 0 ? query.limit : qint64(-1)) << query.offset;
    }
    SqliteStatement statement = m_context.db().prepare(sql);
    if (!statement.isValid()) {
        *error = ApiError::databaseFailure(m_context.db().lastError());
        return false;
    }
    statement.bindAll(binds);

    // A row waiting for its relations: pieces follow the outputs, links follow the relations.
    struct PendingRow
    {
        QList<QByteArray> pieces;
        QStringList links;
    };
    QList<PendingRow> rows;
    qint64 answerBytes = 0;
    const auto tooLarge = [&](const QByteArray &piece) {
        // The extra byte stands for the comma or brace around a piece: "id":7 is six bytes and
        // counts as seven. Checking piece by piece stops a large read early instead of after it
        // has filled memory.
        answerBytes += piece.size() + 1;
        if (answerBytes <= m_context.maxAnswerBytes())
            return false;
        *error = answerTooLarge(m_context.maxAnswerBytes());
        return true;
    };
    while (statement.next()) {
        PendingRow row;
        int stored = 0;
        for (const OutputColumn &output : outputs) {
            if (output.relation >= 0) {
                // An empty placeholder holds the position until the relation's piece replaces it
                // below.
                row.pieces.append(QByteArray());
                continue;
            }
            QByteArray piece;
            ValueCodec::appendJsonString(piece, output.key);
            piece.append(':');
            ValueCodec::appendJson(piece, output.type, statement, stored++);
            if (tooLarge(piece))
                return false;
            row.pieces.append(piece);
        }
        for (const RelationPlan &plan : relations)
            row.links.append(statement.isNull(plan.localIndex) ? QString() : statement.text(plan.localIndex));
        // One value per row, in row order, so entry i belongs to objects entry i on success.
        if (groupValues && !query.groupExpression.isEmpty())
            groupValues->append(statement.text(groupIndex));
        rows.append(row);
    }
    if (statement.failed()) {
        *error = ApiError::databaseFailure(statement.error());
        return false;
    }

    for (int r = 0; r < relations.size(); ++r) {
        const RelationPlan &plan = relations.at(r);
        QStringList keys;
        QSet<QString> seen;
        // Collects each link value once and leaves out NULLs. Rows linking to 5, 5 and NULL give a
        // single key and "IN (?)", and with no keys the query is skipped.
        for (const PendingRow &row : rows) {
            const QString &value = row.links.at(r);
            if (!value.isNull() && !seen.contains(value)) {
                seen.insert(value);
                keys.append(value);
            }
        }
        QHash<QString, QList<QByteArray>> related;
        if (!keys.isEmpty()) {
            Query nested;
            nested.table = plan.table;
            nested.select = plan.item.children;
            nested.where = QStringLiteral("%1 IN (%2)").arg(q(plan.link.remoteColumn),
                                                          QStringList(keys.size(), QStringLiteral("?")).join(QLatin1Char(',')));
            // Keys are bound as text; SQLite converts them for the comparison when the remote
            // column has numeric affinity.
            for (const QString &key : keys)
                nested.binds.append(key);
            // Fixes the order of embedded rows, and with it which one first() picks for a
            // many-to-one link.
            nested.orderBy = QStringLiteral("rowid");
            // Brings back the remote link value of each related row, by which the objects are
            // sorted to their parents.
            nested.groupExpression = q(plan.link.remoteColumn);
            QList<QByteArray> nestedObjects;
            QStringList nestedGroups;
            if (!RowReader(m_context, m_caller).read(nested, &nestedObjects, &nestedGroups, error))
                return false;
            for (int i = 0; i < nestedObjects.size(); ++i)
                related[nestedGroups.at(i)].append(nestedObjects.at(i));
        }
        int outputIndex = 0;
        while (outputs.at(outputIndex).relation != r)
            ++outputIndex;
        for (PendingRow &row : rows) {
            QByteArray piece;
            ValueCodec::appendJsonString(piece, outputs.at(outputIndex).key);
            piece.append(':');
            // A value without an entry gives an empty list, which becomes null for a many-to-one
            // link and [] otherwise.
            const QList<QByteArray> matches = related.value(row.links.at(r));
            if (plan.link.kind == TableRelation::Kind::ManyToOne)
                piece.append(matches.isEmpty() ? QByteArray("null") : matches.first());
            else
                piece.append('[' + matches.join(',') + ']');
            // Counted again for each parent, because a related row shared by 100 parents is copied
            // into the answer 100 times.
            if (tooLarge(piece))
                return false;
            row.pieces[outputIndex] = piece;
        }
    }
    // Objects are handed over only after every relation succeeded, so a failed read adds none.
    for (const PendingRow &row : rows)
        objects->append('{' + row.pieces.join(',') + '}');
    return true;
}

// Returns the number of visible rows that match, or -1 with error set when the query fails.
qint64 RowReader::count(const TableInfo &table, const QString &where, const QVariantList &binds, ApiError *error)
{
    QString visible;
    QVariantList allBinds;
    if (!visibilityClause(table, &visible, &allBinds))
        return 0;
    allBinds += binds;
    const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE (%2) AND (%3)").arg(q(table.name), visible, where);
    // The key holds the SQL and every bound value, the owner's id included, so callers limited to
    // their own rows do not share counts. The type id keeps the number 1 apart from the text "1".
    QString key = sql;
    for (const QVariant &value : allBinds)
        key += QChar(0x1f) + QString::number(value.typeId()) + QLatin1Char(':') + value.toString();
    if (const qint64 known = m_context.cachedCount(key); known >= 0)
        return known;
    SqliteStatement statement = m_context.db().prepare(sql);
    statement.bindAll(allBinds);
    // count(*) yields a row even for an empty table, so no row means failure. If preparing failed,
    // the message is on the connection instead of the statement.
    if (!statement.next()) {
        *error = ApiError::databaseFailure(statement.isValid() ? statement.error() : m_context.db().lastError());
        return -1;
    }
    m_context.rememberCount(key, statement.int64(0));
    return statement.int64(0);
}
