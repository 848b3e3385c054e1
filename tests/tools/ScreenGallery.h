// The registry of render_screens: each screen family registers a group that draws its screens to
// PNG files, in its own file under screens/, so that families never edit a shared list.
#pragma once

#include <QDir>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class MainWindow;
class QWidget;

namespace screens {

// What every group draws with: the main window (1440 by 900) and the folder for the pictures.
struct Context
{
    MainWindow &window;
    QDir folder;
};

using Group = std::function<bool(Context &)>;

// Groups run in ascending order: below 100 the shell's (the main-window group signs a user up on
// the throw-away embedded backend), from 100 on the features', which find that user signed in.
struct Registration
{
    Registration(int order, const char *name, Group group);
};

// Lets layouts, animations and deferred deletions settle before a picture is taken.
void settle(int milliseconds = 200);

// Grabs the widget into folder/name after settling; reports the path or the failure, and reads
// the drawn widget for texts that do not read cleanly (ScreenAudit.h).
bool save(QWidget *widget, const QDir &folder, const QString &name);

// A desktop-like gradient behind a floating panel's content, which is clear around its cards:
// the content fills the backdrop of the given size inside the margins.
class DesktopBackdrop : public QWidget
{
public:
    DesktopBackdrop(QWidget *content, const QSize &size, const QMargins &margins = {});

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Grabs the widget as it stands, its layouts settled but no event of the loop run, for the states
// that last only until the first answer arrives (loading, initializing); reads it as save() does.
bool saveAsIs(QWidget *widget, const QDir &folder, const QString &name);

// Runs every registered group; false when any failed or when a picture reads badly in a way not
// on the list of known faults.
bool renderAll(Context &context);

}
