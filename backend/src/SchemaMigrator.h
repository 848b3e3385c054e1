// Brings an SQLite file up to the table catalogue: creates missing tables, adds missing columns,
// keeps indexes (the one-row-per-person index on the stored person key too, keying the rows
// without one and merging their duplicates first),
// the folded search columns, their trigram index and character counts, and records each applied
// catalogue version.
#pragma once

#include <QString>

class SqliteDatabase;
class TableCatalogue;
struct TableInfo;

class SchemaMigrator
{
public:
    // How the failure of migrate() begins on a file a newer catalogue version wrote, which it
    // refuses and leaves as it is.
    static inline const QString newerVersionFailure = QStringLiteral("the data was written by a newer version");

    SchemaMigrator(SqliteDatabase &db, const TableCatalogue &catalogue);

    bool migrate(QString *error);

    // The index that searches and name-ordered pages of a table with search columns read.
    static bool createSearchIndex(SqliteDatabase &db, const TableInfo &table, QString *error);

    // The SQL type that holds a catalogue column type.
    static QString sqliteType(int columnType);

private:
    bool createInternalTables(QString *error);
    bool migrateTable(const TableInfo &table, QString *error);
    bool createTable(const TableInfo &table, QString *error);
    bool addMissingColumns(const TableInfo &table, QString *error);
    bool createIndexes(const TableInfo &table, QString *error);
    static QString personIndexSql(const TableInfo &table);
    bool dropStalePersonIndex(const TableInfo &table, QString *error);
    bool maintainPersonIndex(const TableInfo &table, QString *error);
    bool maintainSearchShadows(const TableInfo &table, QString *error);
    bool maintainTrigramIndex(const TableInfo &table, QString *error);
    bool maintainGramCounts(const TableInfo &table, QString *error);
    bool dropGramTriggers(const TableInfo &table, QString *error);
    QString columnDefinition(const TableInfo &table, const QString &column, bool creating) const;

    SqliteDatabase &m_db;
    const TableCatalogue &m_catalogue;
};
