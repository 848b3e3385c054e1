// Keeps a table's trigram index and character counts in step with a bulk insert for the cost of
// one fill. SQLite's full-text index writes out what it holds at the end of every statement that
// runs inside a transaction, so the per-row index trigger made each inserted row a segment of its
// own and the merges of those segments grew with the rows already written; the counting triggers
// would update a hundred or so counts per row. Between begin() and finish() the rows go in
// without those triggers; finish() indexes the rows written meanwhile in one statement, counts the
// table's characters afresh in one pass and restores the triggers. All of it belongs to the
// caller's transaction: a rollback undoes it together.
#pragma once

#include <QString>
#include <QStringList>

class SqliteDatabase;
struct TableInfo;

class TrigramBulkInsert
{
public:
    TrigramBulkInsert(SqliteDatabase &db, const TableInfo &table);

    // Takes the per-row triggers away; a table without an index or counts has nothing to pause.
    bool begin(QString *error);
    // Indexes and counts the rows written since begin() and puts the triggers back.
    bool finish(QString *error);

private:
    bool pauseGramTriggers(QString *error);
    bool fillTrigramIndex(QString *error);

    SqliteDatabase &m_db;
    const TableInfo &m_table;
    QString m_trigger;
    QStringList m_gramTriggers;
    qint64 m_lastRowid = 0;
};
