#include "ui/KeptClear.h"

#include "ui/SheetLayer.h"

#include <QVariant>
#include <QWidget>

namespace {

const char *const keptClearProperty = "keptClear";

} // namespace

namespace KeptClear {

void mark(QWidget *widget)
{
    widget->setProperty(keptClearProperty, true);
    // What floats over the window moves aside when the line shows, hides or moves.
    SheetLayer::watch(widget);
}

bool isMarked(const QWidget *widget)
{
    return widget->property(keptClearProperty).toBool();
}

} // namespace KeptClear
