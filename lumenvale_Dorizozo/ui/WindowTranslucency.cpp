#include "ui/WindowTranslucency.h"

#include "platform/X11WindowHints.h"

#include <QBitmap>
#include <QPainter>
#include <QWidget>

namespace WindowTranslucency {

namespace {

std::optional<bool> &assumed()
{
    static std::optional<bool> compositor;
    return compositor;
}

} // namespace

bool available()
{
    return assumed().value_or(X11WindowHints::compositorRunning());
}

void assumeForTesting(std::optional<bool> compositor)
{
    assumed() = compositor;
}

void prepare(QWidget *window)
{
    window->setAttribute(Qt::WA_TranslucentBackground, available());
}

void shapeTo(QWidget *window, const QPainterPath &painted)
{
    if (window->testAttribute(Qt::WA_TranslucentBackground)) {
        window->clearMask();
        return;
    }
    // Antialiased edges would leave a black fringe; the mask takes every pixel the shape touches.
    QBitmap bitmap(window->size());
    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    painter.setPen(Qt::color1);
    painter.setBrush(Qt::color1);
    painter.drawPath(painted);
    painter.end();
    window->setMask(bitmap);
}

QRegion roundedRegion(const QRect &rect, int radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace WindowTranslucency
