// Console output of the AI client and the agents, and the number format those lines use for
// scores. The lines carry prompts and answers, so they are printed in verbose mode only.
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
