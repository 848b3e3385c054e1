/*
 * Splits at single blanks and joins with the same, so repeated blanks come back unchanged as
 * skipped empty words.
 */
#include "models/WordCase.h"

#include <QStringList>

namespace WordCase {

QString capitalized(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

} // namespace WordCase
