// Drives the app's file choosers as the founder does: finds the file dialog a screen opened as
// the active modal widget, picks a file in it and presses its accept button.
#pragma once

#include <QString>

class QFileDialog;

namespace FileDialogs {

// The file dialog that is the active modal widget, once one is; nullptr after ten seconds.
QFileDialog *waitForActive();
// Selects the file in the dialog and clicks the dialog's own accept button.
void accept(QFileDialog *dialog, const QString &path);
// For a chooser that runs its own event loop until it closes: accepts the file in the next file
// dialog that becomes the active modal widget, from within that loop.
void acceptWhenOpened(const QString &path);

} // namespace FileDialogs
