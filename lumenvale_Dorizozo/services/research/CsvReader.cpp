#include "services/research/CsvReader.h"

#include <algorithm>
#include <optional>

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
    CsvRecordScanner(QStringView text, QChar separator, qsizetype width)
        : m_text(text)
        , m_separator(separator)
        , m_width(width)
    {
        if (m_text.startsWith(QChar(0xFEFF)))
            m_at = 1;
    }

    bool atEnd() const { return m_at >= m_text.size(); }

    // The next record; false when a quote in it cannot close within it, with unclosedRow set to
    // the row where that quote opened and the scan moved on to the line after it.
    bool next(CsvRecord &record, qsizetype &unclosedRow)
    {
        record.row = m_line;
        record.cells.clear();
        m_spanningQuote.reset();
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
        if (m_spanningQuote && m_width > 0 && record.cells.size() != m_width) {
            unclosedRow = m_spanningQuote->line;
            moveToLineAfter(m_spanningQuote->position, m_spanningQuote->line);
            return false;
        }
        return true;
    }

private:
    // Where a quoted cell that runs over several lines opened.
    struct QuoteOpening
    {
        qsizetype position = 0;
        qsizetype line = 0;
    };

    void skipLineBreak()
    {
        if (m_text[m_at] == QLatin1Char('\r') && m_at + 1 < m_text.size() && m_text[m_at + 1] == QLatin1Char('\n'))
            ++m_at;
        ++m_at;
        ++m_line;
    }

    // A closing quote that ends a cell written over several lines is followed by the end of the
    // cell, spaces aside; any other text means the quote opened a cell that never closed and
    // this one is a character of a later cell (an inch mark, a nickname in quotes).
    bool closesCell(bool spannedLines) const
    {
        qsizetype at = m_at;
        while (spannedLines && at < m_text.size() && m_text[at] != m_separator && !isCsvLineBreak(m_text[at]) && m_text[at].isSpace())
            ++at;
        return !spannedLines || at >= m_text.size() || m_text[at] == m_separator || isCsvLineBreak(m_text[at]);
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
                if (!m_spanningQuote)
                    m_spanningQuote = QuoteOpening{openedAt, openedLine};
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
    qsizetype m_width;
    std::optional<QuoteOpening> m_spanningQuote;
    qsizetype m_at = 0;
    qsizetype m_line = 1;
};

} // namespace

CsvRecords CsvReader::read(QStringView text, QChar separator, qsizetype maxRecords, qsizetype width)
{
    CsvRecords result;
    CsvRecordScanner scanner(text, separator, width);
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
