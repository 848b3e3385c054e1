/*
 * Paints a rounded track and over it a fill whose width follows the stored progress; a new
 * progress value is limited to 0 to 1 and triggers a repaint.
 */
#include "features/outreach/OutreachProgressBar.h"

#include "models/Palette.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

OutreachProgressBar::OutreachProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("outreachProgressBar"));
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OutreachProgressBar::setProgress(double displayed)
{
    m_progress = std::clamp(displayed, 0.0, 1.0);
    update();
}

int OutreachProgressBar::fillWidth() const
{
    // Cut to whole pixels: at width 200, 0.5 gives 100, while 0.01 gives 2 and is raised to 4,
    // enough for both rounded ends.
    return std::max(4, static_cast<int>(width() * m_progress));
}

void OutreachProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::coolGray());
    painter.drawRoundedRect(QRectF(rect()), 2, 2);
    // The gradient spans the whole widget, so the fill uncovers its darker end only as progress
    // grows.
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, Palette::accentOrange());
    fill.setColorAt(1, Palette::accentOrangeDark());
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(), height()), 2, 2);
}
