#include "services/research/CsvLinkFile.h"

#include "platform/WorkerResult.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace {

// The characters Windows-1252 puts at 0x80 to 0x9F; the five bytes it leaves unassigned keep
// their Latin-1 control characters. Every other byte is its Latin-1 character.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = code >= 0x80 && code < 0xA0 ? QChar(windows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

std::optional<QStringConverter::Encoding> byteOrderMarkEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringConverter::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

struct DecodedCsv
{
    std::optional<QString> text;
    QString failure;
    bool eightBit = false;
};

DecodedCsv decodeCsvBytes(const QByteArray &bytes, const QString &name)
{
    if (const std::optional<QStringConverter::Encoding> marked = byteOrderMarkEncoding(bytes)) {
        QStringDecoder decoder(*marked);
        return {decoder(bytes), {}};
    }
    if (bytes.contains('\0'))
        return {std::nullopt, QStringLiteral("The file “%1” isn’t a text file and can’t be imported.").arg(name)};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return {std::move(text), {}};
    return {fromWindows1252(bytes), {}, true};
}

CsvLinkFile::Contents readHeader(const QUrl &fileURL)
{
    CsvLinkFile::Contents contents = CsvLinkFile::read(fileURL);
    if (contents.table)
        contents.table->rows = {};
    return contents;
}

} // namespace

CsvLinkFile::Contents CsvLinkFile::read(const QUrl &fileURL)
{
    const QString name = fileURL.fileName();
    if (QFileInfo(fileURL.toLocalFile()).isDir())
        return {std::nullopt, QStringLiteral("“%1” is a folder, not a CSV file.").arg(name)};
    QFile file(fileURL.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("The file “%1” couldn’t be opened: %2").arg(name, file.errorString())};
    // One byte past the limit tells a file that is too large without reading all of it.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return {std::nullopt, QStringLiteral("The file “%1” is larger than 20 MB and can’t be imported.").arg(name)};
    const DecodedCsv decoded = decodeCsvBytes(bytes, name);
    if (!decoded.text)
        return {std::nullopt, decoded.failure};
    CsvTable table = CsvTable::fromText(*decoded.text);
    if (table.header.cells.isEmpty())
        return {std::nullopt, emptyFileMessage};
    return {std::move(table), {}, decoded.eightBit};
}

QCoro::Task<CsvLinkFile::Contents> CsvLinkFile::readInBackground(QUrl fileURL)
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&CsvLinkFile::read, fileURL));
}

QCoro::Task<CsvLinkFile::Contents> CsvLinkFile::readHeaderInBackground(QUrl fileURL)
{
    co_return co_await takeWorkerResult(QtConcurrent::run(&readHeader, fileURL));
}
