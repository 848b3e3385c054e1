/*
 * Asks for the owner-only mode when a path is created instead of tightening it afterwards, and
 * accepts a path that someone else created in the meantime. Missing folders are made from the top
 * down by recursion, while an existing file goes to restrict.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QFileDevice::Permissions OwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

bool PrivateFiles::makeFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    // The recursion ends at the root, whose parent is itself.
    if (parent != absolute && !makeFolder(parent))
        return false;
    return QDir().mkdir(absolute, OwnerFolder) || QFileInfo(absolute).isDir();
}

bool PrivateFiles::prepareFile(const QString &path)
{
    QFile file(path);
    if (file.exists())
        return restrict(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerFile) || file.exists();
}

bool PrivateFiles::restrict(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(path);
    // Only the group and other bits are taken away: 0644 becomes 0600, and 0400 stays untouched.
    return !(now & others) || QFile::setPermissions(path, now & ~others);
}
