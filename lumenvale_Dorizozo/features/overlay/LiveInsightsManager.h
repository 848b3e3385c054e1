// The one entry point through which the assistant shows and hides the live-insights panel, and
// the relay of "ShowLiveInsightResponse" to "ShowChatResponse".
#pragma once

#include <QObject>
#include <QVariantMap>

class LiveInsightsManager : public QObject
{
    Q_OBJECT
public:
    static LiveInsightsManager &shared();

    void showLiveInsights();
    void hideLiveInsights();
    void handleLiveInsightResponse(const QVariantMap &info);

private:
    LiveInsightsManager();
};
