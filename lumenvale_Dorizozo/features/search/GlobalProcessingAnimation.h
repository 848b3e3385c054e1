// The one matching animation every investor row and every "AI Matching" card shows: the aspect
// under way (advanced every 10 s while matching runs) and the turning, pulsing icon and dots.
// The continuous motion is a function of the shared animation clock, so every card moves in step.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class LLMMatchingService;

class GlobalProcessingAnimation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isProcessingActive READ isProcessingActive NOTIFY changed)
    Q_PROPERTY(int currentAspectIndex READ currentAspectIndex NOTIFY changed)
    Q_PROPERTY(bool isAnimating READ isAnimating NOTIFY changed)
    Q_PROPERTY(int animationTrigger READ animationTrigger NOTIFY changed)
    Q_PROPERTY(bool hasCompletedFullCycle READ hasCompletedFullCycle NOTIFY changed)
public:
    static GlobalProcessingAnimation &shared();

    static constexpr int aspectIntervalMs = 10000;
    static constexpr double rotationPeriodMs = 8000.0;
    // The largest the icon's halo and a dot grow, as scales of their resting size.
    static constexpr double pulsePeak = 1.15;
    static constexpr double dotPeak = 1.3;
    static const QStringList &matchingAspects();

    bool isProcessingActive() const { return m_isProcessingActive; }
    int currentAspectIndex() const { return m_currentAspectIndex; }
    bool isAnimating() const { return m_isAnimating; }
    int animationTrigger() const { return m_animationTrigger; }
    bool hasCompletedFullCycle() const { return m_hasCompletedFullCycle; }

    // The aspect under way, or "Completing..." once all twelve have passed.
    QString caption() const;

    // The drawn motion at a time of the shared animation clock.
    double rotationAngleAt(qint64 elapsedMs) const;
    double pulseSizeAt(qint64 elapsedMs) const;
    double dotScaleAt(int dot, qint64 elapsedMs) const;

    // A second start while running changes nothing; a stop while idle re-applies the idle values.
    void startAnimation();
    void stopAnimation();
    // Starts the animation for a matching run of this engine and stops it when the run ends,
    // whether or not a screen shows it.
    void followRun(LLMMatchingService &engine);

Q_SIGNALS:
    void changed();

private:
    GlobalProcessingAnimation();
    void advanceAspect();
    static double dotTarget(int dot, int trigger);

    bool m_isProcessingActive = false;
    int m_currentAspectIndex = 0;
    bool m_isAnimating = false;
    int m_animationTrigger = 0;
    bool m_hasCompletedFullCycle = false;
    QTimer m_aspectTimer;
    qint64 m_startedAtMs = 0;
    qint64 m_triggerChangedAtMs = 0;
    bool m_hasTickedSinceStart = false;
    QPointer<LLMMatchingService> m_followedEngine;
};
