// Keeps a table's trigram index in step with a bulk insert for the cost of one fill. SQLite's
// full-text index writes out what it holds at the end of every statement that runs inside a
// transaction, so the per-row index trigger made each inserted row a segment of its own and the
// merges of those segments grew with the rows already written. Between begin() and finish() the
// rows go in without that trigger; finish() indexes the rows written meanwhile in one statement and
// restores the trigger. Both belong to the caller's transaction: a rollback undoes them together.
#pragma once

#include <QString>

class SqliteDatabase;
struct TableInfo;

class TrigramBulkInsert
{
public:
    TrigramBulkInsert(SqliteDatabase &db, const TableInfo &table);

    // Takes the per-row index trigger away; a table without a trigram index has nothing to pause.
    bool begin(QString *error);
    // Indexes the rows written since begin() and puts the trigger back.
    bool finish(QString *error);

private:
    SqliteDatabase &m_db;
    const TableInfo &m_table;
    QString m_trigger;
    qint64 m_lastRowid = 0;
};
