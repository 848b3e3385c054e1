/*
 * Forwards show and hide calls to the shared panel window, and turns one notification into
 * another: an answer arriving as "ShowLiveInsightResponse" is checked, given a label and posted
 * again as "ShowChatResponse". The constructor registers the observer, so the relay works only
 * after the first call of shared().
 */
#include "features/overlay/LiveInsightsManager.h"

#include "features/overlay/LiveInsightsWindow.h"
#include "platform/NotificationCenter.h"
#include "services/ai/AiConsole.h"

LiveInsightsManager &LiveInsightsManager::shared()
{
    static LiveInsightsManager *instance = new LiveInsightsManager;
    return *instance;
}

LiveInsightsManager::LiveInsightsManager()
{
    NotificationCenter::shared().observe(QStringLiteral("ShowLiveInsightResponse"), this,
                                         [this](const QVariantMap &info) { handleLiveInsightResponse(info); });
}

void LiveInsightsManager::showLiveInsights()
{
    LiveInsightsWindow::shared().show();
}

void LiveInsightsManager::hideLiveInsights()
{
    LiveInsightsWindow::shared().hide();
}

void LiveInsightsManager::handleLiveInsightResponse(const QVariantMap &info)
{
    const QVariant response = info.value(QStringLiteral("response"));
    // A missing key gives an invalid QVariant, which is dropped here too; an empty string passes.
    if (response.typeId() != QMetaType::QString)
        return;
    QString label = QStringLiteral("Live Insight");
    // The suggestion wins over the query, and the default stays when neither is a string. With
    // only the query "Runway?" the context becomes "Live Insight: Runway?".
    if (const QVariant suggestion = info.value(QStringLiteral("suggestion")); suggestion.typeId() == QMetaType::QString)
        label = suggestion.toString();
    else if (const QVariant query = info.value(QStringLiteral("query")); query.typeId() == QMetaType::QString)
        label = query.toString();
    AiConsole::printLine(QStringLiteral("📢 LiveInsightsManager: Showing response for: ") + label);
    NotificationCenter::shared().post(QStringLiteral("ShowChatResponse"),
                                      {{QStringLiteral("response"), response.toString()},
                                       {QStringLiteral("context"), QStringLiteral("Live Insight: ") + label}});
}
