/*
 * Redraws the whole backdrop on each paint event: a white fill, two radial glows placed relative
 * to the widget's centre, then the grid. The order matters, since each layer covers or blends over
 * the one before. Glow offsets and diameters are fixed pixels, so a resize moves the glows with
 * the centre without scaling them.
 */
#include "ui/GridGlowBackground.h"

#include "models/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

GridGlowBackground::GridGlowBackground(QWidget *parent, QColor gridColor)
    : QWidget(parent)
    , m_gridColor(gridColor)
{
    // Clicks go through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The fade reaches 80 pixels past the nominal radius: a diameter of 600 gives a radius of 380. The
// ellipse ends exactly where the gradient becomes transparent, so no edge shows.
void GridGlowBackground::paintGlow(QPainter &painter, QPointF centre, double diameter, QColor color) const
{
    // A radial fade stands in for a blurred, gradient-filled circle.
    QRadialGradient glow(centre, diameter / 2 + 80);
    glow.setColorAt(0, color);
    glow.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, diameter / 2 + 80, diameter / 2 + 80);
}

void GridGlowBackground::paintGrid(QPainter &painter) const
{
    QPainterPath grid;
    for (int y = 0; y <= height(); y += gridSpacing) {
        grid.moveTo(0, y);
        grid.lineTo(width(), y);
    }
    for (int x = 0; x <= width(); x += gridSpacing) {
        grid.moveTo(x, 0);
        grid.lineTo(x, height());
    }
    painter.setPen(QPen(m_gridColor, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(grid);
}

void GridGlowBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Palette::pureWhite());
    const QPointF centre = rect().center();
    paintGlow(painter, centre + QPointF(-300, -200), 600, Palette::withOpacity(Palette::accentOrange(), 0.12 * 0.4));
    paintGlow(painter, centre + QPointF(300, 200), 500, Palette::withOpacity(Palette::accentOrangeDark(), 0.08 * 0.8));
    paintGrid(painter);
}
