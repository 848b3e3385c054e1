#include "app/GradientSymbol.h"

#include "ui/Icons.h"

#include <QLinearGradient>
#include <QPainter>

GradientSymbol::GradientSymbol(const QString &symbolName, int pixelSize, QColor from, QColor to, QWidget *parent)
    : QWidget(parent)
    , m_symbolName(symbolName)
    , m_pixelSize(pixelSize)
    , m_from(from)
    , m_to(to)
{
    setFixedSize(pixelSize, pixelSize);
    setAttribute(Qt::WA_TranslucentBackground);
}

void GradientSymbol::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    QImage symbol(QSize(m_pixelSize, m_pixelSize) * ratio, QImage::Format_ARGB32_Premultiplied);
    symbol.setDevicePixelRatio(ratio);
    symbol.fill(Qt::transparent);
    {
        QPainter symbolPainter(&symbol);
        Icons::named(m_symbolName).paint(&symbolPainter, QRect(0, 0, m_pixelSize, m_pixelSize));
        symbolPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient gradient(0, 0, m_pixelSize, m_pixelSize);
        gradient.setColorAt(0, m_from);
        gradient.setColorAt(1, m_to);
        symbolPainter.fillRect(QRect(0, 0, m_pixelSize, m_pixelSize), gradient);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), symbol);
}
