/*
 * Checks how DefaultsWriter carries out writes on a worker behind its caller, what Defaults shows
 * meanwhile, and what a failed save leaves behind. A test asks for writes, waits for the pending
 * ones and then reads the value through Defaults or from the file itself. HeldWorker keeps a
 * worker busy so that writes pile up and can merge. The tests share one settings file, so their
 * keys come from freshKey and cannot meet. The last test blocks the settings folder in two ways
 * and follows one value from the failed save to the next good one.
 */
#include "platform/Defaults.h"
#include "platform/DefaultsWriter.h"
#include "platform/SystemLog.h"
#include "support/ReadOnlyFolder.h"
#include "support/SmallDisk.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// The random part keeps values left by an earlier run from satisfying a test. With only letters,
// digits and underscores, the key stands unescaped in an INI file, so tests can search the raw
// bytes for it.
QString freshKey(const char *name)
{
    return QStringLiteral("DefaultsWriterTest_%1_%2").arg(QLatin1String(name), QUuid::createUuid().toString(QUuid::Id128));
}

// A file that cannot be opened reads as empty, so a search in it finds nothing.
QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the worker inside a first write until released, so that the writes asked for meanwhile
// queue up behind it.
class HeldWorker
{
public:
    // Returns only once the worker is inside the held write, so every write asked for afterwards
    // is queued behind it.
    explicit HeldWorker(DefaultsWriter &writer)
    {
        // A shared future can be copied, unlike a plain one, so the closure that holds it can be
        // copied too.
        std::shared_future<void> released = m_release.get_future().share();
        writer.write(freshKey("held"), [this, released] {
            m_started.set_value();
            released.wait();
            return QByteArray("held");
        });
        m_started.get_future().wait();
    }

    // To be called once: setting a promise a second time throws.
    void release() { m_release.set_value(); }

private:
    std::promise<void> m_started;
    std::promise<void> m_release;
};

} // namespace

TEST(DefaultsWriter, LaterValuesOfAKeyAreNeverReplacedByEarlierOnes)
{
    const QString first = freshKey("first");
    const QString second = freshKey("second");
    std::mutex seenMutex;
    // Declared outside the block with its mutex, so both outlive the closures that the writer may
    // run until its destructor ends.
    QList<int> encodedOfFirst;
    {
        DefaultsWriter writer;
        HeldWorker held(writer);
        // The two keys take turns in the queue: value 1 writes 1 and 101, value 50 writes 50 and
        // 150. Merging must keep the last value of each key apart from the other's.
        for (int value = 1; value <= 50; ++value) {
            writer.write(first, [value, &seenMutex, &encodedOfFirst] {
                const std::lock_guard lock(seenMutex);
                encodedOfFirst.append(value);
                return QByteArray::number(value);
            });
            writer.write(second, [value] { return QByteArray::number(100 + value); });
        }
        held.release();
        writer.waitForPendingWrites();
        EXPECT_EQ(Defaults::standard().data(first), QByteArray("50"));
        EXPECT_EQ(Defaults::standard().data(second), QByteArray("150"));

        // Writes asked for last are carried out before the writer goes.
        for (int value = 51; value <= 60; ++value)
            writer.write(first, [value] { return QByteArray::number(value); });
    }
    EXPECT_EQ(Defaults::standard().data(first), QByteArray("60")) << "the writer finishes its writes before it goes";
    // The list may have gaps, because a value replaced while waiting need not be encoded at all.
    // Only the order counts. It is read without the lock, as the writer is gone by now.
    EXPECT_TRUE(std::is_sorted(encodedOfFirst.begin(), encodedOfFirst.end())) << "an earlier value was encoded after a later one";
}

TEST(DefaultsWriter, TheValueToKeepIsCopiedBeforeItIsReplacedEvenWhenWritesMerge)
{
    const QString key = freshKey("kept");
    const QString copyKey = key + QStringLiteral(".copy");
    Defaults::standard().setData(key, "unreadable");
    // Defaults writes through the shared writer, not the one made below, so the old value must be
    // stored before the second writer starts.
    DefaultsWriter::shared().waitForPendingWrites();
    DefaultsWriter writer;
    HeldWorker held(writer);
    // Only the first of the two writes asks for a copy. When the second replaces it in the queue,
    // that request must survive, and the copy must hold the old "unreadable" and not "first".
    writer.write(key, [] { return QByteArray("first"); }, copyKey);
    writer.write(key, [] { return QByteArray("second"); });
    held.release();
    writer.waitForPendingWrites();
    EXPECT_EQ(Defaults::standard().data(copyKey), QByteArray("unreadable"));
    EXPECT_EQ(Defaults::standard().data(key), QByteArray("second"));
}

TEST(DefaultsWriter, WaitingReturnsOnlyOnceTheFileOnDiskHoldsTheWrites)
{
    const QString key = freshKey("disk");
    const QString otherKey = freshKey("other");
    DefaultsWriter writer;
    writer.write(key, [] { return QByteArray("stored-on-disk"); });
    // A key changed through Defaults is written by the shared writer's worker.
    Defaults::standard().setText(otherKey, QStringLiteral("changed-on-main"));
    // Two writers have work pending, and each wait covers only its own writer.
    writer.waitForPendingWrites();
    DefaultsWriter::shared().waitForPendingWrites();

    // The settings object only supplies the file name. The bytes are read directly, so a value
    // held in memory cannot pass for one on disk.
    QFile file(Defaults::openSettings()->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_TRUE(onDisk.contains(key.toUtf8()) && onDisk.contains("stored-on-disk"));
    // Text is stored as a key=value line, so this checks that the value belongs to this key.
    EXPECT_TRUE(onDisk.contains(otherKey.toUtf8() + "=changed-on-main"));
}

TEST(DefaultsWriter, DefaultsReadsItsOwnChangesAtOnceWhileTheWorkerIsBusyAndTheFileGetsTheLast)
{
    const QString key = freshKey("own");
    Defaults &defaults = Defaults::standard();
    {
        // The shared writer is the one held, because changes made through Defaults go through it.
        HeldWorker held(DefaultsWriter::shared());
        defaults.setText(key, QStringLiteral("first"));
        EXPECT_EQ(defaults.text(key), QStringLiteral("first"));
        // While the worker is held, nothing of this reaches the file, yet the removal hides the
        // key from contains and keys at once. The later setText must win over both earlier
        // changes.
        defaults.remove(key);
        EXPECT_FALSE(defaults.contains(key));
        EXPECT_FALSE(defaults.keys().contains(key));
        defaults.setText(key, QStringLiteral("last"));
        EXPECT_EQ(defaults.text(key), QStringLiteral("last"));
        held.release();
    }
    DefaultsWriter::shared().waitForPendingWrites();
    EXPECT_EQ(defaults.text(key), QStringLiteral("last"));
    QSettings fresh(Defaults::openSettings()->fileName(), QSettings::IniFormat);
    EXPECT_EQ(fresh.value(key).toString(), QStringLiteral("last"));
}

// A settings folder that cannot take a save while it is blocked: read-only, or on a disk that is
// full. Whatever the writer saved before the block is on the folder's disk.
class BlockedFolder
{
public:
    // Virtual because the test deletes the folders through a pointer to this base.
    virtual ~BlockedFolder() = default;
    // False means the block could not be set up, and the test then stops instead of judging a save
    // that was never hindered.
    virtual bool block() = 0;
    virtual void unblock() = 0;
};

class ReadOnlySettingsFolder : public BlockedFolder
{
public:
    explicit ReadOnlySettingsFolder(QString folder) : m_folder(std::move(folder)) {}
    bool block() override
    {
        // Made here and not in the constructor, so the folder stays writable until block is
        // called. unblock relies on it and must come after.
        m_readOnly.emplace(m_folder);
        return m_readOnly->made();
    }
    void unblock() override { m_readOnly->writable(); }

private:
    QString m_folder;
    std::optional<ReadOnlyFolder> m_readOnly;
};

// The folder on a small disk of its own, which the writer first saves the whole file to.
class FullSettingsDisk : public BlockedFolder
{
public:
    FullSettingsDisk(const QString &folder, DefaultsWriter &writer) : m_disk(folder, 4 * 1024 * 1024), m_writer(writer) {}
    bool block() override
    {
        if (!m_disk.mounted())
            return false;
        m_writer.write(freshKey("onSmallDisk"), [] { return QByteArray("on-the-small-disk"); });
        // The save has to be done before the disk is filled, or it would itself run out of room.
        m_writer.waitForPendingWrites();
        m_disk.fill();
        return true;
    }
    void unblock() override { m_disk.free(); }

private:
    SmallDisk m_disk;
    // The writer must outlive this object; the test declares it first, so it is destroyed last.
    DefaultsWriter &m_writer;
};

// A save the folder cannot take is reported as failed, with the folder and why, and logged as an
// error; the value stays readable, and the next save that reaches the disk writes it too and
// takes the failure back.
TEST(DefaultsWriter, ASaveTheFolderCannotTakeIsReportedAndTheNextGoodOneWritesItAndClearsIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only bind mount and a small tmpfs need root (CI runs as root)";
    const QString fileName = Defaults::openSettings()->fileName();
    const QString folder = QFileInfo(fileName).absolutePath();
    const struct {
        const char *label;
        DefaultsSaveFailure::Cause cause;
        const char *causeInLog;
        // The writer is passed in because the full disk needs a first save from it; the read-only
        // folder ignores it.
        std::function<std::unique_ptr<BlockedFolder>(DefaultsWriter &)> make;
    } cases[] = {
        {"read-only folder", DefaultsSaveFailure::Cause::FolderNotWritable, "cannot be written",
         [&folder](DefaultsWriter &) { return std::make_unique<ReadOnlySettingsFolder>(folder); }},
        {"full disk", DefaultsSaveFailure::Cause::DiskFull, "is full",
         [&folder](DefaultsWriter &writer) { return std::make_unique<FullSettingsDisk>(folder, writer); }},
    };
    for (const auto &blocked : cases) {
        const QString key = freshKey("unwritable");
        const QString laterKey = freshKey("later");
        DefaultsWriter writer;
        // A good save first, so the writer starts without a failure and the one found later comes
        // from the block.
        writer.write(freshKey("before"), [] { return QByteArray("on-disk"); });
        writer.waitForPendingWrites();
        QSignalSpy saves(&writer.saveState(), &DefaultsSaveState::saveFinished);
        const std::unique_ptr<BlockedFolder> folderBlocked = blocked.make(writer);
        ASSERT_TRUE(folderBlocked->block()) << blocked.label;
        // Emptied once the block is in place, so an error found below belongs to this case and not
        // to the one before.
        SystemLog::shared().clear();

        writer.write(key, [] { return QByteArray("kept-in-memory"); });
        writer.waitForPendingWrites();
        // The spy's wait runs the event loop and counts only a signal that arrives during it. The
        // outcome is thus announced through the event loop, after waitForPendingWrites has
        // returned, and failure is read after that.
        ASSERT_TRUE(saves.wait()) << blocked.label;
        const std::optional<DefaultsSaveFailure> failure = writer.saveState().failure();
        ASSERT_TRUE(failure.has_value()) << blocked.label;
        EXPECT_EQ(failure->cause, blocked.cause) << blocked.label;
        EXPECT_EQ(failure->folder, folder) << blocked.label;
        // Memory and file differ here: the value can be read through Defaults while the file does
        // not have it.
        EXPECT_EQ(Defaults::standard().data(key), QByteArray("kept-in-memory")) << blocked.label;
        EXPECT_FALSE(readFile(fileName).contains(key.toUtf8())) << blocked.label;
        const QList<LogEntry> entries = SystemLog::shared().entries();
        EXPECT_TRUE(std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) {
            return entry.level == LogLevel::Error && entry.message.contains(folder) && entry.message.contains(QLatin1String(blocked.causeInLog));
        })) << blocked.label << ": the failed save is logged as an error with its cause";

        folderBlocked->unblock();
        // Only a new key is written. The value refused before must reach the disk with it, without
        // being asked for again.
        writer.write(laterKey, [] { return QByteArray("written-later"); });
        writer.waitForPendingWrites();
        ASSERT_TRUE(saves.wait()) << blocked.label;
        EXPECT_FALSE(writer.saveState().failure().has_value()) << blocked.label;
        const QByteArray onDisk = readFile(fileName);
        EXPECT_TRUE(onDisk.contains(key.toUtf8()) && onDisk.contains("kept-in-memory"))
            << blocked.label << ": the value that could not be saved is written with the next save";
        EXPECT_TRUE(onDisk.contains(laterKey.toUtf8())) << blocked.label;
    }
}
