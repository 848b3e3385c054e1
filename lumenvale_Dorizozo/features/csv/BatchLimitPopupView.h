// "Batch Limit Reached": the pause between two research batches, or the longer one before a run
// goes on past the day's limit. While shown it counts the presenter's cooldown down once a
// second and, when it has run out, closes and lets the run go on.
#pragma once

#include "ui/LimitPopupParts.h"

#include <QTimer>

class QLabel;

class BatchLimitPopupView : public LimitPopupView
{
    Q_OBJECT
public:
    // The presenter's counter of remaining seconds. A presenter that counts it down itself gives
    // no writer: the card then only shows the counter and closes when it has run out.
    struct CooldownBinding
    {
        std::function<qint64()> read;
        std::function<void(qint64)> write;
    };

    static constexpr qint64 fallbackCooldownSeconds = 15;

    BatchLimitPopupView(QWidget *host, CooldownBinding cooldownRemaining, std::function<void()> onStop,
                        std::function<void()> onCooldownFinish);

    // "Next batch starts in: MM:SS" (minutes may take more than two digits).
    static QString countdownText(qint64 seconds);
    bool isTimerRunning() const { return m_timer.isActive(); }
    // Whether the pause is the one before the run goes on past the day's limit (after "Continue
    // Anyway"), which the card says instead of the batch limit.
    void setPastDailyLimit(bool past);

public Q_SLOTS:
    // Shows the counter's current value.
    void refreshCountdown();

private:
    void startTimer();
    void stopTimer();
    void timerTick();
    void closeWithTimerStopped(const std::function<void()> &action);

    CooldownBinding m_cooldown;
    std::function<void()> m_onStop;
    std::function<void()> m_onCooldownFinish;
    QTimer m_timer;
    QLabel *m_countdown = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
};
