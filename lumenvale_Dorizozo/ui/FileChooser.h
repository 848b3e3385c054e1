// The app's file chooser: Qt's file dialog for one existing file, opened in the folder of the
// last file chosen anywhere in the app (the home folder at first). The chosen file arrives
// through what the dialog itself emits when it is accepted, and its folder is remembered.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace FileChooser {

inline const QString lastFolderKey = QStringLiteral("FileChooserLastFolder");

// A window-modal dialog, already open; it deletes itself when it closes. Nothing is called
// when it is cancelled.
QFileDialog *open(QWidget *parent, const QString &title, const QString &nameFilter, std::function<void(const QString &path)> onChosen);

// The same dialog run to its end before this returns; nothing when it is cancelled.
std::optional<QString> choose(QWidget *parent, const QString &title, const QString &nameFilter, const QString &objectName);

// The folder a chooser opens in: the last one used while it still exists, else the home folder.
QString startFolder();
void rememberFolderOf(const QString &path);

} // namespace FileChooser
