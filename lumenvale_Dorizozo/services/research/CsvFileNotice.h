// What the column chooser says of how a CSV file's bytes were read, as it opens: of a file with
// lines in an 8-bit code page, which lines and the code page they are read in, guessed or chosen,
// and the rows holding a letter it has none for, which are left out where an imported cell holds
// one; lone bytes read as punctuation are said.
#pragma once

#include "services/research/CsvLinkFile.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct CsvFileNotice
{
    // Of a file with lines read in a code page: how, and the file's first lines (CsvLinkFile).
    std::optional<CsvFileText::CodePageReading> codePage;
    QByteArray head;
    // The sentences of letters not read and punctuation read; empty for a file all UTF-8.
    QString note;

    static CsvFileNotice of(const CsvLinkFile::Contents &contents);
    // "This file isn’t saved as UTF-8. It is read as …": the code page's lines, read in chosen.
    QString codePageText(const QString &chosen) const;
};
