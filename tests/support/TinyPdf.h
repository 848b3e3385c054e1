// A file that the app takes for a PDF (its header and trailer, no pages): enough for a chooser
// or an uploader that checks the type before anything reads the pages.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline QString writeTinyPdf(const QTemporaryDir &folder, const QString &name = QStringLiteral("deck.pdf"))
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4\n%%EOF\n") < 0)
        return {};
    return path;
}
