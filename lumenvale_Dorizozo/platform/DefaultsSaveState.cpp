/*
 * Works out why a settings file could not be written and remembers the outcome of the last save.
 * The worker passes each outcome to record(), which replaces the stored one under the mutex, logs
 * it and signals listeners; failure() gives any thread a copy.
 */
#include "platform/DefaultsSaveState.h"

#include "platform/SystemLog.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace {

const Logger &defaultsSaveLogger()
{
    static const Logger logger(QStringLiteral("com.lumenvale.dorizozo"), QStringLiteral("Defaults"));
    return logger;
}

// Free space below this, beside the file's own size, counts as a full disk.
constexpr qint64 spareBytes = 1024 * 1024;

} // namespace

DefaultsSaveFailure DefaultsSaveFailure::of(const QString &fileName)
{
    const QFileInfo file(fileName);
    const QString folder = file.absolutePath();
    const QStorageInfo storage(folder);
    // Write access is checked before space, so a read-only place that is also full reports
    // FolderNotWritable. A file that does not exist yet is no obstacle in itself.
    if (!QFileInfo(folder).isWritable() || (file.exists() && !file.isWritable()) || (storage.isValid() && storage.isReadOnly()))
        return {Cause::FolderNotWritable, folder, QStringLiteral("%1 cannot be written to").arg(folder)};
    // A file of 500,000 bytes needs 1,548,576 bytes free; one byte less counts as full.
    if (storage.isValid() && storage.bytesAvailable() < file.size() + spareBytes)
        return {Cause::DiskFull, folder, QStringLiteral("the disk holding %1 is full (%2 bytes free)").arg(folder).arg(storage.bytesAvailable())};
    return {Cause::Unknown, folder, QStringLiteral("the folder is writable and %1 bytes are free").arg(storage.bytesAvailable())};
}

std::optional<DefaultsSaveFailure> DefaultsSaveState::failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

void DefaultsSaveState::record(const std::optional<DefaultsSaveFailure> &failure)
{
    bool failedBefore = false;
    {
        const std::lock_guard lock(m_mutex);
        // Read before it is overwritten, to tell a recovery from one more success, which is
        // neither logged nor signalled.
        failedBefore = m_failure.has_value();
        m_failure = failure;
    }
    if (failure)
        defaultsSaveLogger().error(QStringLiteral("Could not write the settings file in %1: %2; the changes are kept in memory and written with the next save")
                                       .arg(failure->folder, failure->detail));
    else if (failedBefore)
        defaultsSaveLogger().notice(QStringLiteral("The settings file is written again"));
    // Queued, because record() runs on the worker while listeners expect the signal on this
    // object's thread.
    if (failure || failedBefore)
        QMetaObject::invokeMethod(this, &DefaultsSaveState::saveFinished, Qt::QueuedConnection);
}
