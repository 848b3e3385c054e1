#include "ScreenGallery.h"

#include "PrivateDesktop.h"
#include "ScreenAudit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace screens {

namespace {

struct RegisteredGroup
{
    int order;
    QString name;
    Group group;
    Drawing drawing;
};

std::vector<RegisteredGroup> &registeredGroups()
{
    static std::vector<RegisteredGroup> groups;
    return groups;
}

QStringList &foundFaults()
{
    static QStringList faults;
    return faults;
}

// The pictures this run drew: a known fault of a picture drawn only in the other kind of run
// is not looked for.
QStringList &drawnPictures()
{
    static QStringList names;
    return names;
}

QStringList knownFaults()
{
    QFile file(QStringLiteral(RENDER_SCREENS_KNOWN_FAULTS));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList faults;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            faults.append(line);
    }
    return faults;
}

// Every fault found must be on the list of known ones, so that a new clipped text fails the run;
// a listed one no longer found is named so that it leaves the list (some depend on timing, so its
// absence alone does not fail the run).
bool compareWithKnownFaults()
{
    const QStringList known = knownFaults();
    bool ok = true;
    for (const QString &fault : std::as_const(foundFaults())) {
        if (!known.contains(fault)) {
            std::cerr << "reads badly: " << fault.toStdString() << std::endl;
            ok = false;
        }
    }
    for (const QString &fault : known) {
        const QString picture = fault.section(QStringLiteral(": "), 0, 0);
        if (drawnPictures().contains(picture) && !foundFaults().contains(fault)) {
            std::cerr << "not found, take it off " << RENDER_SCREENS_KNOWN_FAULTS << " when mended: " << fault.toStdString() << std::endl;
        }
    }
    return ok;
}

} // namespace

Registration::Registration(int order, const char *name, Group group, Drawing drawing)
{
    registeredGroups().push_back({order, QString::fromUtf8(name), std::move(group), drawing});
}

DesktopBackdrop::DesktopBackdrop(QWidget *content, const QSize &size, const QMargins &margins)
{
    setFixedSize(size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
}

void DesktopBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient sky(0, 0, width(), height());
    sky.setColorAt(0, QColor(0x5B, 0x7D, 0xB1));
    sky.setColorAt(1, QColor(0xC9, 0x8B, 0x6B));
    painter.fillRect(rect(), sky);
}

QUrl writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

void settle(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void stopWaiting(const std::source_location &where)
{
    std::cerr << "the drawing waited " << awaitBound.count() << " minutes for the task at " << where.file_name() << ":" << where.line()
              << " (" << where.function_name() << ") and stops" << std::endl;
    // At once, without the exit's clean-up: the task that did not end still holds the screens.
    std::_Exit(1);
}

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.hasExpired(milliseconds))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

namespace {

bool writePicture(const QPixmap &picture, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (!picture.save(path, "PNG")) {
        std::cerr << "could not write " << path.toStdString() << std::endl;
        return false;
    }
    std::cout << path.toStdString() << std::endl;
    drawnPictures().append(name);
    return true;
}

void readDrawn(QWidget *widget, const QString &name)
{
    for (const QString &fault : readingFaults(widget))
        foundFaults().append(name + QStringLiteral(": ") + fault);
}

bool grabAndRead(QWidget *widget, const QDir &folder, const QString &name)
{
    if (!writePicture(widget->grab(), folder, name))
        return false;
    readDrawn(widget, name);
    return true;
}

} // namespace

bool save(QWidget *widget, const QDir &folder, const QString &name)
{
    settle();
    return grabAndRead(widget, folder, name);
}

bool saveAsIs(QWidget *widget, const QDir &folder, const QString &name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Polish);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return grabAndRead(widget, folder, name);
}

bool saveDesktop(const QDir &folder, const QString &name)
{
    settle();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QString picture = desktopPictureName(name, screen->size());
    if (!writePicture(screen->grabWindow(0), folder, picture))
        return false;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            readDrawn(window, picture);
    }
    return true;
}

bool renderAll(Context &context)
{
    auto groups = registeredGroups();
    std::erase_if(groups, [&context](const RegisteredGroup &entry) { return entry.drawing != context.drawing; });
    std::stable_sort(groups.begin(), groups.end(), [](const RegisteredGroup &a, const RegisteredGroup &b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    bool ok = true;
    for (const RegisteredGroup &entry : groups) {
        if (!entry.group(context)) {
            std::cerr << "screens of " << entry.name.toStdString() << " failed" << std::endl;
            ok = false;
        }
    }
    return compareWithKnownFaults() && ok;
}

}
