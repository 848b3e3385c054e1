/*
 * Words line numbers for the import's notes, dropping repeats before choosing between singular and
 * plural.
 */
#include "services/research/CsvLineNames.h"

#include <QStringList>

namespace CsvLineNames {

QString one(qsizetype line)
{
    return QStringLiteral("line %1").arg(line);
}

QString listed(const QList<qsizetype> &lines, qsizetype named)
{
    QList<qsizetype> distinct;
    for (const qsizetype line : lines) {
        if (!distinct.contains(line))
            distinct.append(line);
    }
    if (distinct.size() == 1)
        return one(distinct.first());
    QStringList numbers;
    for (qsizetype at = 0; at < distinct.size() && at < named; ++at)
        numbers.append(QString::number(distinct[at]));
    if (distinct.size() > named)
        numbers.append(QStringLiteral("…"));
    return QStringLiteral("lines ") + numbers.join(QStringLiteral(", "));
}

} // namespace CsvLineNames
