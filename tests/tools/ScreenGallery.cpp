#include "ScreenGallery.h"

#include "ScreenAudit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <iostream>
#include <vector>

namespace screens {

namespace {

struct RegisteredGroup
{
    int order;
    QString name;
    Group group;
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
        if (!foundFaults().contains(fault)) {
            std::cerr << "not found, take it off " << RENDER_SCREENS_KNOWN_FAULTS << " when mended: " << fault.toStdString() << std::endl;
        }
    }
    return ok;
}

} // namespace

Registration::Registration(int order, const char *name, Group group)
{
    registeredGroups().push_back({order, QString::fromUtf8(name), std::move(group)});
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

void settle(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

namespace {

bool grabAndRead(QWidget *widget, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (!widget->grab().save(path, "PNG")) {
        std::cerr << "could not write " << path.toStdString() << std::endl;
        return false;
    }
    std::cout << path.toStdString() << std::endl;
    for (const QString &fault : readingFaults(widget))
        foundFaults().append(name + QStringLiteral(": ") + fault);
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

bool renderAll(Context &context)
{
    auto groups = registeredGroups();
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
