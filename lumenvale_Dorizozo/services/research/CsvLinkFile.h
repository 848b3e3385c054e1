// A CSV file of LinkedIn links as the imports read it: UTF-8 text, lines split at every line
// break, blank lines dropped, quote-aware comma-separated fields, and the cells of one column
// that name a LinkedIn page a browser may open. Records whose quoted cells run over several
// lines (messages) are read by parseCSVRows.
#pragma once

#include "services/research/InvestorData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class CsvLinkFile
{
public:
    // The text of a file, or why it could not be read.
    struct Text
    {
        std::optional<QString> text;
        QString failure;
    };

    // The links of one column: every data row (the lines after the first, blank ones dropped),
    // the pending entries made of cells that hold a link, and the rows without that column.
    struct ColumnLinks
    {
        qsizetype dataRowCount = 0;
        QList<InvestorData> entries;
        qsizetype rowErrors = 0;
    };

    static constexpr qint64 maxFileBytes = 20 * 1024 * 1024;

    // A folder, a file over maxFileBytes, one holding NUL bytes (not text) or one that is not
    // valid UTF-8 fails like one that cannot be opened, with a sentence that says which.
    static Text read(const QUrl &fileURL);
    // read() on a worker thread, so a large file never blocks the window.
    static QCoro::Task<Text> readInBackground(QUrl fileURL);
    // The first line with more than white space in it.
    static std::optional<QString> headerLine(const QString &text);
    static ColumnLinks linksInColumn(const QString &text, qsizetype columnIndex);

    // One line as fields: commas split, double quotes group, each field trimmed of spaces.
    static QStringList parseCSVLine(const QString &line);
    // A cell mentions a link ("linkedin.com" or "http") and is one that may be opened: no scheme
    // or http(s), and the host linkedin.com or one of its subdomains.
    static bool isImportableLink(const QString &cell);
    // A LinkedIn member profile a browser may open: no scheme or http(s), the host linkedin.com
    // or one of its subdomains, and a path "/in/<identifier>".
    static bool isProfileLink(const QString &cell);

    // The whole text as records of cells: a leading byte-order mark is skipped; quoted cells
    // may hold commas and line breaks (each CR LF, CR or LF inside quotes becomes one "\n"); ""
    // inside quotes stands for one "; cells are trimmed of spaces; blank records are dropped.
    static QList<QStringList> parseCSVRows(const QString &text);
};
