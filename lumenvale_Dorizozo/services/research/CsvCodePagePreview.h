// The start of a file read in a code page, as the column chooser shows it in any code page the
// founder picks: its columns and a few names, as the imports would store them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct CsvCodePagePreview
{
    QStringList headers;
    // A few cells of the rows read in the code page that hold letters beyond ASCII.
    QStringList names;

    static CsvCodePagePreview of(const QByteArray &head, const QString &codePage);
};
