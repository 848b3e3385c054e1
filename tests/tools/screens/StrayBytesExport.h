// CRM exports not all in UTF-8, read as the imports read them, for the column chooser as it opens
// on such a file: by default one in UTF-8 with a Windows-1252 name and Windows punctuation.
#pragma once

#include "services/research/CsvFileNotice.h"
#include "services/research/CsvLinkFile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// Headers and notice come from one read of the same bytes, so they describe the same file.
struct StrayBytesExport
{
    QStringList headers;
    CsvFileNotice notice;

    // In Bj\xF6rn the lone F6 before an r cannot be UTF-8, while \xC3\xB6 in the same row is. The
    // literal is split before 10? because a hex escape takes every hex digit that follows and
    // would swallow the 10.
    static constexpr const char *strayByteBytes = "Name,LinkedIn,Connection note,Cold message\r\n"
                                                  "Lena S\xC3\xB8rensen,https://www.linkedin.com/in/lena-sorensen,Hi Lena,Coffee in Copenhagen?\r\n"
                                                  "Bj\xF6rn Ek,https://www.linkedin.com/in/bjorn-ek,Hej Bj\xC3\xB6rn,Fika next week?\r\n"
                                                  "Zo\xC3\xAB Bront\xC3\xAB,https://www.linkedin.com/in/zoe-bronte,Hi Zo\xC3\xAB,Let\x92s meet at\xA0" "10?\r\n";
    // The header row holds bytes beyond ASCII too, so the column names themselves depend on how
    // the file is decoded.
    static constexpr const char *czechCodePageBytes = "Jm\xE9no,LinkedIn,Zpr\xE1va k \x9E\xE1" "dosti,Studen\xE1 zpr\xE1va\r\n"
                                                      "Anton\xEDn Dvo\xF8\xE1k,https://www.linkedin.com/in/antonin-dvorak,Dobr\xFD den,K\xE1va?\r\n"
                                                      "Ji\xF8\xED \x8A" "tastn\xFD,https://www.linkedin.com/in/jiri-stastny,Ahoj Ji\xF8\xED,\xC8" "aj?\r\n";
    static constexpr const char *headerlessCodePageBytes = "https://www.linkedin.com/in/lena-sorensen,Lena S\xF8rensen,Hi Lena,Coffee in Copenhagen?\r\n";

    static StrayBytesExport read(const char *bytes = strayByteBytes)
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("crm-export.csv")));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        // Closing flushes the bytes to disk before the reader opens the file by its path.
        file.close();
        const CsvLinkFile::Contents contents = CsvLinkFile::read(QUrl::fromLocalFile(file.fileName()));
        // Without a table the headers stay empty, but the notice is still built. QTemporaryDir
        // removes the folder on return, so the reading has to be finished by then.
        return {contents.table ? contents.table->header.cells : QStringList(), CsvFileNotice::of(contents)};
    }
};
