// The usage-analytics client: configured once, then every event is appended as one JSON line to
// a file in the user's data folder. Nothing leaves the machine.
#pragma once

#include <QString>
#include <QVariantMap>

class AnalyticsClient
{
public:
    static AnalyticsClient &shared();

    // Sets the events file; later calls are ignored, as the client is configured once.
    void configure(const QString &eventsFilePath);
    bool isConfigured() const { return !m_eventsFilePath.isEmpty(); }
    QString eventsFilePath() const { return m_eventsFilePath; }

    // Appends {"event", "parameters", "timestamp"}; returns false when the file cannot be written.
    bool logEvent(const QString &name, const QVariantMap &parameters);

private:
    AnalyticsClient() = default;
    QString m_eventsFilePath;
};
