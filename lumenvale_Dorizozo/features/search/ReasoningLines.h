// The one rule by which the search screen's rows and its detail sheet lay out an AI reasoning as
// paragraphs and bullet points: each non-empty line, trimmed, in order; a line led by "•", "-"
// or "*" is a bullet without that one character, and a "•" inside a line starts a further bullet
// (the words before a line's first "•" stay a paragraph). A line that is only the AI answer's
// score marker ("SCORE: 7") is left out.
#pragma once

#include <QList>
#include <QString>

struct ReasoningLine
{
    bool isBullet = false;
    QString text;
    bool operator==(const ReasoningLine &other) const = default;
};

namespace ReasoningLines {

QList<ReasoningLine> of(const QString &text);
// Whether the lines hold a bullet point, so that they read as a list.
bool holdBullets(const QList<ReasoningLine> &lines);

} // namespace ReasoningLines
