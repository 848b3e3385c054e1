/*
 * Supplies the fixed suggestions and maps type names from a model's answer to the enum. The longer
 * list is built from the shorter one, so an edit to the initial entries shows up in both.
 */
#include "features/overlay/LiveInsightSuggestion.h"

// The match is exact and case-sensitive: "strategic" gives Strategic, but "Strategic" falls
// through to Conversational.
LiveInsightSuggestion::SuggestionType LiveInsightSuggestion::typeFromName(const QString &name)
{
    if (name == QLatin1String("analytical"))
        return SuggestionType::Analytical;
    if (name == QLatin1String("strategic"))
        return SuggestionType::Strategic;
    if (name == QLatin1String("technical"))
        return SuggestionType::Technical;
    return SuggestionType::Conversational;
}

QList<LiveInsightSuggestion> LiveInsightSuggestion::initialSuggestions()
{
    return {
        {QStringLiteral("what-to-say-next"), QStringLiteral("✨"), QStringLiteral("What should I say next?"), SuggestionType::Conversational},
        {QStringLiteral("suggest-followup"), QStringLiteral("💬"), QStringLiteral("Suggest follow-up questions"), SuggestionType::Conversational},
        {QStringLiteral("fact-check"), QStringLiteral("🔍"), QStringLiteral("Fact-check recent statements"), SuggestionType::Analytical},
    };
}

// Repeats the three initial suggestions in their order and adds a fourth about the screen.
QList<LiveInsightSuggestion> LiveInsightSuggestion::defaultSuggestions()
{
    QList<LiveInsightSuggestion> suggestions = initialSuggestions();
    suggestions.append({QStringLiteral("what-do-you-see"), QStringLiteral("👁️"), QStringLiteral("What do you see on my screen?"),
                        SuggestionType::Analytical});
    return suggestions;
}
