#include "services/research/CsvLinkFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QRegularExpression>
#include <QStringDecoder>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

// Lines split at every line-break character; a CR LF pair leaves an empty part between them.
QStringList csvLinesOf(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(lineBreak);
}

bool isCsvSpace(QChar character)
{
    return character.isSpace() && character != QLatin1Char('\n') && character != QLatin1Char('\r')
        && character != QChar(0x2028) && character != QChar(0x2029) && character != QChar(0x0085)
        && character != QChar(0x000B) && character != QChar(0x000C);
}

// Trims spaces and tabs (and the other Unicode spaces) but not line breaks.
QString trimCsvSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isCsvSpace(text[begin]))
        ++begin;
    while (end > begin && isCsvSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isBlankCsvLine(const QString &line)
{
    return trimCsvSpaces(line).isEmpty();
}

// The path, query and fragment of a cell that names a LinkedIn page a browser may open: the
// scheme, when there is one, is http or https, and the host is linkedin.com or one of its
// subdomains. Nothing for any other cell.
std::optional<QString> openableLinkedInPath(const QString &cell)
{
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    QString rest = cell;
    const QRegularExpressionMatch scheme = schemePrefix.match(cell);
    if (scheme.hasMatch()) {
        const QString name = scheme.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https"))
            return std::nullopt;
        rest = cell.mid(scheme.capturedLength());
        if (!rest.startsWith(QLatin1String("//")))
            return std::nullopt;
        rest = rest.mid(2);
    }
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    const qsizetype end = rest.indexOf(authorityEnd);
    QString host = end >= 0 ? rest.left(end) : rest;
    // A user part ("linkedin.com@elsewhere") would send the browser to another host.
    if (host.contains(QLatin1Char('@')))
        return std::nullopt;
    const qsizetype portAt = host.indexOf(QLatin1Char(':'));
    if (portAt >= 0)
        host.truncate(portAt);
    host = host.toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host != QLatin1String("linkedin.com") && !host.endsWith(QLatin1String(".linkedin.com")))
        return std::nullopt;
    return end >= 0 ? rest.mid(end) : QString();
}

bool isCsvRecordBlank(const QStringList &cells)
{
    return std::all_of(cells.cbegin(), cells.cend(), [](const QString &cell) { return cell.isEmpty(); });
}

} // namespace

CsvLinkFile::Text CsvLinkFile::read(const QUrl &fileURL)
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
    if (bytes.contains('\0'))
        return {std::nullopt, QStringLiteral("The file “%1” isn’t a text file and can’t be imported.").arg(name)};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return {std::nullopt, QStringLiteral("The file “%1” couldn’t be opened because it isn’t in the correct format (UTF-8).").arg(fileURL.fileName())};
    return {std::move(text), {}};
}

QCoro::Task<CsvLinkFile::Text> CsvLinkFile::readInBackground(QUrl fileURL)
{
    co_return co_await QtConcurrent::run(&CsvLinkFile::read, fileURL);
}

std::optional<QString> CsvLinkFile::headerLine(const QString &text)
{
    for (const QString &line : csvLinesOf(text)) {
        if (!isBlankCsvLine(line))
            return line;
    }
    return std::nullopt;
}

CsvLinkFile::ColumnLinks CsvLinkFile::linksInColumn(const QString &text, qsizetype columnIndex)
{
    QStringList dataRows = csvLinesOf(text).mid(1);
    dataRows.removeIf(&isBlankCsvLine);
    ColumnLinks links;
    links.dataRowCount = dataRows.size();
    for (const QString &row : std::as_const(dataRows)) {
        const QStringList fields = parseCSVLine(row);
        if (columnIndex >= fields.size()) {
            ++links.rowErrors;
            continue;
        }
        const QString cell = fields[columnIndex].trimmed();
        if (isImportableLink(cell))
            links.entries.append(InvestorData::pending(cell));
    }
    return links;
}

bool CsvLinkFile::isImportableLink(const QString &cell)
{
    if (!cell.contains(QLatin1String("linkedin.com")) && !cell.contains(QLatin1String("http")))
        return false;
    return openableLinkedInPath(cell).has_value();
}

bool CsvLinkFile::isProfileLink(const QString &cell)
{
    const std::optional<QString> path = openableLinkedInPath(cell);
    if (!path || !path->startsWith(QLatin1String("/in/"), Qt::CaseInsensitive))
        return false;
    const QChar first = path->size() > 4 ? path->at(4) : QChar();
    return !first.isNull() && first != QLatin1Char('/') && first != QLatin1Char('?') && first != QLatin1Char('#');
}

QList<QStringList> CsvLinkFile::parseCSVRows(const QString &text)
{
    QList<QStringList> records;
    QStringList cells;
    QString cell;
    bool inQuotes = false;
    const auto finishRecord = [&] {
        cells.append(trimCsvSpaces(cell));
        cell.clear();
        if (!isCsvRecordBlank(cells))
            records.append(cells);
        cells.clear();
    };
    qsizetype at = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (; at < text.size(); ++at) {
        const QChar character = text[at];
        const bool lineBreak = character == QLatin1Char('\n') || character == QLatin1Char('\r');
        if (character == QLatin1Char('"')) {
            if (inQuotes && at + 1 < text.size() && text[at + 1] == QLatin1Char('"')) {
                cell.append(character);
                ++at;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (lineBreak) {
            // A CR LF pair is one break, inside quotes and out.
            if (character == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n'))
                ++at;
            if (inQuotes)
                cell.append(QLatin1Char('\n'));
            else
                finishRecord();
        } else if (character == QLatin1Char(',') && !inQuotes) {
            cells.append(trimCsvSpaces(cell));
            cell.clear();
        } else {
            cell.append(character);
        }
    }
    finishRecord();
    return records;
}

QStringList CsvLinkFile::parseCSVLine(const QString &line)
{
    QStringList fields;
    QString field;
    bool inQuotes = false;
    const QChar quote(u'"');
    std::optional<QChar> previous;
    for (const QChar character : line) {
        if (character == quote) {
            if (!inQuotes) {
                inQuotes = true;
            } else if (previous == quote) {
                // Right after the opening quote, a second quote is a literal one.
                field.append(character);
                previous.reset();
                continue;
            } else {
                inQuotes = false;
            }
        } else if (character == QLatin1Char(',') && !inQuotes) {
            fields.append(trimCsvSpaces(field));
            field.clear();
        } else {
            field.append(character);
        }
        previous = character;
    }
    fields.append(trimCsvSpaces(field));
    return fields;
}
