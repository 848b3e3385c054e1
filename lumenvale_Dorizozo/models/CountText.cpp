/*
 * Formats counts in English whatever the system locale, so 2000 reads "2,000" on every machine.
 */
#include "models/CountText.h"

#include <QLocale>

namespace CountText {

QString grouped(qint64 count)
{
    return QLocale(QLocale::English).toString(count);
}

QString of(qint64 count, const QString &one, const QString &many)
{
    // Zero and negative counts take the plural noun too.
    return grouped(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

} // namespace CountText
