// How many rows of a table hold each character and each pair of adjacent characters in their
// folded search text: the exact count of a one- or two-character search over the whole table,
// read from one row instead of testing every row's text. Triggers calling dz_grams keep the
// counts; a bulk insert pauses them and counts the table afresh in one pass.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class SqliteDatabase;
struct TableInfo;

// A trigger keeping the counts: its name and the statement that creates it.
struct SearchGramTrigger
{
    QString name;
    QString sql;
};

class SearchGrams
{
public:
    // The longest needle the counts answer, in characters after folding.
    static constexpr int MaxLength = 2;

    // dz_grams(text): the text's distinct characters and character pairs as a JSON array of
    // strings. Pairs that hold the search text separator are left out: no needle holds it.
    static QByteArray jsonArray(const char *utf8, qsizetype size);

    // The statement that creates a table's count table.
    static QString createTable(const TableInfo &table);
    // The triggers that keep a table's counts: an inserted row adds its grams, a deleted one takes
    // them away, a changed search text does both.
    static QList<SearchGramTrigger> triggers(const TableInfo &table);
    // The triggers a bulk insert takes away: those that count inserted and refolded rows.
    static QStringList bulkPausedTriggers(const TableInfo &table);
    // Counts every row's grams afresh, replacing what the count table held.
    static bool recount(SqliteDatabase &db, const TableInfo &table, QString *error);
    // How many rows hold the folded needle (one or two characters), or -1 with the error.
    static qint64 rowsHolding(SqliteDatabase &db, const TableInfo &table, const QString &needle, QString *error);
};
