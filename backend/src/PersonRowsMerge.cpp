#include "PersonRowsMerge.h"

#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "ValueCodec.h"

#include <QStringList>

namespace {

using sql_text::q;

const QString peopleTable = QStringLiteral("temp.dz_person_rows");
const QString mergeTable = QStringLiteral("temp.dz_person_merge");

// How many cells of a row hold something: a null or empty text holds nothing.
QString dataCountExpression(const TableInfo &table)
{
    QStringList cells;
    for (const ColumnInfo &column : table.columns)
        cells.append(QStringLiteral("(CASE WHEN %1 IS NULL OR %1 = '' THEN 0 ELSE 1 END)").arg(q(column.name)));
    return cells.join(QStringLiteral(" + "));
}

// The row as one JSON object; a JSON column as its value rather than its text.
QString rowJsonExpression(const TableInfo &table, const QString &alias)
{
    QStringList pairs;
    for (const ColumnInfo &column : table.columns) {
        const QString cell = alias + QLatin1Char('.') + q(column.name);
        const QString value = column.type == ColumnType::Jsonb ? QStringLiteral("CASE WHEN json_valid(%1) THEN json(%1) ELSE %1 END").arg(cell) : cell;
        pairs.append(QStringLiteral("'%1', %2").arg(column.name, value));
    }
    return QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
}

// Every cell but the row's identity, owner, person, state and age may be filled from a duplicate.
QStringList fillableColumns(const TableInfo &table)
{
    const QStringList fixed{table.primaryKey, table.ownerColumn, table.personLinkColumn, TableCatalogue::archivedColumn(), QStringLiteral("created_at")};
    QStringList fillable;
    for (const ColumnInfo &column : table.columns) {
        if (!fixed.contains(column.name))
            fillable.append(column.name);
    }
    return fillable;
}

bool markDuplicates(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    const QString age = table.hasColumn(QStringLiteral("created_at")) ? QStringLiteral("created_at") : QStringLiteral("rowid");
    const QString sql =
        QStringLiteral("DROP TABLE IF EXISTS %1; DROP TABLE IF EXISTS %2;"
                       "CREATE TABLE %1 AS SELECT rowid AS row_id, %3 AS owner, dz_profile_key(%4) AS person, %5 AS data, %6 AS age"
                       " FROM %7 WHERE %8 = 0;"
                       "CREATE TABLE %2 AS SELECT row_id, kept_row, place FROM (SELECT row_id,"
                       " first_value(row_id) OVER person_rows AS kept_row, row_number() OVER person_rows AS place,"
                       " count(*) OVER (PARTITION BY owner, person) AS copies FROM %1"
                       " WINDOW person_rows AS (PARTITION BY owner, person ORDER BY data DESC, age, row_id)) WHERE copies > 1;")
            .arg(peopleTable, mergeTable, q(table.ownerColumn), q(table.personLinkColumn), dataCountExpression(table), q(age), q(table.name),
                 q(TableCatalogue::archivedColumn()));
    return db.exec(sql, error);
}

bool fillKeptRows(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    for (const QString &column : fillableColumns(table)) {
        const QString sql = QStringLiteral("UPDATE %1 SET %2 = coalesce((SELECT d.%2 FROM %3 m JOIN %1 d ON d.rowid = m.row_id"
                                           " WHERE m.kept_row = %1.rowid AND m.place > 1 AND d.%2 IS NOT NULL AND d.%2 <> ''"
                                           " ORDER BY m.place LIMIT 1), %2)"
                                           " WHERE rowid IN (SELECT kept_row FROM %3) AND (%2 IS NULL OR %2 = '')")
                                .arg(q(table.name), q(column), mergeTable);
        if (!db.exec(sql, error))
            return false;
    }
    return true;
}

bool setAsideDuplicates(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    SqliteStatement duplicates = db.prepare(QStringLiteral("SELECT d.%1, k.%2, %3 FROM %4 m JOIN %5 d ON d.rowid = m.row_id"
                                                           " JOIN %5 k ON k.rowid = m.kept_row WHERE m.place > 1 ORDER BY m.row_id")
                                                .arg(q(table.ownerColumn), q(table.primaryKey), rowJsonExpression(table, QStringLiteral("d")),
                                                     mergeTable, q(table.name)));
    SqliteStatement keep = db.prepare(QStringLiteral("INSERT INTO %1 (id, user_id, kept_id, profile, merged_at) VALUES (?, ?, ?, ?, ?)")
                                          .arg(q(TableCatalogue::mergedRowsTable(table.name))));
    if (!duplicates.isValid() || !keep.isValid()) {
        *error = db.lastError();
        return false;
    }
    while (duplicates.next()) {
        keep.reset();
        keep.bindAll({ValueCodec::newUuid(), duplicates.text(0), duplicates.text(1), duplicates.text(2), ValueCodec::nowTimestamp()});
        if (!keep.run()) {
            *error = keep.error();
            return false;
        }
    }
    if (duplicates.failed()) {
        *error = duplicates.error();
        return false;
    }
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT row_id FROM %2 WHERE place > 1); DROP TABLE %2; DROP TABLE %3;")
                            .arg(q(table.name), mergeTable, peopleTable);
    return db.exec(sql, error);
}

} // namespace

bool PersonRowsMerge::merge(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    return markDuplicates(db, table, error) && fillKeptRows(db, table, error) && setAsideDuplicates(db, table, error);
}
