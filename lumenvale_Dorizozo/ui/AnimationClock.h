// The one clock that drives every looping animation (spinners, pulses, skeletons), so they
// move in step and only tick while someone is watching.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <optional>

class QWidget;

class AnimationClock : public QObject
{
    Q_OBJECT
public:
    static AnimationClock &shared();

    // Milliseconds since the clock started; tests may pin it.
    qint64 elapsedMs() const;
    void setFixedElapsedForTesting(std::optional<qint64> elapsedMs);

    // A subscriber is ticked while subscribed; the clock stops when nobody is.
    void subscribe(QObject *subscriber);
    void unsubscribe(QObject *subscriber);
    bool isRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    void tick(qint64 elapsedMs);

private:
    AnimationClock();

    QTimer m_timer;
    QElapsedTimer m_elapsed;
    QSet<QObject *> m_subscribers;
    std::optional<qint64> m_fixedElapsed;
};

// Subscribes a widget to the clock while it is visible and repaints it on every tick.
class AnimatedWidgetHelper : public QObject
{
public:
    explicit AnimatedWidgetHelper(QWidget *widget);
    ~AnimatedWidgetHelper() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;
    QMetaObject::Connection m_tick;
};
