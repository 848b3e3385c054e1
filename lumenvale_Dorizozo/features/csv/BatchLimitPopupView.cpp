/*
 * Shows a countdown card and lets exactly one of two callbacks go on from it: stop, or cooldown
 * finished. The seconds left are not kept here but read through the binding, and written back when
 * it has a writer, so the presenter and the card share one counter. Presenting the card starts the
 * timer and hiding it stops the timer. Running out, Skip Timer and Stop Processing end through the
 * same path, which stops the timer before closing.
 */
#include "features/csv/BatchLimitPopupView.h"

#include "models/Palette.h"
#include "platform/DelayScale.h"
#include "ui/PillButton.h"
#include "ui/TextStyle.h"

#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

BatchLimitPopupView::BatchLimitPopupView(QWidget *host, CooldownBinding cooldownRemaining, std::function<void()> onStop,
                                         std::function<void()> onCooldownFinish)
    : LimitPopupView(host)
    , m_cooldown(std::move(cooldownRemaining))
    , m_onStop(std::move(onStop))
    , m_onCooldownFinish(std::move(onCooldownFinish))
{
    setObjectName(QStringLiteral("batchLimitPopup"));
    QVBoxLayout *texts = nullptr;
    QVBoxLayout *stack = buildCard(QStringLiteral("timer"), QString(), QString(), &texts);
    // The card is built with empty texts; its two labels are found by object name here because
    // setPastDailyLimit() writes to them straight away. Renaming them where the card is built
    // would leave null pointers.
    m_title = findChild<QLabel *>(QStringLiteral("limitPopupTitle"));
    m_message = findChild<QLabel *>(QStringLiteral("limitPopupMessage"));
    setPastDailyLimit(false);
    m_countdown = new QLabel;
    m_countdown->setObjectName(QStringLiteral("batchCountdown"));
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospaced.setPixelSize(18);
    monospaced.setWeight(QFont::DemiBold);
    m_countdown->setFont(monospaced);
    QPalette palette = m_countdown->palette();
    palette.setColor(QPalette::WindowText, Palette::accentOrange());
    m_countdown->setPalette(palette);
    texts->addSpacing(10);
    texts->addWidget(m_countdown, 0, Qt::AlignHCenter);

    PillButton *skip = LimitPopupParts::filledPopupButton(QStringLiteral("Skip Timer"));
    skip->setObjectName(QStringLiteral("skipTimerButton"));
    PillButton *stop = LimitPopupParts::mutedPopupButton(QStringLiteral("Stop Processing"));
    stop->setObjectName(QStringLiteral("stopProcessingButton"));
    addButtonRow(stack, skip, stop);
    // Skipping runs the same action as a countdown that ran out, so the callback cannot tell the
    // two apart.
    connect(skip, &QPushButton::clicked, this, [this] { closeWithTimerStopped(m_onCooldownFinish); });
    connect(stop, &QPushButton::clicked, this, [this] { closeWithTimerStopped(m_onStop); });

    connect(&m_timer, &QTimer::timeout, this, &BatchLimitPopupView::timerTick);
    // The timer follows the card's visibility, so a hidden card never counts the presenter's
    // seconds down.
    connect(this, &OverlayHost::isPresentedChanged, this, [this](bool presented) {
        if (presented)
            startTimer();
        else
            stopTimer();
    });
    refreshCountdown();
}

QString BatchLimitPopupView::countdownText(qint64 seconds)
{
    // Two digits are a minimum width, not a limit: 75 gives 01:15 and 6000 gives 100:00.
    return QStringLiteral("Next batch starts in: %1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void BatchLimitPopupView::setPastDailyLimit(bool past)
{
    m_title->setText(past ? QStringLiteral("Going On Past Today's Limit") : QStringLiteral("Batch Limit Reached"));
    m_message->setText(past ? QStringLiteral("Taking a longer break before researching past your daily limit, to avoid being blocked by LinkedIn.")
                            : QStringLiteral("Taking a short break to avoid being blocked by LinkedIn."));
}

void BatchLimitPopupView::refreshCountdown()
{
    m_countdown->setText(countdownText(m_cooldown.read()));
}

void BatchLimitPopupView::startTimer()
{
    // A counter already at zero or below would close the card on its first tick, so it is refilled
    // with 15 seconds. Without a writer it stays as it is and that first tick does close the card.
    if (m_cooldown.read() <= 0 && m_cooldown.write)
        m_cooldown.write(fallbackCooldownSeconds);
    stopTimer();
    m_timer.start(DelayScale::scaledMs(1000));
    refreshCountdown();
}

void BatchLimitPopupView::stopTimer()
{
    m_timer.stop();
}

void BatchLimitPopupView::timerTick()
{
    // Zero is tested before subtracting, so 00:00 stays visible for one tick: from 1, this tick
    // writes 0 and the next one closes. A count of 15 therefore takes 16 ticks.
    const qint64 remaining = m_cooldown.read();
    if (remaining < 1) {
        closeWithTimerStopped(m_onCooldownFinish);
        return;
    }
    if (m_cooldown.write)
        m_cooldown.write(remaining - 1);
    refreshCountdown();
}

void BatchLimitPopupView::closeWithTimerStopped(const std::function<void()> &action)
{
    // Stopped first so that no further tick can arrive while the card closes and run an action a
    // second time.
    stopTimer();
    closeThen(action);
}
