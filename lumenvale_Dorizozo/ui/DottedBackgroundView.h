// A grid of small dots behind a screen: dots of dotSize centred every `spacing` points from
// half a spacing in, in grey at 0.3 opacity. The outreach campaign screen and the dashboard
// draw the same grid.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

class DottedBackgroundView : public QWidget
{
    Q_OBJECT
public:
    // spacing must be greater than 0.
    DottedBackgroundView(double dotSize, double spacing, QWidget *parent = nullptr, QColor color = QColor(0x9C, 0xA3, 0xAF));

    // The dot centres for an area: x = spacing/2 + i*spacing while x < width, likewise y.
    static QList<QPointF> dotCentres(const QSizeF &size, double spacing);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_dotSize;
    double m_spacing;
    QColor m_color;
};
