// Stores large values in the user defaults on one worker thread, so that encoding and saving a
// long list does not hold up the window. Writes are carried out in the order they were asked for
// (a later value of a key is never replaced by an earlier one), and every write asked for is
// stored and on disk before the application object goes away. The settings file is written here
// too when other keys changed, since it holds those large values.
#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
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

    // Stores encode() under key after every write asked for earlier. With keepCopyUnder set, the
    // value stored under key now is first copied to that key. A write of key still waiting is
    // replaced by this one, its copy kept.
    void write(const QString &key, Encode encode, const QString &keepCopyUnder = {});
    // Has the settings file written with every change made so far, on the worker.
    void requestSync();
    // Returns once every write asked for so far is stored and the settings file is written.
    void waitForPendingWrites();

private:
    struct Job
    {
        QString key;
        Encode encode;
        QString keepCopyUnder;
    };

    void run();
    void store(QSettings &settings, const Job &job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    bool m_syncWanted = false;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_worker;
};
