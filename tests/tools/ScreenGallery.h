// The registry of render_screens: each screen family registers a group that draws its screens to
// PNG files, in its own file under screens/, so that families never edit a shared list.
#pragma once

#include "support/RunTask.h"

#include <QDir>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <source_location>

class MainWindow;
class QWidget;

namespace screens {

// Where a run draws: widgets offscreen, or real windows on a private desktop with a window
// manager and no compositor (PrivateDesktop.h), where sheets and separate windows are placed,
// sized and stacked as a founder's desktop does it.
enum class Drawing { offscreen, desktop };

// What every group draws with: the main window (1440 by 900) and the folder for the pictures.
struct Context
{
    MainWindow &window;
    QDir folder;
    Drawing drawing = Drawing::offscreen;
};

using Group = std::function<bool(Context &)>;

// Groups run in ascending order: below 100 the shell's (the main-window group signs a user up on
// the throw-away embedded backend), from 100 on the features', which find that user signed in.
// A run draws only the groups registered for its kind of drawing; the desktop's groups sign
// their own user up first.
struct Registration
{
    Registration(int order, const char *name, Group group, Drawing drawing = Drawing::offscreen);
};

// Signs a new founder up on the throw-away embedded backend; false when the backend refused.
bool signUpFounder();
// Stores a filled-in founder profile (questionnaire answers included) for the signed-in user.
bool storeFounderProfile();

// Writes a file a screen imports into the folder; an empty link when it cannot be written.
QUrl writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes);

// How long a drawing waits for one answer of the backend or a screen's task.
inline constexpr std::chrono::minutes awaitBound{3};
// Ends the drawing with a failure, naming the wait at where that did not end.
[[noreturn]] void stopWaiting(const std::source_location &where);

// Lets layouts, animations and deferred deletions settle before a picture is taken.
void settle(int milliseconds = 200);
// Runs the event loop until the condition holds; false when it did not within the time.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 10000);

// Runs the task to its end and gives its result. A task that has not ended within a bound that
// holds on a busy two-core machine ends the drawing at once, saying where it waited: a drawing
// never hangs on an answer that does not come.
template<typename T>
T awaited(QCoro::Task<T> task, std::source_location where = std::source_location::current())
{
    std::optional<T> result = runTask(std::move(task), awaitBound);
    if (!result)
        stopWaiting(where);
    return std::move(*result);
}
inline void awaited(QCoro::Task<> task, std::source_location where = std::source_location::current())
{
    if (!runVoidTask(std::move(task), awaitBound))
        stopWaiting(where);
}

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

// Takes a picture of the whole desktop into folder/name (with the desktop's size in the name on
// all but the first desktop, PrivateDesktop.h) after settling, and reads every window on it as
// save() reads a widget.
bool saveDesktop(const QDir &folder, const QString &name);

// Runs every group registered for the context's kind of drawing; false when any failed or when a picture reads badly in a way not
// on the list of known faults.
bool renderAll(Context &context);

}
