/*
 * Counts and cuts text by grapheme clusters, then strips code fences from the summariser's answer
 * and checks its shape. Counting and cutting walk the same boundaries, so they agree on what one
 * character is.
 */
#include "services/matching/ExperienceText.h"

#include <QTextBoundaryFinder>

namespace {

// The position after the first `count` grapheme clusters, or the text's end.
qsizetype positionAfterCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        position = next;
        ++seen;
    }
    return position;
}

} // namespace

qsizetype ExperienceText::characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Adds the marker even to text within the limit, so callers compare characterCount() with
// maxExperienceChars first.
QString ExperienceText::cut(const QString &text)
{
    return text.left(positionAfterCharacters(text, maxExperienceChars)) + truncationMarker;
}

QString ExperienceText::cleanedSummary(const QString &content)
{
    const QString fence = QStringLiteral("```");
    const QString openingFence = QStringLiteral("```json");
    QString cleaned = content.trimmed();
    if (cleaned.startsWith(openingFence))
        cleaned.remove(openingFence);
    // QString::remove() takes out every occurrence, so a bare opening fence goes here too:
    // "```\n[1]\n```" becomes "[1]".
    if (cleaned.endsWith(fence))
        cleaned.remove(fence);
    return cleaned.trimmed();
}

// Looks at the brackets and the length without parsing, so "[abc]" passes.
bool ExperienceText::looksLikeJsonList(const QString &text)
{
    return text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')) && characterCount(text) >= 3;
}
