#include "services/runs/ProcessingStateManager.h"

#include "platform/Clock.h"
#include "platform/DelayScale.h"

#include <algorithm>
#include <cmath>

ProcessingStateManager::ProcessingStateManager(QObject *parent)
    : QObject(parent)
{
    connect(&m_progressTimer, &QTimer::timeout, this, &ProcessingStateManager::advanceEstimate);
}

double ProcessingStateManager::easedEstimate(double r)
{
    if (r <= 0.3)
        return r;
    if (r <= 0.7)
        return 0.3 + (r - 0.3) * 0.85;
    // Past 70 % (and for a ratio that is not a number) the estimate eases out towards 0.95.
    const double remaining = 1.0 - (r - 0.7) / 0.3;
    return 0.7 + 0.25 * (1.0 - remaining * remaining * remaining);
}

std::optional<double> ProcessingStateManager::countedShare(qint64 counted, qint64 total)
{
    if (counted <= 0 || total <= 0)
        return std::nullopt;
    return std::min(static_cast<double>(counted) / static_cast<double>(total), 1.0);
}

template<typename T>
void ProcessingStateManager::assignChanged(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT progressChanged();
}

void ProcessingStateManager::setIsProcessing(bool processing)
{
    m_isProcessing = processing;
    Q_EMIT isProcessingChanged(processing);
}

void ProcessingStateManager::setCurrentIndex(qint64 index) { assignChanged(m_currentIndex, index); }
void ProcessingStateManager::setTotalProfiles(qint64 total) { assignChanged(m_totalProfiles, total); }
void ProcessingStateManager::setCurrentStep(qint64 step) { assignChanged(m_currentStep, step); }
void ProcessingStateManager::setTotalSteps(qint64 steps) { assignChanged(m_totalSteps, steps); }
void ProcessingStateManager::setCurrentProgress(double progress) { assignChanged(m_currentProgress, progress); }
void ProcessingStateManager::setCurrentPhase(const QString &phase) { assignChanged(m_currentPhase, phase); }
void ProcessingStateManager::setProgressMessage(const QString &message) { assignChanged(m_progressMessage, message); }
void ProcessingStateManager::setCurrentProfileUrl(const QString &url) { assignChanged(m_currentProfileUrl, url); }
void ProcessingStateManager::setEstimatedProgress(double progress) { assignChanged(m_estimatedProgress, progress); }

void ProcessingStateManager::reset()
{
    m_currentIndex = 0;
    m_totalProfiles = 0;
    m_currentStep = 0;
    m_totalSteps = 5;
    m_currentProgress = 0.0;
    m_estimatedProgress = 0.0;
    m_currentPhase = QStringLiteral("Not Started");
    m_progressMessage.clear();
    m_currentProfileUrl.clear();
    Q_EMIT progressChanged();
    setIsProcessing(false);
    stopEstimatedProgress();
}

void ProcessingStateManager::startEstimatedProgress(qint64 profiles)
{
    stopEstimatedProgress();
    m_estimatedProgress = 0.0;
    m_progressStartTime = Clock::now();
    m_totalEstimatedSeconds = static_cast<double>(profiles) * secondsPerProfile;
    m_progressTimer.start(DelayScale::scaledMs(estimateTickMs));
}

void ProcessingStateManager::stopEstimatedProgress()
{
    m_progressTimer.stop();
}

void ProcessingStateManager::advanceEstimate()
{
    if (!m_progressStartTime)
        return;
    const double elapsed = static_cast<double>(m_progressStartTime->msecsTo(Clock::now())) / 1000.0;
    const double eased = easedEstimate(elapsed / m_totalEstimatedSeconds);
    const double candidate = std::isnan(eased) ? estimateCeiling : std::min(eased, estimateCeiling);
    if (m_estimatedProgress < candidate)
        setEstimatedProgress(candidate);
}
