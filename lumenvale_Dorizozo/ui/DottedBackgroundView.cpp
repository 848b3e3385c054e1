#include "ui/DottedBackgroundView.h"

#include "models/Palette.h"

#include <QPainter>
#include <QPainterPath>

DottedBackgroundView::DottedBackgroundView(double dotSize, double spacing, QWidget *parent, QColor color)
    : QWidget(parent)
    , m_dotSize(dotSize)
    , m_spacing(spacing)
    , m_color(std::move(color))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QList<QPointF> DottedBackgroundView::dotCentres(const QSizeF &size, double spacing)
{
    QList<QPointF> centres;
    const double half = spacing / 2;
    for (int column = 0; half + column * spacing < size.width(); ++column)
        for (int row = 0; half + row * spacing < size.height(); ++row)
            centres.append(QPointF(half + column * spacing, half + row * spacing));
    return centres;
}

void DottedBackgroundView::paintEvent(QPaintEvent *)
{
    QPainterPath dots;
    for (const QPointF &centre : dotCentres(size(), m_spacing))
        dots.addEllipse(centre, m_dotSize / 2, m_dotSize / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(dots, Palette::withOpacity(m_color, 0.3));
}
