// Stores the user defaults' values on one worker thread, so that neither encoding and saving a
// long list nor writing the settings file that holds it holds up the window. Writes are carried
// out in the order they were asked for (a later value of a key is never replaced by an earlier
// one), and every write asked for is stored and on disk before the application object goes away.
// A write of the file that fails is recorded in saveState(); what it held stays in memory and is
// written with the next save.
#pragma once

#include "platform/DefaultsSaveState.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QSettings;

class DefaultsWriter
{
public:
    // Makes the value to store; called on the worker thread.
    using Encode = std::function<QByteArray()>;

    static DefaultsWriter &shared();

    DefaultsWriter();
    ~DefaultsWriter();
    DefaultsWriter(const DefaultsWriter &) = delete;
    DefaultsWriter &operator=(const DefaultsWriter &) = delete;

    // Stores encode() under key after every write asked for earlier, and tells Defaults what it
    // stored. With keepCopyUnder set, the value stored under key now is first copied to that key.
    // A write of key still waiting is replaced by this one, its copy kept.
    void write(const QString &key, Encode encode, const QString &keepCopyUnder = {});
    // Stores a value Defaults holds already under key (none: removes the key), in the same order.
    void store(const QString &key, const std::optional<QVariant> &value);
    // Returns once every write asked for so far is stored and the settings file is written (or
    // saveState() says why it could not be).
    void waitForPendingWrites();
    // Whether the last write of the settings file succeeded; lives on the thread that made the writer.
    DefaultsSaveState &saveState() { return m_saveState; }

private:
    // The value to store; none removes the key.
    using Produce = std::function<std::optional<QVariant>()>;

    struct Job
    {
        QString key;
        Produce produce;
        QString keepCopyUnder;
        // Whether Defaults learns the value from the worker (it made it) or holds it already.
        bool tellDefaults = false;
    };

    void enqueue(Job job);
    void run();
    void store(QSettings &settings, const Job &job);
    // Writes the settings file and records whether it was written.
    void sync(std::unique_ptr<QSettings> &settings);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_syncWanted = false;
    bool m_busy = false;
    bool m_stopping = false;
    DefaultsSaveState m_saveState;
    std::thread m_worker;
};
