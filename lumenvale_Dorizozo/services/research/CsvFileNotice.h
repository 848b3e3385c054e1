// What the column chooser says of how a CSV file's bytes were read, as it opens: a file in an
// 8-bit code page throughout is told to be saved as UTF-8 and the import of the founder's own
// messages is not offered; a UTF-8 file with stray bytes names the rows holding them, which are
// left out where an imported cell holds one; lone bytes read as punctuation are said.
#pragma once

#include "services/research/CsvLinkFile.h"

#include <QString>

struct CsvFileNotice
{
    // The file reads as a code page throughout (CsvFileText::unreadableLettersNotice).
    bool codePage = false;
    // The sentences for any other file whose bytes were not all UTF-8; empty for one that was.
    QString note;

    static CsvFileNotice of(const CsvLinkFile::Contents &contents);
};
