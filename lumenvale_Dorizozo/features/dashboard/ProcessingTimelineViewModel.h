// The pacing of the dashboard's two waiting lists. Matching: from the showing on, a new step
// every 10 s, the aspects one every 10 s, then the last step; it stops when matching ends.
// Research: it waits on the login line until "LinkedInLoginConfirmed", then paces the same way
// and keeps ticking at its last step; "REDIRECT:INVESTOR_TABLE" starts the workflow's
// verification; it stops when research ends. The 10 s follow DelayScale.
#pragma once

#include "features/dashboard/ProcessingItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class DashboardViewModel;
class LLMMatchingService;

class ProcessingTimelineViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int tickMs = 10000;

    // The matching list; stops when the engine's run ends.
    static ProcessingTimelineViewModel *matching(LLMMatchingService *engine, QObject *parent = nullptr);
    // The research list; stops when the workflow's research ends.
    static ProcessingTimelineViewModel *research(DashboardViewModel *dashboard, QObject *parent = nullptr);

    static const QStringList &matchingSteps();
    static const QStringList &researchSteps();

    bool isResearch() const { return m_isResearch; }
    const QList<ProcessingItem> &allItems() const { return m_items; }
    QList<ProcessingItem> visibleItems() const;
    int currentStep() const { return m_currentStep; }
    int currentAspectIndex() const { return m_currentAspectIndex; }
    const QList<bool> &aspectProgress() const { return m_aspectProgress; }
    bool loginConfirmed() const { return m_loginConfirmed; }
    bool redirectSignalReceived() const { return m_redirectSignalReceived; }
    bool isTicking() const { return m_stepTimer.isActive() || m_aspectTimer.isActive(); }

    // The showing begins: matching starts its steps, research waits for the login.
    void appear();
    void disappear();
    void onLoginConfirmed();
    void onAutomationProgress(const QVariantMap &info);
    void advanceStep();
    void advanceAspect();
    void stopTimers();

Q_SIGNALS:
    void progressChanged();

private:
    ProcessingTimelineViewModel(const QStringList &steps, const QString &idPrefix, QObject *parent);
    void resetProgress();
    void startStepTimer();
    void startAspectTimer();
    void logRedirectComplete() const;
    void startVerification();

    QStringList m_steps;
    QList<ProcessingItem> m_items;
    QPointer<DashboardViewModel> m_dashboard;
    bool m_isResearch = false;
    int m_currentStep = 0;
    int m_currentAspectIndex = 0;
    QList<bool> m_aspectProgress;
    bool m_loginConfirmed = false;
    bool m_redirectSignalReceived = false;
    QTimer m_stepTimer;
    QTimer m_aspectTimer;
};
