// The backend's tables and columns, read from the schema catalogue compiled into the library:
// the only source of table and column names that may appear in generated SQL.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

enum class ColumnType { Uuid, Text, Integer, BigInt, Double, Boolean, Timestamp, Date, Jsonb, TextArray };

struct ColumnInfo
{
    QString name;
    ColumnType type = ColumnType::Text;
};

struct TableInfo
{
    QString name;
    QString primaryKey;
    QString ownerColumn; // empty when rows are shared (read-only directory tables)
    QList<ColumnInfo> columns;
    QHash<QString, int> columnIndex;
    QJsonObject defaults;
    QSet<QString> notNull;
    QList<QStringList> uniqueKeys; // besides the primary key
    QList<QStringList> indexes;
    QStringList searchColumns; // matched case-insensitively; kept folded in shadow columns
    // Search columns a free-text search matches together; kept folded and joined in one column
    // (searchTextColumn) so that one test per row answers such a search.
    QStringList searchTextColumns;
    // A column holding a LinkedIn profile link: each owner keeps one row per person
    // (ProfileKey) among the rows not archived; empty for other tables.
    QString personLinkColumn;
    // The column holding the person's key of the link column (ProfileKey, null when the link
    // names no one): filled by the server from the link, read by clients, never written by them.
    QString personKeyColumn;

    bool hasColumn(const QString &column) const { return columnIndex.contains(column); }
    const ColumnInfo *column(const QString &name) const;
    QStringList columnNames() const;
    bool isSearchColumn(const QString &column) const { return searchColumns.contains(column); }
    // True when the columns, in any order, form the primary key or one unique key.
    bool isUniqueKey(const QStringList &keyColumns) const;
    // An identity key: an integer primary key without a default, assigned by the database.
    bool hasIdentityKey() const;
};

class TableCatalogue
{
public:
    // The catalogue compiled into the library as a resource.
    static const TableCatalogue &builtIn();
    static bool parse(const QByteArray &json, TableCatalogue *catalogue, QString *error);

    int version() const { return m_version; }
    const TableInfo *table(const QString &name) const;
    QStringList tableNames() const;

    static QString shadowColumn(const QString &column) { return column + QStringLiteral("__fold"); }
    static QString searchTextColumn() { return QStringLiteral("search_text__fold"); }
    // The trigram index over a table's folded search columns: answers a contains-search of three
    // or more characters from the index instead of a scan.
    static QString trigramTable(const QString &table) { return table + QStringLiteral("__trigram"); }
    // The trigger that indexes each inserted row.
    static QString trigramInsertTrigger(const QString &table) { return trigramTable(table) + QStringLiteral("_insert"); }
    static constexpr int TrigramLength = 3;
    // How many rows' search text holds each character and pair of characters: answers the count
    // of a shorter search over the whole table.
    static QString gramTable(const QString &table) { return table + QStringLiteral("__grams"); }
    // Separates the columns' texts in the search text column; it never occurs in a needle that
    // column answers, so no match can span two columns.
    static constexpr QChar SearchTextSeparator = QChar(0x1f);
    // The column of a person-keyed table that marks a row as deleted.
    static QString archivedColumn() { return QStringLiteral("archived"); }
    // The unique index that keeps one row per person, and the table that keeps the rows set
    // aside when an older file's duplicates of one person were merged.
    static QString personIndex(const QString &table) { return table + QStringLiteral("_person_key"); }
    static QString mergedRowsTable(const QString &table) { return table + QStringLiteral("_merged"); }
    static QString quoted(const QString &identifier);

private:
    int m_version = 0;
    QHash<QString, TableInfo> m_tables;
    QStringList m_order;
};

namespace sql_text {

// TableCatalogue::quoted under the short name that keeps generated SQL readable.
inline QString q(const QString &identifier) { return TableCatalogue::quoted(identifier); }

}
