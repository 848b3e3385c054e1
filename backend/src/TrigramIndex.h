// The trigram index over a table's folded search columns as searches use it: which rows hold a
// needle, whether they are few enough to read by rowid rather than by the name-ordered scan, and
// how many there are, all from the index. Exact counts are kept in the context's count cache.
#pragma once

#include "TableCatalogue.h"

#include <QString>
#include <QStringList>

class BackendContext;
struct ApiError;

class TrigramIndex
{
public:
    explicit TrigramIndex(BackendContext &context) : m_context(context) {}

    // Below this many matching rows a page is read by rowid from the index; from it on the
    // matches are dense enough that the scan in page order finds a page sooner.
    static constexpr int FewRows = 1000;

    // The index's columns, quoted: the folded copies of the search columns, named as in the table.
    static QStringList indexedColumns(const TableInfo &table);
    // The needle as one quoted phrase limited to the columns' folded copies, so nothing in it is
    // query syntax.
    static QString matchExpression(const QStringList &columns, const QString &needle);
    // The rows the match expression (bound to the one placeholder) finds.
    static QString rowidCondition(const TableInfo &table);

    // The request will ask how many rows this match finds: deciding whether they are few then
    // counts them all at once, and the count is read once.
    void willCount(const QString &match) { m_counted = match; }
    // Whether the index finds fewer than FewRows rows; unless the count is known or wanted, it
    // stops counting there. A failed read says no, and the search falls back to the scan.
    bool findsFewRows(const TableInfo &table, const QString &match);
    // How many rows the match finds, or -1 (and the error) when the index cannot be read.
    qint64 count(const TableInfo &table, const QString &match, ApiError *error);

private:
    static QString countKey(const TableInfo &table, const QString &match);

    BackendContext &m_context;
    QString m_counted;
};
