// What one CSV import did, as the one line the founder reads after it: people added (queued for
// research, or stored on the shortlist with the founder's messages), people already there
// (queued before, or repeated in the file), researched already or on the shortlist already (not
// added again), the rows skipped with why, and the people the server did not store.
#pragma once

#include "services/research/LinkedInProfileLink.h"

#include <QList>
#include <QString>
#include <QUrl>

struct CsvImportReport
{
    // Where the people an import adds go.
    enum class Destination { Research, Shortlist };

    Destination destination = Destination::Research;
    qsizetype added = 0;
    qsizetype alreadyThere = 0;
    qsizetype alreadyResearched = 0;
    // People with a row on the shortlist already: any row for the import without research; for
    // the link imports, a row the founder stored with their own messages, which no one researched.
    qsizetype onShortlist = 0;
    qsizetype withoutProfileLink = 0;
    qsizetype notAProfile = 0;
    qsizetype salesNavigator = 0;
    // Rows of the import without research that lack the name or a message.
    qsizetype withoutTexts = 0;
    // A row whose imported cells hold letters that could not be read (CsvFileText), with the
    // text that names its person, as read.
    struct UnreadableRow
    {
        qsizetype row = 0;
        QString name;
    };
    QList<UnreadableRow> unreadableRows;
    QList<qsizetype> unclosedQuoteRows;
    // People the server did not store.
    qsizetype failed = 0;

    qsizetype skippedRows() const;
    // A row skipped because its link cell is no profile link, counted by why.
    void countRefusal(LinkedInProfileLink::Refusal refusal);
    // Of the people just added, these were found researched already and left the queue again:
    // they count as researched, not as added.
    void countResearched(qsizetype researched);
    QString sentence() const;
    // What the screen says while a file is read, before the report.
    static QString readingSentence(const QUrl &file);
};
