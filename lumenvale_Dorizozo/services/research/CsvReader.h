// The records of CSV text, read as spreadsheet programs write and read them (RFC 4180, leniently):
// a quote opens a field only at its start (elsewhere it is a character, as in an inch mark 7"),
// "" inside quotes is one quote, quoted line breaks stay in their cell, and a quote that cannot
// close within its record costs only that record, which is named by its row.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

struct CsvRecord
{
    // The line of the file the record starts on, counted from 1.
    qsizetype row = 0;
    QStringList cells;
};

struct CsvRecords
{
    // The records with any cell that is not blank, in file order.
    QList<CsvRecord> records;
    // The rows where a quote opens a cell and cannot close within its record; those records are
    // left out.
    QList<qsizetype> unclosedQuoteRows;
};

class CsvReader
{
public:
    // Reads up to maxRecords records (all when negative). Cells are trimmed of spaces and tabs;
    // a line break inside quotes becomes "\n"; a leading byte-order mark is skipped. A quoted cell
    // over several lines ends at a quote followed by the end of the cell; with a width given, the
    // record it makes must also have that many cells, or its first quote is taken as one that
    // never closes (a stray quote that only an inch mark rows later seemed to close).
    static CsvRecords read(QStringView text, QChar separator, qsizetype maxRecords = -1, qsizetype width = 0);
};
