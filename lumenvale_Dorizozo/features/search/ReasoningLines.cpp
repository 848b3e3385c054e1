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

} // namespace

QList<ReasoningLine> of(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    QList<ReasoningLine> lines;
    // A reasoning stored before its answer's score line was read as a marker still holds it.
    static const QRegularExpression scoreLine(QStringLiteral("^SCORE:\\s*[0-9]+(\\s*/\\s*10)?$"));
    for (const QString &segment : text.split(lineBreak)) {
        const QString line = segment.trimmed();
        if (!line.isEmpty() && !scoreLine.match(line).hasMatch())
            appendLine(lines, line);
    }
    return lines;
}

bool holdBullets(const QList<ReasoningLine> &lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const ReasoningLine &line) { return line.isBullet; });
}

} // namespace ReasoningLines
