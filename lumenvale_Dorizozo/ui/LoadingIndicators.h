// The looping indicators, all driven by the shared animation clock: an indeterminate circular
// spinner, a pulsing dot and a shimmering skeleton block for content that is still loading.
#pragma once

#include <QColor>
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
