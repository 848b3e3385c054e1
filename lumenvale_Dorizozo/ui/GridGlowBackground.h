// The decorative backdrop of the onboarding and the questionnaire: white, two soft orange
// glows at opposite corners and a square grid of thin lines every 40 pixels.
#pragma once

#include <QColor>
#include <QWidget>

class GridGlowBackground : public QWidget
{
    Q_OBJECT
public:
    static constexpr int gridSpacing = 40;

    explicit GridGlowBackground(QWidget *parent = nullptr, QColor gridColor = QColor(255, 255, 255, 13));

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintGlow(QPainter &painter, QPointF centre, double diameter, QColor color) const;
    void paintGrid(QPainter &painter) const;

    QColor m_gridColor;
};
