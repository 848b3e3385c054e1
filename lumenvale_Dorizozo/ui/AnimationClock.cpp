/*
 * Repaints animated widgets from one shared timer. A helper filters its widget's events: Show
 * subscribes it and connects tick to the widget's update(), Hide undoes both. The time comes from
 * a separate counter that runs on while the timer is stopped, so an animation shown again picks up
 * at the current time.
 */
#include "ui/AnimationClock.h"

#include <QEvent>
#include <QWidget>

AnimationClock &AnimationClock::shared()
{
    static AnimationClock *instance = new AnimationClock;
    return *instance;
}

AnimationClock::AnimationClock()
{
    m_elapsed.start();
    // About 62 ticks a second (1000 / 16).
    m_timer.setInterval(16);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { Q_EMIT tick(elapsedMs()); });
}

qint64 AnimationClock::elapsedMs() const
{
    return m_fixedElapsed ? *m_fixedElapsed : m_elapsed.elapsed();
}

void AnimationClock::setFixedElapsedForTesting(std::optional<qint64> elapsedMs)
{
    m_fixedElapsed = elapsedMs;
}

void AnimationClock::subscribe(QObject *subscriber)
{
    // A set, so subscribing twice still needs only one unsubscribe().
    m_subscribers.insert(subscriber);
    if (!m_timer.isActive())
        m_timer.start();
}

void AnimationClock::unsubscribe(QObject *subscriber)
{
    m_subscribers.remove(subscriber);
    if (m_subscribers.isEmpty())
        m_timer.stop();
}

AnimatedWidgetHelper::AnimatedWidgetHelper(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
    // A widget already on screen sends no Show now; the null event stands in for it.
    if (widget->isVisible())
        eventFilter(widget, nullptr);
}

AnimatedWidgetHelper::~AnimatedWidgetHelper()
{
    // The tick's connection lives with the widget, which may outlive this helper.
    disconnect(m_tick);
    AnimationClock::shared().unsubscribe(this);
}

bool AnimatedWidgetHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return false;
    const bool becameVisible = !event || event->type() == QEvent::Show;
    const bool becameHidden = event && event->type() == QEvent::Hide;
    // The connection doubles as the subscribed mark, so a repeated Show does not connect twice.
    if (becameVisible && !m_tick) {
        AnimationClock::shared().subscribe(this);
        m_tick = connect(&AnimationClock::shared(), &AnimationClock::tick, m_widget, [this] { m_widget->update(); });
    } else if (becameHidden && m_tick) {
        disconnect(m_tick);
        m_tick = {};
        AnimationClock::shared().unsubscribe(this);
    }
    return false;
}
