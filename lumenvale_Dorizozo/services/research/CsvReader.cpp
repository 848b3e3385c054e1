#include "services/research/CsvReader.h"

#include <algorithm>

namespace {

const QChar csvQuote(u'"');

bool isCsvLineBreak(QChar character)
{
    return character == QLatin1Char('\n') || character == QLatin1Char('\r');
}

bool hasOnlyEmptyCells(const QStringList &cells)
{
    return std::all_of(cells.cbegin(), cells.cend(), [](const QString &cell) { return cell.isEmpty(); });
}

// Walks the text once, a record at a time, counting lines as it goes.
class CsvRecordScanner
{
public:
    CsvRecordScanner(QStringView text, QChar separator)
        : m_text(text)
        , m_separator(separator)
    {
        if (m_text.startsWith(QChar(0xFEFF)))
            m_at = 1;
    }

    bool atEnd() const { return m_at >= m_text.size(); }

    // The next record; false when a quote in it never closes, with unclosedRow set to the row
    // where that quote opened and the scan moved on to the line after it.
    bool next(CsvRecord &record, qsizetype &unclosedRow)
    {
        record.row = m_line;
        record.cells.clear();
        QString cell;
        bool mayOpenQuote = true;
        while (!atEnd()) {
            const QChar character = m_text[m_at];
            if (character == m_separator) {
                record.cells.append(cell.trimmed());
                cell.clear();
                mayOpenQuote = true;
                ++m_at;
            } else if (isCsvLineBreak(character)) {
                skipLineBreak();
                break;
            } else if (character == csvQuote && mayOpenQuote) {
                cell.clear();
                mayOpenQuote = false;
                if (!readQuotedCell(cell, unclosedRow))
                    return false;
            } else {
                mayOpenQuote = mayOpenQuote && character.isSpace();
                cell.append(character);
                ++m_at;
            }
        }
        record.cells.append(cell.trimmed());
        return true;
    }

private:
    void skipLineBreak()
    {
        if (m_text[m_at] == QLatin1Char('\r') && m_at + 1 < m_text.size() && m_text[m_at + 1] == QLatin1Char('\n'))
            ++m_at;
        ++m_at;
        ++m_line;
    }

    // A closing quote that ends a cell written over several lines is followed by the end of the
    // cell; any other character means the quote opened a cell that never closed and this one
    // opens the next cell's quotes.
    bool closesCell(bool spannedLines) const
    {
        if (!spannedLines || atEnd())
            return true;
        const QChar after = m_text[m_at];
        return after == m_separator || isCsvLineBreak(after) || after.isSpace();
    }

    bool readQuotedCell(QString &cell, qsizetype &unclosedRow)
    {
        const qsizetype openedAt = m_at;
        const qsizetype openedLine = m_line;
        bool spannedLines = false;
        ++m_at;
        while (!atEnd()) {
            const QChar character = m_text[m_at];
            if (character == csvQuote) {
                if (m_at + 1 < m_text.size() && m_text[m_at + 1] == csvQuote) {
                    cell.append(csvQuote);
                    m_at += 2;
                    continue;
                }
                ++m_at;
                if (closesCell(spannedLines))
                    return true;
                break;
            }
            if (isCsvLineBreak(character)) {
                skipLineBreak();
                cell.append(QLatin1Char('\n'));
                spannedLines = true;
                continue;
            }
            cell.append(character);
            ++m_at;
        }
        unclosedRow = openedLine;
        moveToLineAfter(openedAt, openedLine);
        return false;
    }

    void moveToLineAfter(qsizetype position, qsizetype line)
    {
        m_at = position;
        m_line = line;
        while (!atEnd() && !isCsvLineBreak(m_text[m_at]))
            ++m_at;
        if (!atEnd())
            skipLineBreak();
    }

    QStringView m_text;
    QChar m_separator;
    qsizetype m_at = 0;
    qsizetype m_line = 1;
};

} // namespace

CsvRecords CsvReader::read(QStringView text, QChar separator, qsizetype maxRecords)
{
    CsvRecords result;
    CsvRecordScanner scanner(text, separator);
    CsvRecord record;
    while (!scanner.atEnd() && (maxRecords < 0 || result.records.size() < maxRecords)) {
        qsizetype unclosedRow = 0;
        if (!scanner.next(record, unclosedRow))
            result.unclosedQuoteRows.append(unclosedRow);
        else if (!hasOnlyEmptyCells(record.cells))
            result.records.append(record);
    }
    return result;
}
