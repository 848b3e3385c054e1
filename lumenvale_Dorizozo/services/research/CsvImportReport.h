// What one CSV import did, as the one line the founder reads after it: people added, people
// already there (queued before, or repeated in the file), people researched already (not queued
// again), and the rows skipped with why.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

struct CsvImportReport
{
    qsizetype added = 0;
    qsizetype alreadyThere = 0;
    qsizetype alreadyResearched = 0;
    qsizetype withoutProfileLink = 0;
    qsizetype notAProfile = 0;
    qsizetype salesNavigator = 0;
    // Links with letters outside ASCII in a file read as Windows-1252: they may be misread.
    qsizetype unsureCharacters = 0;
    QList<qsizetype> unclosedQuoteRows;

    qsizetype skippedRows() const;
    // Of the people just added, these were found researched already and left the queue again:
    // they count as researched, not as added.
    void countResearched(qsizetype researched);
    QString sentence() const;
    // What the screen says while a file is read, before the report.
    static QString readingSentence(const QUrl &file);
};
