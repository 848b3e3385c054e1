/*
 * Saves bytes through a temporary file that replaces the target only on commit, and moves files
 * that cannot be used out of the way.
 */
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace PrivateFile {

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("the folder %1 cannot be made or narrowed to this user").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QSaveFile file(path);
    // The permissions are narrowed before any byte is written; a short write fails too, and
    // without commit() the old file stays.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QString> setAside(const QString &path)
{
    QString ending = QStringLiteral(".unreadable");
    for (int next = 2; QFile::exists(path + ending); ++next)
        ending = QStringLiteral(".unreadable-%1").arg(next);
    // QFile::rename() does not overwrite an existing file.
    if (!QFile::rename(path, path + ending))
        return std::nullopt;
    return ending;
}

} // namespace PrivateFile
