/*
 * Turns the failure text of a built-in backend that could not start into a cause, and that cause
 * into the sentence the founder reads. causeOf looks at the text first and, where its words don't
 * settle the matter, at the disk and the data folder as they are now. textFor then needs only the
 * cause and the folder. Nothing is kept between calls, and nothing on disk is changed.
 */
#include "services/auth/EmbeddedBackendProblem.h"

#include "SchemaMigrator.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <initializer_list>

namespace EmbeddedBackendProblem {

namespace {

// Below this much free room SQLite cannot write its journal and the token secret its file.
constexpr qint64 nearlyFullBytes = 1024 * 1024;

bool mentions(const QString &failure, std::initializer_list<const char *> phrases)
{
    return std::any_of(phrases.begin(), phrases.end(),
                       [&failure](const char *phrase) { return failure.contains(QLatin1String(phrase), Qt::CaseInsensitive); });
}

// The folder itself, or the nearest folder above it that exists (what a new folder is made in).
QFileInfo nearestExisting(const QString &dataFolder)
{
    QFileInfo info(QDir::cleanPath(QDir(dataFolder).absolutePath()));
    // Climbs one parent at a time, so /data/app/store with only /data present gives /data. The
    // root and same-path tests end the loop where there is no parent left.
    while (!info.exists() && !info.isRoot() && info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    return info;
}

bool diskIsNearlyFull(const QFileInfo &existing)
{
    // When the nearest existing entry is a file, the folder holding it is measured instead.
    const QStorageInfo storage(existing.isDir() ? existing.absoluteFilePath() : existing.absolutePath());
    // An unknown size is reported as a negative number and must not count as full. Exactly 1048576
    // free bytes still passes; one byte less does not.
    return storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < nearlyFullBytes;
}

bool folderRefusesWrites(const QString &dataFolder, const QFileInfo &existing)
{
    // A plain file in the path's place refuses too, since no folder can be made beneath it. On
    // Unix, entering a folder needs its execute permission besides write.
    if (!existing.isDir() || !existing.isWritable() || !existing.isExecutable())
        return true;
    // A database that does not exist yet is no refusal, because the folder test above already
    // covers creating it.
    const QFileInfo database(QDir(dataFolder).filePath(QStringLiteral("backend.sqlite")));
    return database.exists() && (!database.isReadable() || !database.isWritable());
}

} // namespace

// The order of the tests decides when several match: "cannot create file: no space left" is
// DiskFull, because that test comes before the permission one.
Cause causeOf(const QString &dataFolder, const QString &failure)
{
    if (failure.startsWith(SchemaMigrator::newerVersionFailure))
        return Cause::NewerVersion;
    // SQLite's words for a file that is not, or no longer, a database; the token secret's own.
    if (mentions(failure, {"file is not a database", "disk image is malformed", "is damaged"}))
        return Cause::DamagedFile;
    const QFileInfo existing = nearestExisting(dataFolder);
    if (mentions(failure, {"disk is full", "no space left"}) || diskIsNearlyFull(existing))
        return Cause::DiskFull;
    if (mentions(failure, {"permission denied", "readonly database", "cannot create", "unable to open database file"})
        || folderRefusesWrites(dataFolder, existing))
        return Cause::NoPermission;
    return Cause::Unknown;
}

QString textFor(Cause cause, const QString &dataFolder)
{
    const QString folder = QDir::toNativeSeparators(dataFolder);
    switch (cause) {
    case Cause::DamagedFile:
        return QStringLiteral("A file in the folder that keeps your Dorizozo data (%1) is damaged, so you cannot sign in or sign up yet. "
                              "Put the folder back from a backup, or rename it to start afresh, then quit and open Dorizozo again.")
            .arg(folder);
    case Cause::NewerVersion:
        return QStringLiteral("Your data was saved by a newer version of Dorizozo, so you cannot sign in or sign up with this one. "
                              "Install the newer version again.");
    case Cause::NoPermission:
        return QStringLiteral("Dorizozo may not change the folder that keeps your data (%1), so you cannot sign in or sign up yet. Let "
                              "your user account change that folder, then quit and open Dorizozo again.")
            .arg(folder);
    case Cause::DiskFull:
        return QStringLiteral("The disk that holds your Dorizozo data is full, so you cannot sign in or sign up yet. Free some space on "
                              "it, then quit and open Dorizozo again.");
    // Leaves the switch for the general text below, which names no folder.
    case Cause::Unknown:
        break;
    }
    return QStringLiteral("Dorizozo could not open the place where it keeps your data, so you cannot sign in or sign up yet. Check "
                          "that your disk has free space, then quit and open Dorizozo again.");
}

} // namespace EmbeddedBackendProblem
