#include "ui/ThinScrollBarStyle.h"

#include "models/Palette.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

ThinScrollBarStyle::ThinScrollBarStyle(QStyle *base)
    : QProxyStyle(base)
{
}

QString ThinScrollBarStyle::clearScrollAreaStyleSheet()
{
    return QStringLiteral("QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport, QScrollArea > QWidget#qt_scrollarea_viewport > QWidget "
                          "{ background: transparent; }");
}

int ThinScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_ScrollBarExtent)
        return thickness;
    if (metric == PM_ScrollBarSliderMin)
        return shortestThumb;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect ThinScrollBarStyle::thumbRect(const QStyleOptionComplex *option)
{
    const auto *bar = static_cast<const QStyleOptionSlider *>(option);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? bar->rect.width() : bar->rect.height();
    const int range = bar->maximum - bar->minimum;
    const int thumbLength = range <= 0 ? length
                                       : std::clamp(int(qint64(length) * bar->pageStep / (qint64(range) + bar->pageStep)),
                                                    std::min(shortestThumb, length), length);
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumbLength, bar->upsideDown);
    return horizontal ? QRect(bar->rect.left() + start, bar->rect.top(), thumbLength, bar->rect.height())
                      : QRect(bar->rect.left(), bar->rect.top() + start, bar->rect.width(), thumbLength);
}

QRect ThinScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                         const QWidget *widget) const
{
    if (control != CC_ScrollBar || !qstyleoption_cast<const QStyleOptionSlider *>(option))
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const QRect track = option->rect;
    const QRect thumb = thumbRect(option);
    const bool horizontal = static_cast<const QStyleOptionSlider *>(option)->orientation == Qt::Horizontal;
    switch (subControl) {
    case SC_ScrollBarGroove:
        return track;
    case SC_ScrollBarSlider:
        return thumb;
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(track.topLeft(), QPoint(thumb.left() - 1, track.bottom()))
                          : QRect(track.topLeft(), QPoint(track.right(), thumb.top() - 1));
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(QPoint(thumb.right() + 1, track.top()), track.bottomRight())
                          : QRect(QPoint(track.left(), thumb.bottom() + 1), track.bottomRight());
    default:
        return {};
    }
}

QStyle::SubControl ThinScrollBarStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &point,
                                                             const QWidget *widget) const
{
    if (control != CC_ScrollBar || !qstyleoption_cast<const QStyleOptionSlider *>(option))
        return QProxyStyle::hitTestComplexControl(control, option, point, widget);
    for (const SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, part, widget).contains(point))
            return part;
    }
    return option->rect.contains(point) ? SC_ScrollBarGroove : SC_None;
}

void ThinScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                            const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum)
        return;
    const bool active = (bar->state & (State_MouseOver | State_Sunken)) && (bar->activeSubControls & SC_ScrollBarSlider);
    const QRectF thumb = QRectF(thumbRect(option)).adjusted(1.5, 1.5, -1.5, -1.5);
    const double radius = std::min(thumb.width(), thumb.height()) / 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::withOpacity(Palette::steelGray(), active ? 0.7 : 0.45));
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}
