#include "features/shortlist/ShortlistColumns.h"

namespace ShortlistColumns {

const TableColumns &columns()
{
    static const TableColumns columns({50, 120, 220, 220, 150, 300, 200, 200}, 12, 12, 12);
    return columns;
}

QString tableName()
{
    return QStringLiteral("shortlist");
}

} // namespace ShortlistColumns
