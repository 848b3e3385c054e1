#include "ui/KeptClear.h"

#include "ui/SheetLayer.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

const char *const keptClearProperty = "keptClear";
const char *const roomProperty = "keptClearRoom";
const char *const roomHolderProperty = "keptClearRoomHolder";

// The widget the marked one names to give its room, or null.
QWidget *heldBy(const QWidget *widget)
{
    return qobject_cast<QWidget *>(widget->property(roomHolderProperty).value<QObject *>());
}

} // namespace

namespace KeptClear {

void mark(QWidget *widget, QWidget *roomHolder)
{
    widget->setProperty(keptClearProperty, true);
    if (roomHolder)
        widget->setProperty(roomHolderProperty, QVariant::fromValue<QObject *>(roomHolder));
    // What floats over the window moves aside when the line shows, hides or moves.
    SheetLayer::watch(widget);
}

bool isMarked(const QWidget *widget)
{
    return widget->property(keptClearProperty).toBool();
}

const QWidget *roomHolder(const QWidget *widget)
{
    const QWidget *holder = heldBy(widget);
    return holder ? holder : widget;
}

void giveRoomAbove(QWidget *widget, int room)
{
    QWidget *holder = heldBy(widget);
    if (!holder)
        holder = widget;
    room = std::max(0, room);
    const int given = roomAbove(widget);
    if (room == given)
        return;
    // The holder's own top margin stays under the room.
    QMargins margins = holder->contentsMargins();
    margins.setTop(margins.top() - given + room);
    holder->setProperty(roomProperty, room);
    holder->setContentsMargins(margins);
}

int roomAbove(const QWidget *widget)
{
    return roomHolder(widget)->property(roomProperty).toInt();
}

} // namespace KeptClear
