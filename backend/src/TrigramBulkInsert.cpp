#include "TrigramBulkInsert.h"

#include "SearchGrams.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "TrigramIndex.h"

using sql_text::q;

namespace {

constexpr int BulkHashSize = 64 * 1024 * 1024;
constexpr int UsualHashSize = 1024 * 1024;

} // namespace

TrigramBulkInsert::TrigramBulkInsert(SqliteDatabase &db, const TableInfo &table) : m_db(db), m_table(table) {}

bool TrigramBulkInsert::begin(QString *error)
{
    if (!pauseGramTriggers(error))
        return false;
    m_trigger = m_db.storedSql(QStringLiteral("trigger"), TableCatalogue::trigramInsertTrigger(m_table.name));
    if (m_trigger.isEmpty())
        return true;
    m_lastRowid = m_db.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(q(m_table.name)));
    return m_db.exec(QStringLiteral("DROP TRIGGER %1").arg(q(TableCatalogue::trigramInsertTrigger(m_table.name))), error);
}

bool TrigramBulkInsert::pauseGramTriggers(QString *error)
{
    for (const QString &name : SearchGrams::bulkPausedTriggers(m_table)) {
        const QString sql = m_db.storedSql(QStringLiteral("trigger"), name);
        if (sql.isEmpty())
            continue;
        if (!m_db.exec(QStringLiteral("DROP TRIGGER %1").arg(q(name)), error))
            return false;
        m_gramTriggers.append(sql);
    }
    return true;
}

bool TrigramBulkInsert::finish(QString *error)
{
    if (!fillTrigramIndex(error))
        return false;
    if (m_gramTriggers.isEmpty())
        return true;
    if (!SearchGrams::recount(m_db, m_table, error))
        return false;
    for (const QString &trigger : std::as_const(m_gramTriggers)) {
        if (!m_db.exec(trigger, error))
            return false;
    }
    m_gramTriggers.clear();
    return true;
}

bool TrigramBulkInsert::fillTrigramIndex(QString *error)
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
    // The index holds what it takes in memory up to its hash size before it writes a segment: a
    // larger one for the fill leaves fewer segments to write and merge; single writes keep the
    // usual size.
    const QString hashSize = QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('hashsize', %2)");
    if (!m_db.exec(hashSize.arg(index).arg(BulkHashSize), error) || !m_db.exec(fill, error)
        || !m_db.exec(hashSize.arg(index).arg(UsualHashSize), error) || !m_db.exec(m_trigger, error))
        return false;
    m_trigger.clear();
    return true;
}
