/*
 * Paints a rounded plate and, while the border is switched on, a dashed outline along the same
 * path.
 */
#include "features/profile/editors/DashedBorderFrame.h"

#include "models/Palette.h"

#include <QPainter>
#include <QPainterPath>

DashedBorderFrame::DashedBorderFrame(int cornerRadius, QColor fill, QWidget *parent)
    : QFrame(parent)
    , m_cornerRadius(cornerRadius)
    , m_fill(std::move(fill))
{
}

void DashedBorderFrame::setBorderShown(bool shown)
{
    m_borderShown = shown;
    update();
}

void DashedBorderFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline straddles its path, so half the 1.5 pen width is kept free on each side;
    // otherwise the widget's edge would cut it off.
    const QRectF bounds = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, m_fill);
    if (!m_borderShown)
        return;
    QPen dashes(Palette::accentOrange(), 1.5);
    // Qt measures dash patterns in pen widths.
    dashes.setDashPattern({5 / 1.5, 4 / 1.5});
    painter.setPen(dashes);
    painter.drawPath(shape);
}
