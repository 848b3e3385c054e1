#include "PersonRowsMerge.h"

#include "ProfileKey.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "ValueCodec.h"

#include <QStringList>

#include <utility>

namespace {

using sql_text::q;

const QString keysTable = QStringLiteral("temp.dz_person_keys");
const QString peopleTable = QStringLiteral("temp.dz_person_rows");
const QString mergeTable = QStringLiteral("temp.dz_person_merge");
const QString ageColumn = QStringLiteral("created_at");

// How far a row's outreach went, by its outreach status (or the older status column): not started,
// some other text, then the stages in order, a closing outcome last. backend/postgres/schema.sql
// ranks alike (linkedin_outreach_rank).
const QStringList outreachColumns{QStringLiteral("outreach_status"), QStringLiteral("status")};
const QList<std::pair<int, QStringList>> outreachStages{
    {0, {QString(), QStringLiteral("not contacted"), QStringLiteral("not_contacted")}},
    {2, {QStringLiteral("connection request sent")}},
    {3, {QStringLiteral("connection accepted")}},
    {4, {QStringLiteral("message sent")}},
    {5, {QStringLiteral("replied")}},
    {6, {QStringLiteral("meeting scheduled")}},
    {7, {QStringLiteral("meeting completed")}},
    {8, {QStringLiteral("not interested"), QStringLiteral("ghosted"), QStringLiteral("archived")}},
};
constexpr int otherOutreachRank = 1;

// The board column a row stands in, as the board matches it (whole text, same case); any other
// text, the default "ToBeContacted" among them, places no card further.
const QString boardColumn = QStringLiteral("contacted");
const QList<std::pair<int, QStringList>> boardStages{
    {1, {QStringLiteral("Contacted")}},
    {2, {QStringLiteral("Next Step Call")}},
    {3, {QStringLiteral("Pitched")}},
    {4, {QStringLiteral("Diligence")}},
    {5, {QStringLiteral("Won"), QStringLiteral("Lost")}},
};

// The founder's mark that the investor is to be contacted: kept when any row has it.
const QString decisionColumn = QStringLiteral("contact");

// The kept row's own outreach: its status columns and what its last message got, never mixed
// with a row less far along.
const QStringList outreachOwnColumns{QStringLiteral("outreach_status"), QStringLiteral("status"), QStringLiteral("Last_message_status")};

// What the founder wrote: taken from the row furthest in its outreach that has it.
const QStringList founderColumns{QStringLiteral("feedback"),
                                 QStringLiteral("linkedin_connection_request"),
                                 QStringLiteral("linkedin_coldoutreach"),
                                 QStringLiteral("email_cold_message"),
                                 QStringLiteral("linkedin_followup_1"),
                                 QStringLiteral("email_followup_1"),
                                 QStringLiteral("linkedin_followup_2"),
                                 QStringLiteral("email_followup_2"),
                                 QStringLiteral("linkedin_followup_3"),
                                 QStringLiteral("email_followup_3")};

QString literal(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString rankExpression(const QString &value, const QList<std::pair<int, QStringList>> &stages, int otherRank)
{
    QString cases;
    for (const auto &[rank, texts] : stages) {
        for (const QString &text : texts)
            cases += QStringLiteral(" WHEN %1 THEN %2").arg(literal(text)).arg(rank);
    }
    return QStringLiteral("(CASE %1%2 ELSE %3 END)").arg(value, cases).arg(otherRank);
}

QString outreachRank(const TableInfo &table, const QString &alias)
{
    QStringList ranks;
    for (const QString &column : outreachColumns) {
        if (table.hasColumn(column))
            ranks.append(rankExpression(QStringLiteral("lower(trim(coalesce(%1.%2, '')))").arg(alias, q(column)), outreachStages,
                                        otherOutreachRank));
    }
    if (ranks.isEmpty())
        return QStringLiteral("0");
    return ranks.size() == 1 ? ranks.first() : QStringLiteral("max(%1)").arg(ranks.join(QStringLiteral(", ")));
}

QString boardRank(const TableInfo &table, const QString &alias)
{
    if (!table.hasColumn(boardColumn))
        return QStringLiteral("0");
    return rankExpression(QStringLiteral("trim(coalesce(%1.%2, ''))").arg(alias, q(boardColumn)), boardStages, 0);
}

QString decision(const TableInfo &table, const QString &alias)
{
    return table.hasColumn(decisionColumn) ? QStringLiteral("coalesce(%1.%2, 0)").arg(alias, q(decisionColumn)) : QStringLiteral("0");
}

// Whether a cell holds something: null, an empty text and an empty JSON list or object hold nothing.
QString holdsValue(const QString &cell)
{
    return QStringLiteral("(%1 IS NOT NULL AND %1 NOT IN ('', '[]', '{}'))").arg(cell);
}

// How many cells of a row hold something, its person key apart.
QString dataCountExpression(const TableInfo &table, const QString &alias)
{
    QStringList cells;
    for (const ColumnInfo &column : table.columns) {
        if (column.name != table.personKeyColumn)
            cells.append(QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(holdsValue(alias + QLatin1Char('.') + q(column.name))));
    }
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

// Every cell but the row's identity, owner, person, state, age and outreach may come from a duplicate.
QStringList mergedColumns(const TableInfo &table)
{
    const QStringList fixed = QStringList{table.primaryKey, table.ownerColumn, table.personLinkColumn, table.personKeyColumn,
                                          TableCatalogue::archivedColumn(), ageColumn}
        + outreachOwnColumns;
    QStringList merged;
    for (const ColumnInfo &column : table.columns) {
        if (!fixed.contains(column.name))
            merged.append(column.name);
    }
    return merged;
}

bool dropWorkTables(SqliteDatabase &db, QString *error)
{
    return db.exec(QStringLiteral("DROP TABLE IF EXISTS %1; DROP TABLE IF EXISTS %2; DROP TABLE IF EXISTS %3;")
                       .arg(keysTable, peopleTable, mergeTable),
                   error);
}

// The keys of the rows that have none yet, or another than their link's (a tool wrote it, or an
// older release's rule gave it: one without the link's letters in their composed form); false on
// a failure. `found` counts the rows whose link names someone. A row whose link names no one
// loses a key it holds.
bool collectNewKeys(SqliteDatabase &db, const TableInfo &table, qint64 *found, QString *error)
{
    if (!dropWorkTables(db, error) || !db.exec(QStringLiteral("CREATE TABLE %1 (row_id INTEGER PRIMARY KEY, person TEXT NOT NULL)").arg(keysTable), error))
        return false;
    SqliteStatement rows = db.prepare(QStringLiteral("SELECT rowid, %1, %3 FROM %2")
                                          .arg(q(table.personLinkColumn), q(table.name), q(table.personKeyColumn)));
    SqliteStatement keep = db.prepare(QStringLiteral("INSERT INTO %1 (row_id, person) VALUES (?, ?)").arg(keysTable));
    SqliteStatement clear = db.prepare(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE rowid = ?").arg(q(table.name), q(table.personKeyColumn)));
    if (!rows.isValid() || !keep.isValid() || !clear.isValid()) {
        *error = db.lastError();
        return false;
    }
    *found = 0;
    QList<qint64> unnamed;
    while (rows.next()) {
        const QVariant key = ProfileKey::storedOf(rows.isNull(1) ? QVariant() : QVariant(rows.text(1)));
        const QVariant stored = rows.isNull(2) ? QVariant() : QVariant(rows.text(2));
        if (key == stored)
            continue;
        if (key.isNull()) {
            unnamed.append(rows.int64(0));
            continue;
        }
        keep.reset();
        keep.bindAll({rows.int64(0), key});
        if (!keep.run()) {
            *error = keep.error();
            return false;
        }
        ++*found;
    }
    if (rows.failed()) {
        *error = rows.error();
        return false;
    }
    for (const qint64 rowId : std::as_const(unnamed)) {
        clear.reset();
        clear.bindAll({rowId});
        if (!clear.run()) {
            *error = clear.error();
            return false;
        }
    }
    return true;
}

// Each owner's rows not archived of one person, in two orders: the founder's (furthest outreach,
// then board column, then the contact mark, then the most data, the oldest on a tie), whose first
// row is kept, and the research's (the most data, the oldest on a tie).
bool markDuplicates(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    const QString sql =
        QStringLiteral("CREATE TABLE %1 AS SELECT p.rowid AS row_id, p.%2 AS owner, coalesce(k.person, p.%3) AS person,"
                       " %4 AS outreach, %5 AS board, %6 AS decided, %7 AS data, p.%8 AS age"
                       " FROM %9 p LEFT JOIN %10 k ON k.row_id = p.rowid WHERE p.%11 = 0 AND coalesce(k.person, p.%3) IS NOT NULL;"
                       "CREATE TABLE %12 (row_id INTEGER PRIMARY KEY, kept_row INTEGER NOT NULL, founder_place INTEGER NOT NULL,"
                       " research_place INTEGER NOT NULL);"
                       "INSERT INTO %12 SELECT row_id, kept_row, founder_place, research_place FROM (SELECT row_id,"
                       " first_value(row_id) OVER founder_order AS kept_row, row_number() OVER founder_order AS founder_place,"
                       " row_number() OVER research_order AS research_place, count(*) OVER (PARTITION BY owner, person) AS copies FROM %1"
                       " WINDOW founder_order AS (PARTITION BY owner, person ORDER BY outreach DESC, board DESC, decided DESC, data DESC, age, row_id),"
                       " research_order AS (PARTITION BY owner, person ORDER BY data DESC, age, row_id)) WHERE copies > 1;"
                       "CREATE INDEX temp.dz_person_merge_kept ON dz_person_merge (kept_row, row_id);")
            .arg(peopleTable, q(table.ownerColumn), q(table.personKeyColumn), outreachRank(table, QStringLiteral("p")),
                 boardRank(table, QStringLiteral("p")), decision(table, QStringLiteral("p")), dataCountExpression(table, QStringLiteral("p")),
                 q(ageColumn), q(table.name))
            .arg(keysTable, q(TableCatalogue::archivedColumn()), mergeTable);
    return db.exec(sql, error);
}

// The kept row's value of a column: the first of its person's rows in the column's order that
// holds one; an empty cell only, unless the column's order ranks what the rows did.
bool mergeColumn(SqliteDatabase &db, const TableInfo &table, const QString &column, QString *error)
{
    const QString cell = QStringLiteral("d.") + q(column);
    QString order = founderColumns.contains(column) ? QStringLiteral("m.founder_place") : QStringLiteral("m.research_place");
    QString replaces = QStringLiteral(" AND NOT ") + holdsValue(q(column));
    if (column == boardColumn) {
        order = boardRank(table, QStringLiteral("d")) + QStringLiteral(" DESC, m.founder_place");
        replaces.clear();
    } else if (column == decisionColumn) {
        order = decision(table, QStringLiteral("d")) + QStringLiteral(" DESC, m.founder_place");
        replaces.clear();
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = coalesce((SELECT %3 FROM %4 m JOIN %1 d ON d.rowid = m.row_id"
                                       " WHERE m.kept_row = %1.rowid AND %5 ORDER BY %6 LIMIT 1), %2)"
                                       " WHERE rowid IN (SELECT kept_row FROM %4)%7")
                            .arg(q(table.name), q(column), cell, mergeTable, holdsValue(cell), order, replaces);
    return db.exec(sql, error);
}

bool mergeKeptRows(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    for (const QString &column : mergedColumns(table)) {
        if (!mergeColumn(db, table, column, error))
            return false;
    }
    return true;
}

bool setAsideDuplicates(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    SqliteStatement duplicates = db.prepare(QStringLiteral("SELECT d.%1, k.%2, %3 FROM %4 m JOIN %5 d ON d.rowid = m.row_id"
                                                           " JOIN %5 k ON k.rowid = m.kept_row WHERE m.founder_place > 1 ORDER BY m.row_id")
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
    return db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT row_id FROM %2 WHERE founder_place > 1)").arg(q(table.name), mergeTable),
                   error);
}

bool storeNewKeys(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    return db.exec(QStringLiteral("UPDATE %1 SET %2 = (SELECT person FROM %3 WHERE row_id = %1.rowid) WHERE rowid IN (SELECT row_id FROM %3)")
                       .arg(q(table.name), q(table.personKeyColumn), keysTable),
                   error);
}

} // namespace

bool PersonRowsMerge::keyAndMerge(SqliteDatabase &db, const TableInfo &table, QString *error)
{
    qint64 newKeys = 0;
    if (!collectNewKeys(db, table, &newKeys, error))
        return false;
    const bool indexed = !db.storedSql(QStringLiteral("index"), TableCatalogue::personIndex(table.name)).isNull();
    if (newKeys == 0 && indexed)
        return dropWorkTables(db, error);
    return markDuplicates(db, table, error) && mergeKeptRows(db, table, error) && setAsideDuplicates(db, table, error)
        && storeNewKeys(db, table, error) && dropWorkTables(db, error);
}
