#include "TrigramIndex.h"

#include "SqliteDatabase.h"

using sql_text::q;

QStringList TrigramIndex::indexedColumns(const TableInfo &table)
{
    QStringList columns;
    for (const QString &column : table.searchColumns)
        columns.append(q(TableCatalogue::shadowColumn(column)));
    return columns;
}

QString TrigramIndex::matchExpression(const QStringList &columns, const QString &needle)
{
    QStringList indexed;
    for (const QString &column : columns) {
        if (!indexed.contains(TableCatalogue::shadowColumn(column)))
            indexed.append(TableCatalogue::shadowColumn(column));
    }
    QString phrase = needle;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("{%1} : \"%2\"").arg(indexed.join(QLatin1Char(' ')), phrase);
}

QString TrigramIndex::rowidCondition(const TableInfo &table)
{
    return QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)").arg(q(TableCatalogue::trigramTable(table.name)));
}

QString TrigramIndex::countStatement(const TableInfo &table)
{
    return QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH ?").arg(q(TableCatalogue::trigramTable(table.name)));
}

bool TrigramIndex::findsFewRows(const TableInfo &table, const QString &match)
{
    SqliteStatement statement = m_db.prepare(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH ? LIMIT %2)")
                                                 .arg(q(TableCatalogue::trigramTable(table.name)))
                                                 .arg(FewRows));
    statement.bind(1, match);
    return statement.next() && statement.int64(0) < FewRows;
}
