#include "platform/Defaults.h"
#include "platform/DefaultsWriter.h"

#include <QFile>
#include <QSettings>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>

namespace {

QString freshKey(const char *name)
{
    return QStringLiteral("DefaultsWriterTest_%1_%2").arg(QLatin1String(name), QUuid::createUuid().toString(QUuid::Id128));
}

// Holds the worker inside a first write until released, so that the writes asked for meanwhile
// queue up behind it.
class HeldWorker
{
public:
    explicit HeldWorker(DefaultsWriter &writer)
    {
        std::shared_future<void> released = m_release.get_future().share();
        writer.write(freshKey("held"), [this, released] {
            m_started.set_value();
            released.wait();
            return QByteArray("held");
        });
        m_started.get_future().wait();
    }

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
    QList<int> encodedOfFirst;
    {
        DefaultsWriter writer;
        HeldWorker held(writer);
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
    EXPECT_TRUE(std::is_sorted(encodedOfFirst.begin(), encodedOfFirst.end())) << "an earlier value was encoded after a later one";
}

TEST(DefaultsWriter, TheValueToKeepIsCopiedBeforeItIsReplacedEvenWhenWritesMerge)
{
    const QString key = freshKey("kept");
    const QString copyKey = key + QStringLiteral(".copy");
    Defaults::standard().setData(key, "unreadable");
    DefaultsWriter::shared().waitForPendingWrites();
    DefaultsWriter writer;
    HeldWorker held(writer);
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
    writer.waitForPendingWrites();
    DefaultsWriter::shared().waitForPendingWrites();

    QFile file(Defaults::openSettings()->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_TRUE(onDisk.contains(key.toUtf8()) && onDisk.contains("stored-on-disk"));
    EXPECT_TRUE(onDisk.contains(otherKey.toUtf8() + "=changed-on-main"));
}

TEST(DefaultsWriter, DefaultsReadsItsOwnChangesAtOnceWhileTheWorkerIsBusyAndTheFileGetsTheLast)
{
    const QString key = freshKey("own");
    Defaults &defaults = Defaults::standard();
    {
        HeldWorker held(DefaultsWriter::shared());
        defaults.setText(key, QStringLiteral("first"));
        EXPECT_EQ(defaults.text(key), QStringLiteral("first"));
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
