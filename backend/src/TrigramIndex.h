// The trigram index over a table's folded search columns as searches use it: which rows hold a
// needle, whether they are few enough to read by rowid rather than by the name-ordered scan, and
// how many there are, all from the index. Exact counts are kept in the context's count cache.
#pragma once

#include "TableCatalogue.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class BackendContext;
struct ApiError;

// A contains-search as the index is asked it: the match expression, limited to the searched
// columns' folded copies, and for a needle of six characters or more its length, which
// `dz_trigram_run` needs to check where its trigrams stand. Nothing in the needle is query syntax.
struct TrigramMatch
{
    QString expression;
    int runLength = 0; // 0: the expression is the needle's one phrase

    bool isEmpty() const { return expression.isEmpty(); }
    // The rows of the index (named, quoted) that hold the needle, with placeholders for binds().
    QString condition(const QString &index) const;
    QVariantList binds() const;
    QString key() const;
    bool operator==(const TrigramMatch &) const = default;
};

class TrigramIndex
{
public:
    explicit TrigramIndex(BackendContext &context) : m_context(context) {}

    // Below this many matching rows a page is read by rowid from the index; from it on the
    // matches are dense enough that the scan in page order finds a page sooner.
    static constexpr int FewRows = 1000;

    // The index's columns, quoted: the folded copies of the search columns, named as in the table.
    static QStringList indexedColumns(const TableInfo &table);
    // Up to five characters the needle is one phrase of all its trigrams; a longer one is asked
    // as a run of a few of them.
    static TrigramMatch match(const QStringList &columns, const QString &needle);
    // The table's rows the match finds, with placeholders for its binds.
    static QString rowidCondition(const TableInfo &table, const TrigramMatch &match);

    // The request will ask how many rows this match finds: deciding whether they are few then
    // counts them all at once, and the count is read once.
    void willCount(const TrigramMatch &match) { m_counted = match; }
    // Whether the index finds fewer than FewRows rows; unless the count is known or wanted, it
    // stops counting there. A failed read says no, and the search falls back to the scan.
    bool findsFewRows(const TableInfo &table, const TrigramMatch &match);
    // How many rows the match finds, or -1 (and the error) when the index cannot be read.
    qint64 count(const TableInfo &table, const TrigramMatch &match, ApiError *error);

private:
    static QString countKey(const TableInfo &table, const TrigramMatch &match);

    BackendContext &m_context;
    TrigramMatch m_counted;
};
