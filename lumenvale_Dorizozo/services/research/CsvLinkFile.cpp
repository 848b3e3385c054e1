/*
 * Turns a CSV file into a table, or into a sentence saying why it can't be. read() deals with the
 * file itself and hands its bytes to ofBytes(), which decodes them and then parses the text; the
 * first step that fails ends the work with a failure and no table. The two background calls run
 * the same path on the bulk work pool.
 */
#include "services/research/CsvLinkFile.h"

#include "platform/BulkWorkPool.h"
#include "platform/WorkerResult.h"
#include "services/failure/FailureWords.h"
#include "services/research/CsvFileText.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

CsvLinkFile::Contents readHeader(const QUrl &fileURL)
{
    CsvLinkFile::Contents contents = CsvLinkFile::read(fileURL);
    // A failed read has no table, and its failure passes through unchanged.
    if (contents.table)
        contents.table->rows = {};
    return contents;
}

QList<CsvLinkFile::UnreadableRow> unreadableRowsOf(const CsvTable &table)
{
    QList<CsvLinkFile::UnreadableRow> unreadable;
    for (const CsvRecord &record : table.rows) {
        // The search stops at the first such cell, so a row is listed once however many it has.
        const auto cell = std::find_if(record.cells.cbegin(), record.cells.cend(), &CsvFileText::hasUnreadableLetters);
        if (cell != record.cells.cend())
            unreadable.append({record.row, *cell});
    }
    return unreadable;
}

// The bytes of a file up to the end of a line, enough to show its columns and first names.
QByteArray headOf(const QByteArray &bytes)
{
    constexpr qsizetype headBytes = 64 * 1024;
    if (bytes.size() <= headBytes)
        return bytes;
    // Cuts after the last line break within the first 64 KiB, whichever kind comes later, so no
    // line or multi-byte letter is split. Without a break there, both searches give -1 and the cut
    // falls at 64 KiB.
    const qsizetype lineEnd = std::max(bytes.lastIndexOf('\n', headBytes - 1), bytes.lastIndexOf('\r', headBytes - 1));
    return bytes.left(lineEnd < 0 ? headBytes : lineEnd + 1);
}

} // namespace

CsvLinkFile::Contents CsvLinkFile::read(const QUrl &fileURL, const QString &codePage)
{
    const QString name = fileURL.fileName();
    if (QFileInfo(fileURL.toLocalFile()).isDir())
        return {std::nullopt, QStringLiteral("“%1” is a folder, not a CSV file.").arg(name)};
    QFile file(fileURL.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, FailureWords::say({.failed = QStringLiteral("The file “%1” couldn’t be opened").arg(name), .retry = QStringLiteral("choose it again")},
                                                Failure::fromFile(file))};
    // One byte past the limit tells a file that is too large without reading all of it.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return {std::nullopt, QStringLiteral("The file “%1” is larger than 20 MB and can’t be imported. Split it into smaller files, "
                                             "or keep only the column of LinkedIn links, and import each file.")
                                  .arg(name)};
    return ofBytes(bytes, name, codePage);
}

CsvLinkFile::Contents CsvLinkFile::ofBytes(const QByteArray &bytes, const QString &fileName, const QString &codePage)
{
    const CsvFileText decoded = CsvFileText::decode(bytes, fileName, codePage);
    if (!decoded.text)
        return {std::nullopt, decoded.failure};
    CsvTable table = CsvTable::fromText(*decoded.text);
    // A header without cells means the text held no record.
    if (table.header.cells.isEmpty())
        return {std::nullopt, emptyFileMessage};
    // Without a code page reading, unreadableRows and head stay empty.
    if (!decoded.codePage)
        return {std::move(table), {}, std::nullopt, decoded.punctuation};
    // Must run before the table is moved into the result.
    QList<UnreadableRow> unreadable = unreadableRowsOf(table);
    return {std::move(table), {}, decoded.codePage, decoded.punctuation, std::move(unreadable), headOf(bytes)};
}

QCoro::Task<CsvLinkFile::Contents> CsvLinkFile::readInBackground(QUrl fileURL)
{
    // The empty code page is spelled out because default arguments don't apply through a function
    // pointer.
    co_return co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &CsvLinkFile::read, fileURL, QString()));
}

QCoro::Task<CsvLinkFile::Contents> CsvLinkFile::readHeaderInBackground(QUrl fileURL)
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &readHeader, fileURL));
}
