#include "TrigramIndex.h"

#include "BackendContext.h"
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

QString TrigramIndex::countKey(const TableInfo &table, const QString &match)
{
    return TableCatalogue::trigramTable(table.name) + QChar(0x1f) + match;
}

qint64 TrigramIndex::count(const TableInfo &table, const QString &match, ApiError *error)
{
    const QString key = countKey(table, match);
    if (const qint64 known = m_context.cachedCount(key); known >= 0)
        return known;
    SqliteStatement statement = m_context.db().prepare(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH ?").arg(q(TableCatalogue::trigramTable(table.name))));
    statement.bind(1, match);
    if (!statement.next()) {
        *error = ApiError::databaseFailure(statement.isValid() ? statement.error() : m_context.db().lastError());
        return -1;
    }
    m_context.rememberCount(key, statement.int64(0));
    return statement.int64(0);
}

bool TrigramIndex::findsFewRows(const TableInfo &table, const QString &match)
{
    if (const qint64 known = m_context.cachedCount(countKey(table, match)); known >= 0)
        return known < FewRows;
    if (match == m_counted) {
        ApiError ignored;
        const qint64 total = count(table, match, &ignored);
        return total >= 0 && total < FewRows;
    }
    SqliteStatement statement = m_context.db().prepare(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH ? LIMIT %2)")
                                                           .arg(q(TableCatalogue::trigramTable(table.name)))
                                                           .arg(FewRows));
    statement.bind(1, match);
    return statement.next() && statement.int64(0) < FewRows;
}
