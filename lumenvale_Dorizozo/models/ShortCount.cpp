#include "models/ShortCount.h"

namespace ShortCount {

QString text(qint64 count)
{
    constexpr qint64 thousand = 1000;
    constexpr qint64 million = thousand * thousand;
    if (count < thousand)
        return QString::number(count);
    // 999,600 rounds to a thousand thousands: it reads "1M", not "1000K".
    const qint64 thousands = (count + thousand / 2) / thousand;
    if (thousands < thousand)
        return QString::number(thousands) + QLatin1Char('K');
    return QString::number((count + million / 2) / million) + QLatin1Char('M');
}

} // namespace ShortCount
