// Console output of the AI client and the agents: lines for whoever runs the app from a
// terminal, and the number format those lines use for scores.
#pragma once

#include <QString>

class AiConsole
{
public:
    static void printLine(const QString &line);
    // The shortest decimal form of a score that reads back exactly, always with a fraction
    // ("0.9", "1.0").
    static QString formatScore(double value);
};
