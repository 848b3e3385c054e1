/*
 * Holds the list and the flag that the panel draws, starting from the initial suggestions and
 * replacing them when an analysis ends. The analysis is a coroutine that can resume after this
 * object is gone or a newer run has begun, so it checks both before it publishes.
 */
#include "features/overlay/LiveInsightsViewModel.h"

#include "services/ai/AiConsole.h"

#include <QPointer>

LiveInsightsViewModel::LiveInsightsViewModel(LiveInsightsAgent agent, QObject *parent)
    : QObject(parent)
    , m_agent(std::move(agent))
{
    loadInitialSuggestions();
}

void LiveInsightsViewModel::loadInitialSuggestions()
{
    setSuggestions(LiveInsightSuggestion::initialSuggestions());
}

void LiveInsightsViewModel::analyzeCurrentContext()
{
    runAnalysis();
}

QCoro::Task<> LiveInsightsViewModel::runAnalysis()
{
    QPointer<LiveInsightsViewModel> self(this);
    // If a second run starts during the first, the counter goes from 1 to 2; the first still holds
    // 1 and stops, leaving the flag on for the second.
    const int generation = ++m_generation;
    setIsAnalyzing(true);
    const QList<LiveInsightSuggestion> suggestions = co_await m_agent.analyzeCurrentContext();
    // The pointer is tested first, because m_generation can't be read once the object is gone.
    if (!self || generation != m_generation)
        co_return;
    setSuggestions(suggestions);
    setIsAnalyzing(false);
}

void LiveInsightsViewModel::executeSuggestion(const LiveInsightSuggestion &suggestion)
{
    AiConsole::printLine(QStringLiteral("🎯 LiveInsights: Executing suggestion: ") + suggestion.title);
    m_agent.executeSuggestion(suggestion);
}

void LiveInsightsViewModel::setSuggestions(const QList<LiveInsightSuggestion> &suggestions)
{
    m_suggestions = suggestions;
    Q_EMIT suggestionsChanged();
}

void LiveInsightsViewModel::setIsAnalyzing(bool value)
{
    if (m_isAnalyzing == value)
        return;
    m_isAnalyzing = value;
    Q_EMIT isAnalyzingChanged();
}
