// One suggested question of the live-insights panel, and the fixed lists shown before an
// analysis has answered and instead of a failed one.
#pragma once

#include <QList>
#include <QString>

struct LiveInsightSuggestion
{
    enum class SuggestionType { Conversational, Analytical, Strategic, Technical };

    QString id;
    QString icon;  // an emoji shown before the title
    QString title; // the question handed to the command bar
    SuggestionType type = SuggestionType::Conversational;

    // Unknown names read as Conversational.
    static SuggestionType typeFromName(const QString &name);

    static QList<LiveInsightSuggestion> initialSuggestions();
    static QList<LiveInsightSuggestion> defaultSuggestions();

    bool operator==(const LiveInsightSuggestion &other) const = default;
};
