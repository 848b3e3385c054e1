/*
 * Builds the shared column layout once, on first use, and hands out the same object afterwards.
 */
#include "features/shortlist/ShortlistColumns.h"

namespace ShortlistColumns {

const TableColumns &columns()
{
    static const TableColumns columns({50, 120, 200, 190, 140, 240, 185, 185}, 12, 12, 12);
    return columns;
}

QString tableName()
{
    return QStringLiteral("shortlist");
}

} // namespace ShortlistColumns
