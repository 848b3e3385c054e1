// Saves a widget's picture as PNG when DORIZOZO_RENDER_DIR names a folder, so that a person can
// look at what the tests built.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

inline QImage renderWidget(QWidget *widget)
{
    QCoreApplication::processEvents();
    return widget->grab().toImage();
}

inline void saveShot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("DORIZOZO_RENDER_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    renderWidget(widget).save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
