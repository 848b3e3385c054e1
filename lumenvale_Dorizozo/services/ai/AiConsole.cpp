/*
 * Passes console lines on to the private-line printer and writes scores as text that keeps a
 * decimal part.
 */
#include "services/ai/AiConsole.h"

#include "platform/ConsoleOutput.h"

#include <QLocale>

void AiConsole::printLine(const QString &line)
{
    ConsoleOutput::printPrivateLine(line);
}

QString AiConsole::formatScore(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const bool hasFractionOrExponent = text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e'));
    const bool isFinite = !text.contains(QLatin1Char('n')); // "inf", "nan"
    // A score of 1.0 comes out as "1" and gets ".0", while "1e+20" stays as it is.
    if (!hasFractionOrExponent && isFinite)
        text += QStringLiteral(".0");
    return text;
}
