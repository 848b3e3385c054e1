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
    // No cells when the text holds no record.
    CsvRecord header;
    QList<CsvRecord> rows;
    // Rows below the header where a quote never closes; their records are not in rows.
    QList<qsizetype> unclosedQuoteRows;

    // The separator is the one that gives most records one width of several cells; the header
    // is the first record as wide as most records are, give or take a last empty cell that a
    // hand-written row leaves out. Lines of notes above it have a single cell.
    static CsvTable fromText(QStringView text);
};
