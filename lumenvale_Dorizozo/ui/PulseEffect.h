// The idle pulse of a call-to-action button: draws its widget scaled about its centre, swelling
// from 1.0 to 1.05 and back (ease in and out, 0.8 s each way) on the shared animation clock while
// the widget is shown. Stopped, the widget is drawn at its still scale, 1.0 unless set.
#pragma once

#include <QGraphicsEffect>
#include <QPointer>

class AnimatedWidgetHelper;

class PulseEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    static constexpr double peakScale = 1.05;
    static constexpr int swellMs = 800;

    // Installs itself as the widget's graphics effect; the widget owns it.
    explicit PulseEffect(QWidget *widget);
    ~PulseEffect() override;

    // Starting begins a new swell from 1.0.
    void setPulsing(bool pulsing);
    bool isPulsing() const { return !m_ticker.isNull(); }
    void setStillScale(double scale);
    double stillScale() const { return m_stillScale; }
    // The scale the widget is drawn at now.
    double currentScale() const;
    // The pulse's scale a time after it started: 1.0, the peak at swellMs, 1.0 again at twice that.
    static double scaleAt(qint64 sinceStartMs);

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    QWidget *m_widget;
    QPointer<AnimatedWidgetHelper> m_ticker;
    qint64 m_startedMs = 0;
    double m_stillScale = 1.0;
};
