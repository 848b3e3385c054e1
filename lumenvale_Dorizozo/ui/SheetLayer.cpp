#include "ui/SheetLayer.h"

#include <QEvent>
#include <QRect>
#include <QWidget>

namespace {

const char *const sheetLayerProperty = "sheetLayer";

} // namespace

SheetLayer &SheetLayer::changes()
{
    static SheetLayer notifier;
    return notifier;
}

void SheetLayer::mark(QWidget *layer)
{
    layer->setProperty(sheetLayerProperty, true);
    watch(layer);
}

void SheetLayer::watch(QWidget *widget)
{
    SheetLayer &notifier = changes();
    widget->installEventFilter(&notifier);
    connect(widget, &QObject::destroyed, &notifier, &SheetLayer::layersChanged);
}

bool SheetLayer::coversPartOf(const QWidget *host, const QRect &area)
{
    const QList<QWidget *> widgets = host->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        if (!widget->property(sheetLayerProperty).toBool() || !widget->isVisibleTo(host))
            continue;
        if (QRect(widget->mapTo(host, QPoint(0, 0)), widget->size()).intersects(area))
            return true;
    }
    return false;
}

bool SheetLayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        Q_EMIT layersChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
