#include "TrigramBulkInsert.h"

#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "TrigramIndex.h"

using sql_text::q;

TrigramBulkInsert::TrigramBulkInsert(SqliteDatabase &db, const TableInfo &table) : m_db(db), m_table(table) {}

bool TrigramBulkInsert::begin(QString *error)
{
    m_trigger = m_db.storedSql(QStringLiteral("trigger"), TableCatalogue::trigramInsertTrigger(m_table.name));
    if (m_trigger.isEmpty())
        return true;
    m_lastRowid = m_db.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(q(m_table.name)));
    return m_db.exec(QStringLiteral("DROP TRIGGER %1").arg(q(TableCatalogue::trigramInsertTrigger(m_table.name))), error);
}

bool TrigramBulkInsert::finish(QString *error)
{
    if (m_trigger.isEmpty())
        return true;
    // A row that names no rowid gets one above every rowid in the table, so the rows written in
    // between are those above the last one before. Where the key is the rowid and rows may name
    // it, the rows the index lacks are looked up instead. The rows go in by rowid: the index
    // writes out what it holds whenever a rowid comes in below the last one.
    const QString index = q(TableCatalogue::trigramTable(m_table.name));
    const QString written = m_table.hasIdentityKey()
        ? QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 WHERE rowid = source.rowid)").arg(index)
        : QStringLiteral("rowid > %1").arg(m_lastRowid);
    const QString columns = TrigramIndex::indexedColumns(m_table).join(QStringLiteral(", "));
    const QString fill = QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3 AS source WHERE %4 ORDER BY rowid")
                             .arg(index, columns, q(m_table.name), written);
    if (!m_db.exec(fill, error) || !m_db.exec(m_trigger, error))
        return false;
    m_trigger.clear();
    return true;
}
