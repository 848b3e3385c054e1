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
    return m_db.exec(QStringLiteral("DROP TRIGGER %1").arg(q(TableCatalogue::trigramInsertTrigger(m_table.name))), error);
}

bool TrigramBulkInsert::finish(QString *error)
{
    if (m_trigger.isEmpty())
        return true;
    // A row is missing from the index exactly when it came in while the trigger was away (or an
    // earlier write left it out): the index lookup by rowid tells them apart from the rest.
    const QString index = q(TableCatalogue::trigramTable(m_table.name));
    const QString columns = TrigramIndex::indexedColumns(m_table).join(QStringLiteral(", "));
    const QString fill = QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3 AS source"
                                        " WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE rowid = source.rowid)")
                             .arg(index, columns, q(m_table.name));
    if (!m_db.exec(fill, error) || !m_db.exec(m_trigger, error))
        return false;
    m_trigger.clear();
    return true;
}
