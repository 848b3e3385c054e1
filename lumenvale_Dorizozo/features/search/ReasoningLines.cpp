#include "features/search/ReasoningLines.h"

#include <QRegularExpression>

#include <algorithm>

namespace ReasoningLines {

namespace {

const QChar bulletMark(0x2022);

// Spaces and tabs only: a bullet's words keep any other character they begin or end with.
QString trimmedOfBlanks(QString text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (!text.isEmpty() && blank(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text;
}

void appendLine(QList<ReasoningLine> &lines, const QString &line)
{
    QString rest = line;
    bool bullet = false;
    if (rest.front() == QLatin1Char('-') || rest.front() == QLatin1Char('*')) {
        rest.remove(0, 1);
        bullet = true;
    }
    const QStringList parts = rest.split(bulletMark);
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const QString words = trimmedOfBlanks(parts.at(index));
        if (!words.isEmpty())
            lines.append({bullet || index > 0, words});
    }
}

// A reasoning stored before its answer's score line was read as a marker still holds it: on a
// line of its own, after the line's words, or before them followed by a stop or a dash. A
// "SCORE:" that begins a sentence ("SCORE: 7 of the 9 deals …") is words.
QString withoutScoreMarker(const QString &line)
{
    static const QString marker = QStringLiteral("SCORE:\\s*[0-9]+(?:\\s*/\\s*10)?");
    static const QRegularExpression alone(QStringLiteral("^%1$").arg(marker));
    static const QRegularExpression trailing(QStringLiteral("\\s*[-–—|]?\\s*\\(?%1\\)?\\.?$").arg(marker));
    static const QRegularExpression leading(QStringLiteral("^%1\\s*[.,;:|–—-]\\s*").arg(marker));
    if (alone.match(line).hasMatch())
        return {};
    QString words = line;
    words.remove(trailing);
    words.remove(leading);
    return words.trimmed();
}

} // namespace

QList<ReasoningLine> of(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    QList<ReasoningLine> lines;
    for (const QString &segment : text.split(lineBreak)) {
        const QString line = withoutScoreMarker(segment.trimmed());
        if (!line.isEmpty())
            appendLine(lines, line);
    }
    return lines;
}

bool holdBullets(const QList<ReasoningLine> &lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const ReasoningLine &line) { return line.isBullet; });
}

} // namespace ReasoningLines
