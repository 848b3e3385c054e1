#include "services/research/CsvTable.h"

#include "services/research/LinkedInProfileLink.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace {

// Enough records to see the shape of a file past a few lines of notes.
constexpr qsizetype csvShapeSampleRecords = 100;
constexpr QChar csvSeparatorCandidates[] = {u',', u';', u'\t'};

// The width most records have (the wider on a tie) and how many records have it.
struct CsvShape
{
    qsizetype width = 1;
    qsizetype support = 0;

    // One column fits any separator, so only a shape of several columns counts its records.
    auto strength() const { return std::make_tuple(width > 1 ? support : 0, width); }
};

CsvShape commonShapeOf(const QList<CsvRecord> &records)
{
    QHash<qsizetype, qsizetype> recordsByWidth;
    for (const CsvRecord &record : records)
        ++recordsByWidth[record.cells.size()];
    CsvShape shape;
    for (auto width = recordsByWidth.cbegin(); width != recordsByWidth.cend(); ++width) {
        if (std::make_tuple(width.value(), width.key()) > std::make_tuple(shape.support, shape.width))
            shape = CsvShape{width.key(), width.value()};
    }
    return shape;
}

// A header names at least two of its columns (the one of a one-column table).
bool namesColumns(const CsvRecord &record, qsizetype width)
{
    const auto named = std::count_if(record.cells.cbegin(), record.cells.cend(), [](const QString &cell) { return !cell.isEmpty(); });
    return named >= std::min<qsizetype>(2, width);
}

qsizetype headerIndexOf(const QList<CsvRecord> &records, qsizetype width)
{
    const qsizetype shortest = width > 1 ? std::max<qsizetype>(2, width - 1) : 1;
    for (qsizetype at = 0; at < records.size(); ++at) {
        const CsvRecord &record = records[at];
        if (record.cells.size() < shortest || !namesColumns(record, width))
            continue;
        if (record.cells.size() < width && at + 1 < records.size()) {
            const QStringList &below = records[at + 1].cells;
            if (below.size() >= width && !below[width - 1].isEmpty())
                continue;
        }
        return at;
    }
    return -1;
}

// A record holding a profile link is a row of data, whatever its place in the file.
bool holdsProfileLink(const CsvRecord &record)
{
    return std::any_of(record.cells.cbegin(), record.cells.cend(), [](const QString &cell) {
        LinkedInProfileLink::Refusal refusal = LinkedInProfileLink::Refusal::NotALinkedInLink;
        return LinkedInProfileLink::parse(cell, &refusal).has_value() || refusal == LinkedInProfileLink::Refusal::SalesNavigator;
    });
}

} // namespace

CsvTable CsvTable::fromText(QStringView text)
{
    CsvTable table;
    CsvShape shape;
    bool first = true;
    for (const QChar separator : csvSeparatorCandidates) {
        const CsvShape candidate = commonShapeOf(CsvReader::read(text, separator, csvShapeSampleRecords).records);
        if (first || candidate.strength() > shape.strength()) {
            shape = candidate;
            table.separator = separator;
            first = false;
        }
    }
    CsvRecords records = CsvReader::read(text, table.separator, -1, shape.width > 1 ? shape.width : 0);
    const qsizetype header = headerIndexOf(records.records, shape.width);
    if (header < 0)
        return table;
    table.header = records.records[header];
    table.hasHeaderRow = !holdsProfileLink(table.header);
    table.rows = records.records.mid(table.hasHeaderRow ? header + 1 : header);
    const qsizetype firstDataRow = table.hasHeaderRow ? table.header.row + 1 : table.header.row;
    for (const qsizetype row : std::as_const(records.unclosedQuoteRows)) {
        if (row >= firstDataRow)
            table.unclosedQuoteRows.append(row);
    }
    return table;
}
