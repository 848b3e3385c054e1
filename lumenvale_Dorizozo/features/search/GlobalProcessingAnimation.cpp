#include "features/search/GlobalProcessingAnimation.h"

#include "platform/ConsoleOutput.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/matching/LLMMatchingService.h"
#include "ui/AnimationClock.h"

#include <QEasingCurve>

#include <cmath>

namespace GlobalProcessingAnimationTiming {
constexpr double pulseLegMs = 1500.0;
constexpr double dotLegMs = 400.0;
constexpr double dotDelayMs = 100.0;

// 0 -> 1 -> 0 with ease-in-out legs of the given length, the shape of a repeating reversing animation.
double swing(double sinceStartMs, double legMs)
{
    if (sinceStartMs <= 0)
        return 0;
    const double legs = sinceStartMs / legMs;
    const double within = legs - std::floor(legs);
    const bool returning = static_cast<qint64>(std::floor(legs)) % 2 == 1;
    const double eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(within);
    return returning ? 1.0 - eased : eased;
}
} // namespace GlobalProcessingAnimationTiming

GlobalProcessingAnimation &GlobalProcessingAnimation::shared()
{
    static GlobalProcessingAnimation *instance = new GlobalProcessingAnimation;
    return *instance;
}

GlobalProcessingAnimation::GlobalProcessingAnimation()
{
    connect(&m_aspectTimer, &QTimer::timeout, this, &GlobalProcessingAnimation::advanceAspect);
}

const QStringList &GlobalProcessingAnimation::matchingAspects()
{
    static const QStringList aspects{
        QStringLiteral("Company Profile"),      QStringLiteral("Investor Thesis"),
        QStringLiteral("Portfolio Analysis"),   QStringLiteral("Social Signals"),
        QStringLiteral("Industry Overlap"),     QStringLiteral("Technical Fit"),
        QStringLiteral("Problem familiarity"),  QStringLiteral("Operational relevance"),
        QStringLiteral("Network value"),        QStringLiteral("Growth experience"),
        QStringLiteral("Strategic insight"),    QStringLiteral("Final Reasoning"),
    };
    return aspects;
}

QString GlobalProcessingAnimation::caption() const
{
    if (m_currentAspectIndex < matchingAspects().size())
        return matchingAspects().at(m_currentAspectIndex);
    return QStringLiteral("Completing...");
}

double GlobalProcessingAnimation::rotationAngleAt(qint64 elapsedMs) const
{
    if (!m_isAnimating)
        return 0;
    const double since = static_cast<double>(elapsedMs - m_startedAtMs);
    return std::fmod(std::max(0.0, since), rotationPeriodMs) / rotationPeriodMs * 360.0;
}

double GlobalProcessingAnimation::pulseSizeAt(qint64 elapsedMs) const
{
    using namespace GlobalProcessingAnimationTiming;
    if (!m_isAnimating)
        return 1.0;
    const double since = static_cast<double>(elapsedMs - m_startedAtMs);
    return 1.0 + (pulsePeak - 1.0) * swing(since, pulseLegMs);
}

double GlobalProcessingAnimation::dotTarget(int dot, int trigger)
{
    return trigger % 3 == dot ? dotPeak : 0.7;
}

double GlobalProcessingAnimation::dotScaleAt(int dot, qint64 elapsedMs) const
{
    using namespace GlobalProcessingAnimationTiming;
    if (!m_isAnimating)
        return 1.0;
    const double target = dotTarget(dot, m_animationTrigger);
    if (!m_hasTickedSinceStart)
        return target;
    const double previous = dotTarget(dot, m_animationTrigger - 1);
    if (previous == target)
        return target;
    // A dot whose size changed at the last tick swings between its old and new size.
    const double since = static_cast<double>(elapsedMs - m_triggerChangedAtMs) - dot * dotDelayMs;
    return previous + (target - previous) * swing(since, dotLegMs);
}

void GlobalProcessingAnimation::startAnimation()
{
    if (m_isProcessingActive)
        return;
    m_isProcessingActive = true;
    m_currentAspectIndex = 0;
    m_hasCompletedFullCycle = false;
    m_isAnimating = true;
    m_hasTickedSinceStart = false;
    m_startedAtMs = AnimationClock::shared().elapsedMs();
    m_aspectTimer.start(DelayScale::scaledMs(aspectIntervalMs));
    Q_EMIT changed();
}

void GlobalProcessingAnimation::stopAnimation()
{
    m_isProcessingActive = false;
    m_aspectTimer.stop();
    m_isAnimating = false;
    m_currentAspectIndex = 0;
    m_hasCompletedFullCycle = false;
    Q_EMIT changed();
}

void GlobalProcessingAnimation::advanceAspect()
{
    const int aspectCount = static_cast<int>(matchingAspects().size());
    if (m_currentAspectIndex < aspectCount) {
        ++m_currentAspectIndex;
        if (m_currentAspectIndex >= aspectCount) {
            m_hasCompletedFullCycle = true;
            ConsoleOutput::printLine(QStringLiteral("🎯 Animation completed full cycle - ready to show scores"));
            QMetaObject::invokeMethod(
                this, [] { NotificationCenter::shared().post(QStringLiteral("AnimationCycleCompleted")); },
                Qt::QueuedConnection);
        }
    }
    ++m_animationTrigger;
    m_hasTickedSinceStart = true;
    m_triggerChangedAtMs = AnimationClock::shared().elapsedMs();
    Q_EMIT changed();
}

void GlobalProcessingAnimation::followRun(LLMMatchingService &engine)
{
    startAnimation();
    if (m_followedEngine == &engine)
        return;
    if (m_followedEngine)
        disconnect(m_followedEngine, nullptr, this, nullptr);
    m_followedEngine = &engine;
    connect(&engine, &LLMMatchingService::isRunningMatchingChanged, this, [this] {
        if (m_followedEngine && !m_followedEngine->isRunningMatching())
            stopAnimation();
    });
}
