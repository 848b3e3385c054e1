/*
 * Compares, counts and cuts text by normalization and grapheme boundaries.
 */
#include "models/CanonicalText.h"

#include <QTextBoundaryFinder>

// A precomposed "é" equals "e" plus a combining accent; case still matters.
bool CanonicalText::equal(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

int CanonicalText::characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString CanonicalText::leadingCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // A count of zero or less takes nothing; a text with fewer characters comes back whole.
    for (int taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
}
