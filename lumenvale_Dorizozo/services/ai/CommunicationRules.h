// The plain-style writing rules that every AI prompt of the assistant ends with, and the
// console output helpers the AI client and the agents share.
#pragma once

#include <QString>
#include <QStringList>

class CommunicationRules
{
public:
    static inline const QString promptHeading = QStringLiteral("You must follow these Communication Rules:");
    static inline const QString storedHeading = QStringLiteral("Communication Rules:");

    // The rule lines, in order, without a heading.
    static const QStringList &ruleLines();
    // The heading line followed by the rule lines, joined by line feeds, no trailing line feed.
    static QString block(const QString &heading = promptHeading);

    // Prints one line to standard output, as the console lines of the AI layer are meant for
    // whoever runs the app from a terminal.
    static void printLine(const QString &line);
    // The shortest decimal form of a score that reads back exactly, always with a fraction
    // ("0.9", "1.0").
    static QString formatScore(double value);
};
