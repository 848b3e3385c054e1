/*
 * Passes usage events to the shared analytics client, a screen view being an ordinary event named
 * "screen_view".
 */
#include "services/infra/AnalyticsService.h"

#include "platform/AnalyticsClient.h"
#include "platform/AppSettings.h"

AnalyticsService &AnalyticsService::shared()
{
    static AnalyticsService instance;
    return instance;
}

AnalyticsService::AnalyticsService()
{
    // Runs inside the first call of shared(), so the client has its file path before logEvent can
    // reach it through that instance.
    AnalyticsClient::shared().configure(AppSettings::shared().dataDirectory() + QStringLiteral("/analytics-events.jsonl"));
}

void AnalyticsService::logScreenView(const QString &screenName, const QString &screenClass)
{
    logEvent(QStringLiteral("screen_view"),
             {{QStringLiteral("screen_name"), screenName}, {QStringLiteral("screen_class"), screenClass}});
}

void AnalyticsService::logEvent(const QString &name, const QVariantMap &parameters)
{
    AnalyticsClient::shared().logEvent(name, parameters);
}
