// A CRM export in UTF-8 with a stray Windows byte in one name and Windows punctuation in two
// messages, read as the imports read it, for the column chooser as it opens on such a file.
#pragma once

#include "services/research/CsvFileNotice.h"
#include "services/research/CsvLinkFile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

struct StrayBytesExport
{
    QStringList headers;
    CsvFileNotice notice;

    static StrayBytesExport read()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("crm-export.csv")));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("Name,LinkedIn,Connection note,Cold message\r\n"
                   "Lena S\xC3\xB8rensen,https://www.linkedin.com/in/lena-sorensen,Hi Lena,Coffee in Copenhagen?\r\n"
                   "Bj\xF6rn Ek,https://www.linkedin.com/in/bjorn-ek,Hej Bj\xC3\xB6rn,Fika next week?\r\n"
                   "Zo\xC3\xAB Bront\xC3\xAB,https://www.linkedin.com/in/zoe-bronte,Hi Zo\xC3\xAB,Let\x92s meet at\xA0" "10?\r\n");
        file.close();
        const CsvLinkFile::Contents contents = CsvLinkFile::read(QUrl::fromLocalFile(file.fileName()));
        return {contents.table ? contents.table->header.cells : QStringList(), CsvFileNotice::of(contents)};
    }
};
