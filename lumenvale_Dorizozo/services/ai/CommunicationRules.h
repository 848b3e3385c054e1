// The plain-style writing rules that every AI prompt of the assistant ends with.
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
};
