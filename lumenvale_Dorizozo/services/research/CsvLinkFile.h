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
        // How the file's bytes read (CsvFileText), and the lone bytes read as punctuation.
        CsvFileText::Reading reading = CsvFileText::Reading::Utf8;
        QList<CsvFileText::ReadPunctuation> punctuation;
        // Of a UTF-8 file with stray bytes, the data rows holding one, in file order.
        QList<UnreadableRow> unreadableRows;
    };

    static constexpr qint64 maxFileBytes = 20 * 1024 * 1024;
    static inline const QString emptyFileMessage = QStringLiteral("CSV file is empty or contains only empty lines");

    // A folder, a file over maxFileBytes, bytes that are not CSV text (CsvFileText) or a file
    // without a record fails like one that cannot be opened, with a sentence that says which.
    static Contents read(const QUrl &fileURL);
    // read() on a worker thread, so a large file never blocks the window.
    static QCoro::Task<Contents> readInBackground(QUrl fileURL);
    // readInBackground() for the header alone: the data rows are dropped on the worker, since
    // freeing a long file's records would hold up the window as long as reading them.
    static QCoro::Task<Contents> readHeaderInBackground(QUrl fileURL);
};
