/*
 * Works out after a failed write whether the disk is nearly full or the folder closed to changes,
 * and turns that into an error answer. of() looks at the disk as it is at the call, and answer()
 * takes its words from sentence().
 */
#include "StorageFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>
#include <unistd.h>

namespace StorageFault {

namespace {

// Below this much room SQLite cannot write its journal nor a request its file.
constexpr qint64 NearlyFullBytes = 1024 * 1024;

} // namespace

Cause of(const QString &folder)
{
    // A folder still to be made is made in the nearest one above it that exists.
    QFileInfo existing(QDir::cleanPath(QDir(folder).absolutePath()));
    while (!existing.exists() && !existing.isRoot())
        existing = QFileInfo(existing.absolutePath());
    const QByteArray encoded = QFile::encodeName(existing.absoluteFilePath());
    struct statvfs disk{};
    if (::statvfs(encoded.constData(), &disk) != 0)
        return Cause::Unknown;
    // Example: 200 free blocks of 4096 bytes are 819200, below 1048576, so the disk counts as
    // full. Room is checked first, so a folder with both troubles is reported as full.
    if (qint64(disk.f_bavail) * qint64(disk.f_frsize) < NearlyFullBytes)
        return Cause::DiskFull;
    // Making an entry in a folder takes both write and search permission.
    if ((disk.f_flag & ST_RDONLY) != 0 || ::access(encoded.constData(), W_OK | X_OK) != 0)
        return Cause::ReadOnly;
    return Cause::Unknown;
}

QString sentence(Cause cause)
{
    switch (cause) {
    case Cause::DiskFull:
        return QStringLiteral("The disk that holds the server's data is full, so nothing more can be saved. Free some space on it, "
                              "then try again.");
    case Cause::ReadOnly:
        return QStringLiteral("The server may not change the folder that holds its data, so nothing more can be saved. Let it "
                              "write to that folder again, then try again.");
    case Cause::Unknown:
        break;
    }
    return {};
}

// Call it with a known cause: Unknown has no sentence to show.
BackendResponse answer(Cause cause, const QString &path)
{
    const int status = cause == Cause::DiskFull ? 507 : 503;
    const QString words = sentence(cause);
    const QString code = cause == Cause::DiskFull ? QStringLiteral("disk_full") : QStringLiteral("read_only");
    if (path.startsWith(QLatin1String("/rest/v1/")))
        return ApiError{status, code, words, {}, {}}.toResponse();
    if (path.startsWith(QLatin1String("/auth/v1/")))
        return authError(status, code, words);
    return storageError(status, code, words);
}

} // namespace StorageFault
