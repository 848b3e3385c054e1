#include "ScreenGallery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

} // namespace

Registration::Registration(int order, const char *name, Group group)
{
    registeredGroups().push_back({order, QString::fromUtf8(name), std::move(group)});
}

void settle(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool save(QWidget *widget, const QDir &folder, const QString &name)
{
    settle();
    const QString path = folder.filePath(name);
    if (!widget->grab().save(path, "PNG")) {
        std::cerr << "could not write " << path.toStdString() << std::endl;
        return false;
    }
    std::cout << path.toStdString() << std::endl;
    return true;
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
    return ok;
}

}
