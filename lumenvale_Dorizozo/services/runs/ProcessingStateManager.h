// The progress of a run, shared by every screen that shows it: the reported position, phase and
// message, and a time-based estimate that advances smoothly between reports (120 s per profile,
// eased, never past 0.95). The session's runs keep theirs in RunCenter.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class ProcessingStateManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing WRITE setIsProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(qint64 currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY progressChanged)
    Q_PROPERTY(qint64 totalProfiles READ totalProfiles WRITE setTotalProfiles NOTIFY progressChanged)
    Q_PROPERTY(qint64 currentStep READ currentStep WRITE setCurrentStep NOTIFY progressChanged)
    Q_PROPERTY(qint64 totalSteps READ totalSteps WRITE setTotalSteps NOTIFY progressChanged)
    Q_PROPERTY(double currentProgress READ currentProgress WRITE setCurrentProgress NOTIFY progressChanged)
    Q_PROPERTY(QString currentPhase READ currentPhase WRITE setCurrentPhase NOTIFY progressChanged)
    Q_PROPERTY(QString progressMessage READ progressMessage WRITE setProgressMessage NOTIFY progressChanged)
    Q_PROPERTY(QString currentProfileUrl READ currentProfileUrl WRITE setCurrentProfileUrl NOTIFY progressChanged)
    Q_PROPERTY(double estimatedProgress READ estimatedProgress WRITE setEstimatedProgress NOTIFY progressChanged)

public:
    static constexpr double secondsPerProfile = 120.0;
    static constexpr int estimateTickMs = 500;
    static constexpr double estimateCeiling = 0.95;

    // The eased estimate for r = elapsed / estimated time (not yet capped at 0.95).
    static double easedEstimate(double r);
    // The share a run shows once its script has counted a profile done: counted / total, at most
    // 1, so a percent beside "n/m" agrees with it. Before the first count, nothing.
    static std::optional<double> countedShare(qint64 counted, qint64 total);

    bool isProcessing() const { return m_isProcessing; }
    void setIsProcessing(bool processing);
    qint64 currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(qint64 index);
    qint64 totalProfiles() const { return m_totalProfiles; }
    void setTotalProfiles(qint64 total);
    qint64 currentStep() const { return m_currentStep; }
    void setCurrentStep(qint64 step);
    qint64 totalSteps() const { return m_totalSteps; }
    void setTotalSteps(qint64 steps);
    double currentProgress() const { return m_currentProgress; }
    void setCurrentProgress(double progress);
    QString currentPhase() const { return m_currentPhase; }
    void setCurrentPhase(const QString &phase);
    QString progressMessage() const { return m_progressMessage; }
    void setProgressMessage(const QString &message);
    QString currentProfileUrl() const { return m_currentProfileUrl; }
    void setCurrentProfileUrl(const QString &url);
    double estimatedProgress() const { return m_estimatedProgress; }
    void setEstimatedProgress(double progress);

    // Back to not processing: counters 0, 5 steps, phase "Not Started", estimate stopped.
    void reset();
    // Restarts the estimate from 0 for a run of this many profiles.
    void startEstimatedProgress(qint64 profiles);
    // Stops the estimate where it stands.
    void stopEstimatedProgress();
    bool isEstimating() const { return m_progressTimer.isActive(); }

    explicit ProcessingStateManager(QObject *parent = nullptr);

Q_SIGNALS:
    // Every assignment of isProcessing, also one that repeats the value.
    void isProcessingChanged(bool isProcessing);
    // Any other field changed to a different value.
    void progressChanged();

private:
    template<typename T>
    void assignChanged(T &field, const T &value);
    void advanceEstimate();

    bool m_isProcessing = false;
    qint64 m_currentIndex = 0;
    qint64 m_totalProfiles = 0;
    qint64 m_currentStep = 0;
    qint64 m_totalSteps = 0;
    double m_currentProgress = 0.0;
    QString m_currentPhase = QStringLiteral("Not Started");
    QString m_progressMessage;
    QString m_currentProfileUrl;
    double m_estimatedProgress = 0.0;
    QTimer m_progressTimer;
    std::optional<QDateTime> m_progressStartTime;
    double m_totalEstimatedSeconds = 0.0;
};
