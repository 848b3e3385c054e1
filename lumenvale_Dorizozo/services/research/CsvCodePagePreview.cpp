/*
 * Collects the headers and up to three sample cells from the start of a file read in a given code
 * page. The bytes go through CsvLinkFile, and only rows its code page reading lists can give
 * samples.
 */
#include "services/research/CsvCodePagePreview.h"

#include "services/research/CsvLinkFile.h"

#include <QSet>

#include <algorithm>

namespace {

constexpr qsizetype shownNames = 3;

bool beyondAscii(const QString &cell)
{
    return std::any_of(cell.cbegin(), cell.cend(), [](QChar letter) { return letter.unicode() >= 0x80; });
}

} // namespace

CsvCodePagePreview CsvCodePagePreview::of(const QByteArray &head, const QString &codePage)
{
    const CsvLinkFile::Contents contents = CsvLinkFile::ofBytes(head, {}, codePage);
    // Without a table both lists stay empty.
    if (!contents.table)
        return {};
    CsvCodePagePreview preview{contents.table->header.cells, {}};
    const QList<qsizetype> rows = contents.codePage ? contents.codePage->rows : QList<qsizetype>();
    const QSet<qsizetype> readInCodePage(rows.cbegin(), rows.cend());
    for (const CsvRecord &record : contents.table->rows) {
        if (!readInCodePage.contains(record.row))
            continue;
        for (const QString &cell : record.cells) {
            // The limit is tested for each cell because one row can fill the list. U+FFFD counts
            // as beyond ASCII too, so cells with unreadable letters can be shown.
            if (preview.names.size() < shownNames && beyondAscii(cell) && !preview.names.contains(cell))
                preview.names.append(cell);
        }
        if (preview.names.size() == shownNames)
            break;
    }
    return preview;
}
