#include "platform/DefaultsWriter.h"

#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>

namespace {

void waitForSharedWriter()
{
    DefaultsWriter::shared().waitForPendingWrites();
}

} // namespace

DefaultsWriter &DefaultsWriter::shared()
{
    // Made first, Defaults outlives the writer, whose worker tells it what it stored.
    Defaults::standard();
    static DefaultsWriter writer;
    static const bool drainedOnQuit = [] {
        // Run while the application object is destroyed, after its event loop has ended.
        qAddPostRoutine(&waitForSharedWriter);
        return true;
    }();
    Q_UNUSED(drainedOnQuit);
    return writer;
}

DefaultsWriter::DefaultsWriter()
    : m_worker([this] { run(); })
{
}

DefaultsWriter::~DefaultsWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void DefaultsWriter::write(const QString &key, Encode encode, const QString &keepCopyUnder)
{
    enqueue({key, [encode = std::move(encode)]() -> std::optional<QVariant> { return encode(); }, keepCopyUnder, true});
}

void DefaultsWriter::store(const QString &key, const std::optional<QVariant> &value)
{
    enqueue({key, [value] { return value; }, {}, false});
}

void DefaultsWriter::enqueue(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        const auto waiting = std::find_if(m_jobs.begin(), m_jobs.end(), [&job](const Job &queued) { return queued.key == job.key; });
        if (waiting != m_jobs.end()) {
            waiting->produce = std::move(job.produce);
            waiting->tellDefaults = job.tellDefaults;
            if (waiting->keepCopyUnder.isEmpty())
                waiting->keepCopyUnder = job.keepCopyUnder;
        } else {
            m_jobs.push_back(std::move(job));
        }
    }
    m_wake.notify_one();
}

void DefaultsWriter::waitForPendingWrites()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_syncWanted && !m_busy; });
}

void DefaultsWriter::run()
{
    // The worker's own settings object: it shares the file's contents with every other one in
    // the process, so what it stores is read back at once on the main thread, and its sync
    // writes their changes too.
    std::unique_ptr<QSettings> settings = Defaults::openSettings();
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || m_syncWanted || !m_jobs.empty(); });
        if (m_jobs.empty() && !m_syncWanted)
            return;
        m_busy = true;
        if (!m_jobs.empty()) {
            const Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_syncWanted = true;
            lock.unlock();
            store(*settings, job);
            lock.lock();
        }
        if (m_jobs.empty()) {
            // Written once the queue is through: a burst of saves costs one write of the file.
            m_syncWanted = false;
            lock.unlock();
            sync(settings);
            lock.lock();
        }
        m_busy = false;
        if (m_jobs.empty() && !m_syncWanted)
            m_idle.notify_all();
    }
}

void DefaultsWriter::sync(std::unique_ptr<QSettings> &settings)
{
    // A settings object keeps the first error it met, so after one the file is written by a
    // fresh object, which writes what is pending as it opens: the file's unwritten contents are
    // shared by every object over it, and this one is made before the old one goes.
    if (settings->status() == QSettings::AccessError)
        settings = Defaults::openSettings();
    else
        settings->sync();
    if (settings->status() == QSettings::AccessError)
        m_saveState.record(DefaultsSaveFailure::of(settings->fileName()));
    else
        m_saveState.record(std::nullopt);
}

void DefaultsWriter::store(QSettings &settings, const Job &job)
{
    if (!job.keepCopyUnder.isEmpty()) {
        const QVariant kept = settings.value(job.key);
        settings.setValue(job.keepCopyUnder, kept);
        Defaults::standard().noteStored(job.keepCopyUnder, kept);
    }
    const std::optional<QVariant> value = job.produce();
    if (value)
        settings.setValue(job.key, *value);
    else
        settings.remove(job.key);
    if (job.tellDefaults)
        Defaults::standard().noteStored(job.key, value);
}
