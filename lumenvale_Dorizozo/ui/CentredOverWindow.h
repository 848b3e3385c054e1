// Keeps a window of its own (an alert) in the middle of the window it belongs to each time it
// opens, where a sheet's card stands: left alone, a window manager without a compositor places
// it wherever its own rule says, a different place each time.
#pragma once

#include <QPoint>

class QWidget;

namespace CentredOverWindow {

// Every showing of dialog from now on puts it in the middle of its parent's window.
void keep(QWidget *dialog);
// Where dialog's frame stands when its middle is the middle of window (global coordinates).
QPoint framePosition(const QWidget *dialog, const QWidget *window);

} // namespace CentredOverWindow
