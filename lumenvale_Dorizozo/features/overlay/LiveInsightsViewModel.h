// The state of the live-insights panel: its suggestions and whether an analysis is under way.
// A newer analysis replaces an older one, which then publishes nothing.
#pragma once

#include "features/overlay/LiveInsightSuggestion.h"
#include "features/overlay/LiveInsightsAgent.h"

#include <QCoro/QCoroTask>
#include <QObject>

class LiveInsightsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAnalyzing READ isAnalyzing NOTIFY isAnalyzingChanged)

public:
    explicit LiveInsightsViewModel(LiveInsightsAgent agent = LiveInsightsAgent(), QObject *parent = nullptr);

    const QList<LiveInsightSuggestion> &suggestions() const { return m_suggestions; }
    bool isAnalyzing() const { return m_isAnalyzing; }

    void loadInitialSuggestions();
    // Starts an analysis of the screen and returns at once.
    void analyzeCurrentContext();
    void executeSuggestion(const LiveInsightSuggestion &suggestion);

Q_SIGNALS:
    void suggestionsChanged();
    void isAnalyzingChanged();

private:
    QCoro::Task<> runAnalysis();
    void setSuggestions(const QList<LiveInsightSuggestion> &suggestions);
    void setIsAnalyzing(bool value);

    LiveInsightsAgent m_agent;
    QList<LiveInsightSuggestion> m_suggestions;
    bool m_isAnalyzing = false;
    int m_generation = 0;
};
