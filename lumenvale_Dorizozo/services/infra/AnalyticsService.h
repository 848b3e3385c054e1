// Hands the screens' usage events (screen views and feature events) to the analytics client,
// which it configures once, when the first event of the process arrives.
#pragma once

#include <QString>
#include <QVariantMap>

class AnalyticsService
{
public:
    static AnalyticsService &shared();

    void logScreenView(const QString &screenName, const QString &screenClass);
    void logEvent(const QString &name, const QVariantMap &parameters = {});

private:
    AnalyticsService();
};
