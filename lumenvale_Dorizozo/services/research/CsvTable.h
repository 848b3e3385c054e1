// A CSV file's table as the imports see it: the separator it was written with (",", ";" or a
// tab, as spreadsheet programs choose by region), its header record, which may follow lines of
// notes (as in LinkedIn's Connections export), and the data records below the header.
#pragma once

#include "services/research/CsvReader.h"

#include <QList>
#include <QStringView>

struct CsvTable
{
    QChar separator = QLatin1Char(',');
    // No cells when the text holds no record. In a file without a header row (its first record
    // already holds links) the names are the first record's values, which is also the first row.
    CsvRecord header;
    bool hasHeaderRow = true;
    QList<CsvRecord> rows;
    // Rows below the header where a quote cannot close; their records are not in rows.
    QList<qsizetype> unclosedQuoteRows;

    // The separator is the one that gives most records one width of several cells. The header
    // is the first record that reads as one: it names at least two of its columns and is as
    // wide as most records are, or one cell short (a hand-written header over rows that end in
    // a separator) unless the record below has that last cell filled, which makes the short one
    // a line of notes. Notes are narrower, or a title that a spreadsheet padded with separators.
    static CsvTable fromText(QStringView text);
};
