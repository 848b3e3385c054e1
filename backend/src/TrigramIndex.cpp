/*
 * Turns a needle into a full-text query over the folded columns and finds out how many rows it
 * matches. match() builds the query, and condition() and binds() must be used together, since the
 * run length decides how many placeholders there are. count() and findsFewRows() look in the
 * context's count cache under the same key before they read the index.
 */
#include "TrigramIndex.h"

#include "BackendContext.h"
#include "SqliteDatabase.h"
#include "TrigramRun.h"

using sql_text::q;

namespace {

// Above this many characters a needle is asked as a run of trigrams, which reads two or more
// position lists fewer than the phrase; up to five the phrase is as quick.
constexpr int LongestPhrase = 5;

} // namespace

QString TrigramMatch::condition(const QString &index) const
{
    if (runLength == 0)
        return QStringLiteral("%1 MATCH ?").arg(index);
    return QStringLiteral("%1 MATCH ? AND dz_trigram_run(%1, ?)").arg(index);
}

QVariantList TrigramMatch::binds() const
{
    if (runLength == 0)
        return {expression};
    return {expression, runLength};
}

QString TrigramMatch::key() const
{
    // The length is part of the key because different needles can share an expression: seven and
    // eight times "a" both ask for "aaa" three times.
    return expression + QChar(0x1f) + QString::number(runLength);
}

QStringList TrigramIndex::indexedColumns(const TableInfo &table)
{
    QStringList columns;
    for (const QString &column : table.searchColumns)
        columns.append(q(TableCatalogue::shadowColumn(column)));
    return columns;
}

TrigramMatch TrigramIndex::match(const QStringList &columns, const QString &needle)
{
    QStringList indexed;
    for (const QString &column : columns) {
        if (!indexed.contains(TableCatalogue::shadowColumn(column)))
            indexed.append(TableCatalogue::shadowColumn(column));
    }
    const QString scope = QStringLiteral("{%1} : ").arg(indexed.join(QLatin1Char(' ')));
    // Counted in code points, not UTF-16 units, so a character stored as a surrogate pair counts
    // once.
    const int length = int(needle.toUcs4().size());
    if (length > LongestPhrase)
        return {scope + QLatin1Char('(') + TrigramRun::expression(needle) + QLatin1Char(')'), length};
    QString phrase = needle;
    // A quote inside an FTS5 string is written twice: a"b becomes "a""b", so the needle cannot end
    // its own phrase.
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return {scope + QLatin1Char('"') + phrase + QLatin1Char('"'), 0};
}

QString TrigramIndex::rowidCondition(const TableInfo &table, const TrigramMatch &match)
{
    const QString index = q(TableCatalogue::trigramTable(table.name));
    return QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE %2)").arg(index, match.condition(index));
}

QString TrigramIndex::countKey(const TableInfo &table, const TrigramMatch &match)
{
    // The table's index name keeps equal needles on different tables apart in the cache.
    return TableCatalogue::trigramTable(table.name) + QChar(0x1f) + match.key();
}

qint64 TrigramIndex::count(const TableInfo &table, const TrigramMatch &match, ApiError *error)
{
    const QString key = countKey(table, match);
    // A negative value means the count is not cached.
    if (const qint64 known = m_context.cachedCount(key); known >= 0)
        return known;
    const QString index = q(TableCatalogue::trigramTable(table.name));
    SqliteStatement statement = m_context.db().prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(index, match.condition(index)));
    statement.bindAll(match.binds());
    // A count query yields one row whenever it succeeds, even for no matches, so a missing row is
    // a failure. If the statement was never prepared, the message comes from the connection.
    if (!statement.next()) {
        *error = ApiError::databaseFailure(statement.isValid() ? statement.error() : m_context.db().lastError());
        return -1;
    }
    m_context.rememberCount(key, statement.int64(0));
    return statement.int64(0);
}

bool TrigramIndex::findsFewRows(const TableInfo &table, const TrigramMatch &match)
{
    if (const qint64 known = m_context.cachedCount(countKey(table, match)); known >= 0)
        return known < FewRows;
    // The full count goes into the cache, where the later count() finds it. A failed one gives -1
    // and answers no.
    if (match == m_counted) {
        ApiError ignored;
        const qint64 total = count(table, match, &ignored);
        return total >= 0 && total < FewRows;
    }
    const QString index = q(TableCatalogue::trigramTable(table.name));
    // The inner LIMIT ends the search at FewRows matches, so a result of 1000 means "1000 or more"
    // and answers no. It is not cached, because it may fall short of the true total.
    SqliteStatement statement = m_context.db().prepare(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT %3)")
                                                           .arg(index, match.condition(index))
                                                           .arg(FewRows));
    statement.bindAll(match.binds());
    return statement.next() && statement.int64(0) < FewRows;
}
