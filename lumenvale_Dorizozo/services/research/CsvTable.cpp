#include "services/research/CsvTable.h"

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
    CsvRecords records = CsvReader::read(text, table.separator);
    const qsizetype headerWidth = shape.width > 1 ? std::max<qsizetype>(2, shape.width - 1) : 1;
    const auto header = std::find_if(records.records.cbegin(), records.records.cend(),
                                     [headerWidth](const CsvRecord &record) { return record.cells.size() >= headerWidth; });
    if (header == records.records.cend())
        return table;
    table.header = *header;
    table.rows = QList<CsvRecord>(header + 1, records.records.cend());
    for (const qsizetype row : std::as_const(records.unclosedQuoteRows)) {
        if (row > table.header.row)
            table.unclosedQuoteRows.append(row);
    }
    return table;
}
