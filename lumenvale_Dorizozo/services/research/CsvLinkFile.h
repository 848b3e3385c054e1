// A CSV file of LinkedIn links as both imports read it: its bytes decoded (CsvFileText) and read
// as a table.
#pragma once

#include "services/research/CsvFileText.h"
#include "services/research/CsvTable.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class CsvLinkFile
{
public:
    // A data row with a letter that cannot be read, and the first of its cells that holds one.
    struct UnreadableRow
    {
        qsizetype row = 0;
        QString cell;
    };

    // The table of a file, or why it could not be read.
    struct Contents
    {
        std::optional<CsvTable> table;
        QString failure;
        // How the lines that are no UTF-8 were read (CsvFileText), and the lone bytes read as punctuation.
        std::optional<CsvFileText::CodePageReading> codePage;
        QList<CsvFileText::ReadPunctuation> punctuation;
        // Of a file read in a code page, the data rows holding a letter it has none for, in file order.
        QList<UnreadableRow> unreadableRows;
        // Of a file read in a code page, its first lines as bytes, to show them read in another.
        QByteArray head;
    };

    static constexpr qint64 maxFileBytes = 20 * 1024 * 1024;
    static inline const QString emptyFileMessage = QStringLiteral("CSV file is empty or contains only empty lines");

    // A folder, a file over maxFileBytes, bytes that are not CSV text (CsvFileText) or a file
    // without a record fails like one that cannot be opened, with a sentence that says which.
    // codePage: the one the founder chose for the lines that are no UTF-8 (CsvFileText).
    static Contents read(const QUrl &fileURL, const QString &codePage = {});
    // The contents of bytes already read, named as the file they came from.
    static Contents ofBytes(const QByteArray &bytes, const QString &fileName, const QString &codePage);
    // read() on a worker thread, so a large file never blocks the window.
    static QCoro::Task<Contents> readInBackground(QUrl fileURL);
    // readInBackground() for the header alone: the data rows are dropped on the worker, since
    // freeing a long file's records would hold up the window as long as reading them.
    static QCoro::Task<Contents> readHeaderInBackground(QUrl fileURL);
};
