/*
 * Performs the file half of a storage write and replays it after a crash. A caller runs note
 * inside its own transaction, commits, then calls place or remove, and last forget. Each step can
 * be repeated harmlessly, because one already done is recognised by the missing file, so replaying
 * too much costs nothing while dropping a note too early would lose the step.
 */
#include "StorageJournal.h"

#include "PrivateFiles.h"
#include "SpoolFile.h"
#include "SqliteDatabase.h"
#include "TemporaryArea.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

bool StorageJournal::prepare(SqliteDatabase &db, QString *error)
{
    // `staged` names the file in the temporary area that becomes the object's; empty, the
    // object's file is to be removed.
    return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS storage_file_steps (bucket TEXT NOT NULL, name TEXT NOT NULL,"
                                  " staged TEXT NOT NULL, PRIMARY KEY (bucket, name))"),
                   error);
}

QString StorageJournal::objectPath(const QString &dataDir, const QString &bucket, const QString &name)
{
    return QDir(dataDir).filePath(QStringLiteral("storage/%1/%2").arg(bucket, name));
}

bool StorageJournal::syncFolder(const QString &path)
{
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    // The result is kept before the close, so the descriptor is released whether or not the sync
    // worked.
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
}

bool StorageJournal::finishInterrupted(SqliteDatabase &db, const QString &dataDir, QString *error)
{
    const QDir area(TemporaryArea::pathIn(dataDir));
    SqliteStatement notes = db.prepare(QStringLiteral("SELECT bucket, name, staged FROM storage_file_steps"));
    while (notes.next()) {
        const QString path = objectPath(dataDir, notes.text(0), notes.text(1));
        const QString staged = notes.text(2);
        // A staged file already renamed, or a file already removed, left only its note.
        if (staged.isEmpty()) {
            // The existence check also spares the folder sync inside remove, which would fail if
            // the object's folder were gone too.
            if (QFileInfo::exists(path) && !remove(path)) {
                *error = QStringLiteral("cannot remove %1 after an interrupted delete").arg(path);
                return false;
            }
        } else if (const QString from = area.filePath(staged); QFileInfo::exists(from)) {
            // The order matters: the folder must exist before the rename, and both folders are
            // synced before the notes are deleted below.
            if (!PrivateFiles::makeFolder(QFileInfo(path).path())
                || std::rename(QFile::encodeName(from).constData(), QFile::encodeName(path).constData()) != 0
                || !syncFolder(QFileInfo(path).path()) || !syncFolder(area.path())) {
                *error = QStringLiteral("cannot put %1 in place after an interrupted upload").arg(path);
                return false;
            }
        }
    }
    // The loop ends alike on the last row and on an error, so failed() is asked first; otherwise
    // unread notes would be deleted with their steps undone.
    if (notes.failed() || !db.exec(QStringLiteral("DELETE FROM storage_file_steps"), error)) {
        if (notes.failed())
            *error = notes.error();
        return false;
    }
    return true;
}

QString StorageJournal::stagedName(const SpoolFile &staged) { return QFileInfo(staged.path()).fileName(); }

bool StorageJournal::note(const QString &bucket, const QString &name, const QString &staged)
{
    SqliteStatement save = m_db.prepare(QStringLiteral("INSERT OR REPLACE INTO storage_file_steps (bucket, name, staged) VALUES (?, ?, ?)"));
    save.bindAll({bucket, name, staged});
    return save.run();
}

bool StorageJournal::place(const QString &path, SpoolFile &staged)
{
    // Taken before the move, so the folder the file leaves is known whatever the staged file's
    // path is afterwards.
    const QString from = QFileInfo(staged.path()).path();
    return staged.moveTo(path) && syncFolder(QFileInfo(path).path()) && syncFolder(from);
}

bool StorageJournal::remove(const QString &path)
{
    // A file that is already missing counts as removed, but its folder is still synced.
    return (std::remove(QFile::encodeName(path).constData()) == 0 || !QFileInfo::exists(path)) && syncFolder(QFileInfo(path).path());
}

void StorageJournal::forget(const QString &bucket, const QString &name, const QString &staged)
{
    // Matching on the staged name protects a newer note: if "b" has replaced "a" for the same
    // object, forgetting "a" deletes nothing.
    SqliteStatement drop = m_db.prepare(QStringLiteral("DELETE FROM storage_file_steps WHERE bucket = ? AND name = ? AND staged = ?"));
    drop.bindAll({bucket, name, staged});
    drop.run();
}
