// The looping indicators, all driven by the shared animation clock: an indeterminate circular
// spinner, a pulsing dot, a shimmering skeleton block and a pulsing skeleton bar for content that
// is still loading, and a shimmer band to lay over a busy surface.
#pragma once

#include <QColor>
#include <QLayout>
#include <QWidget>

// An arc that turns once a second around a faint full circle.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr, int diameter = 20, QColor tint = QColor(0xE4, 0x86, 0x5E));
    void setTint(const QColor &tint);
    QColor tint() const { return m_tint; }
    QSize sizeHint() const override;
    // The arc's start angle in degrees for a clock time, for drawing and tests.
    static double angleAt(qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    QColor m_tint;
};

// A filled dot whose halo grows and fades once every 1.5 s.
class PulseView : public QWidget
{
    Q_OBJECT
public:
    explicit PulseView(QWidget *parent = nullptr, int diameter = 12, QColor color = QColor(0xE4, 0x86, 0x5E));
    QSize sizeHint() const override;
    // 0 to 1 through one pulse.
    static double phaseAt(qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    QColor m_color;
};

// A rounded grey block with a light band sweeping across it.
class SkeletonView : public QWidget
{
    Q_OBJECT
public:
    explicit SkeletonView(QWidget *parent = nullptr, int cornerRadius = 6);
    QSize sizeHint() const override { return {120, 14}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_cornerRadius;
};

// A grey ("9CA3AF") rounded bar whose opacity pulses between 1.0 and 0.5, one second each way.
// Child widgets drawn on it (bars on a bubble) pulse with it and stand out while it fades.
class PulsingBar : public QWidget
{
    Q_OBJECT
public:
    explicit PulsingBar(QWidget *parent = nullptr, int cornerRadius = 4, QColor fill = QColor(0x9C, 0xA3, 0xAF));
    // A bar with a layout (a bubble holding bars) is as large as its content.
    QSize sizeHint() const override { return layout() ? QWidget::sizeHint() : QSize(120, 14); }
    // The fill's opacity at a clock time: 1.0 at the start of each two-second cycle, 0.5 halfway.
    static double opacityAt(qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_cornerRadius;
    QColor m_fill;
};

// A diagonal band (clear, "D1D5DB", clear, turned 30 degrees) that sweeps from 200 points left of
// the widget to 200 points right of it once every 1.5 s, then starts again from the left. It
// fills its parent, lets the mouse through and clips itself to a rounded rectangle.
class ShimmerBand : public QWidget
{
    Q_OBJECT
public:
    explicit ShimmerBand(QWidget *parent, int cornerRadius);
    // The band's horizontal offset at a clock time: -200 at the start of a pass, +200 at its end.
    static double offsetAt(qint64 elapsedMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_cornerRadius;
};
