/*
 * Paints a card in one of two forms, chosen at each paint by a flag: an antialiased rounded shape
 * with a gradient rim, or an opaque square one. Both read the same stored look, so a fill set in
 * one form carries over to the other.
 */
#include "ui/OverlayCard.h"

#include "models/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

OverlayCard::Look OverlayCard::commandBarLook(int radius)
{
    const QColor rim(255, 255, 255, 26);
    return Look{QColor(0, 0, 0, 191), rim, rim, 0.5, radius};
}

OverlayCard::OverlayCard(const Look &look, QWidget *parent)
    : QFrame(parent)
    , m_look(look)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void OverlayCard::setFill(const QColor &fill)
{
    m_look.fill = fill;
    update();
}

void OverlayCard::setPlainEdges(bool plain)
{
    if (m_plainEdges == plain)
        return;
    m_plainEdges = plain;
    update();
}

void OverlayCard::paintPlain(QPainter &painter) const
{
    QColor fill = m_look.fill;
    // Changes a local copy, so the stored fill keeps its alpha for the rounded form.
    fill.setAlpha(255);
    painter.fillRect(rect(), fill);
    const bool light = fill.lightnessF() > 0.5;
    painter.setPen(light ? Palette::silverGray() : QColor(255, 255, 255, 64));
    // A one-pixel outline reaches one pixel past the rectangle's size; without the -1 its right
    // and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void OverlayCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_plainEdges) {
        paintPlain(painter);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_look.rimWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, m_look.radius, m_look.radius);
    painter.fillPath(path, m_look.fill);
    QLinearGradient rim(shape.topLeft(), shape.bottomRight());
    rim.setColorAt(0, m_look.rimTop);
    rim.setColorAt(1, m_look.rimBottom);
    painter.setPen(QPen(QBrush(rim), m_look.rimWidth));
    painter.drawPath(path);
}
