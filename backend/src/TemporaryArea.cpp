/*
 * Prepares the temporary folder and uses a flock on a file inside it to decide whether leftovers
 * may be cleared. The server that gets the lock exclusively finishes interrupted storage writes,
 * empties the folder and then drops to a shared lock.
 */
#include "TemporaryArea.h"

#include "PrivateFiles.h"
#include "StorageJournal.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString LockName = QStringLiteral(".lock");

} // namespace

TemporaryArea::~TemporaryArea()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

QString TemporaryArea::pathIn(const QString &dataDir) { return QDir(dataDir).filePath(QStringLiteral("storage/.incoming")); }

bool TemporaryArea::open(const QString &dataDir, SqliteDatabase &db, QString *error)
{
    m_path = pathIn(dataDir);
    const QByteArray lockPath = QFile::encodeName(QDir(m_path).filePath(LockName));
    if (!PrivateFiles::makeFolder(m_path) || (m_lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) < 0) {
        *error = QStringLiteral("cannot create the temporary folder %1").arg(m_path);
        return false;
    }
    if (!StorageJournal::prepare(db, error))
        return false;
    // Another server on the folder holds the lock shared: what is here may be its work in progress.
    if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
        // A failure here returns before the sweep, so the files stay for a later start.
        if (!StorageJournal::finishInterrupted(db, dataDir, error))
            return false;
        empty();
    }
    ::flock(m_lock, LOCK_SH);
    return true;
}

void TemporaryArea::empty() const
{
    const QDir area(m_path);
    // Dot files are listed only with the Hidden filter. The lock file is kept because a server
    // starting later would otherwise create and lock a different file under the same name.
    for (const QString &name : area.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != LockName)
            QFile::remove(area.filePath(name));
    }
}
