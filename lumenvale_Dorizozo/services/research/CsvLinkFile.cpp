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
    if (contents.table)
        contents.table->rows = {};
    return contents;
}

QList<CsvLinkFile::UnreadableRow> unreadableRowsOf(const CsvTable &table)
{
    QList<CsvLinkFile::UnreadableRow> unreadable;
    for (const CsvRecord &record : table.rows) {
        const auto cell = std::find_if(record.cells.cbegin(), record.cells.cend(), &CsvFileText::hasUnreadableLetters);
        if (cell != record.cells.cend())
            unreadable.append({record.row, *cell});
    }
    return unreadable;
}

} // namespace

CsvLinkFile::Contents CsvLinkFile::read(const QUrl &fileURL)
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
    const CsvFileText decoded = CsvFileText::decode(bytes, name);
    if (!decoded.text)
        return {std::nullopt, decoded.failure};
    CsvTable table = CsvTable::fromText(*decoded.text);
    if (table.header.cells.isEmpty())
        return {std::nullopt, emptyFileMessage};
    QList<UnreadableRow> unreadable = decoded.reading == CsvFileText::Reading::Utf8WithStrayBytes ? unreadableRowsOf(table) : QList<UnreadableRow>();
    return {std::move(table), {}, decoded.reading, decoded.punctuation, std::move(unreadable)};
}

QCoro::Task<CsvLinkFile::Contents> CsvLinkFile::readInBackground(QUrl fileURL)
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &CsvLinkFile::read, fileURL));
}

QCoro::Task<CsvLinkFile::Contents> CsvLinkFile::readHeaderInBackground(QUrl fileURL)
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&bulkWorkPool(), &readHeader, fileURL));
}
