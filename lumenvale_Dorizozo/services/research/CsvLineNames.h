// How the import's notes name the places of a CSV file they speak of: by the line of the file,
// as a text editor numbers it, so a record whose quoted cell runs over several lines never reads
// as a row the founder cannot find. Each line is named once.
#pragma once

#include <QList>
#include <QString>

namespace CsvLineNames {

// "line 4".
QString one(qsizetype line);
// "line 2" or "lines 3, 7, 9, …": the distinct lines in the order given, the first `named` of
// them, "…" for more.
QString listed(const QList<qsizetype> &lines, qsizetype named);

} // namespace CsvLineNames
