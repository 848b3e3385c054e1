/*
 * Picks the name to display, turning to the profile link only when the held name is blank or a
 * placeholder.
 */
#include "models/PersonName.h"

#include "models/WordCase.h"

#include <QRegularExpression>

namespace PersonName {

QString fromLink(const QString &link)
{
    const qsizetype at = link.indexOf(QLatin1String("/in/"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    QString words = link.mid(at + 4);
    const qsizetype end = words.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        words.truncate(end);
    // Runs of separators become runs of spaces, which simplified() reduces to one, so "ada--quill"
    // still gives two words.
    words.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    return WordCase::capitalized(words.simplified());
}

QString shown(const QString &name, const QString &link)
{
    // Trimmed before the comparison, so " - " also counts as no name.
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && trimmed != u"N/A" && trimmed != u"-")
        return trimmed;
    const QString fromTheLink = fromLink(link);
    return fromTheLink.isEmpty() ? unknown : fromTheLink;
}

} // namespace PersonName
