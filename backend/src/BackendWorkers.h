// The backend's request workers: a few threads, each serving one request at a time through a
// BackendService of its own (its own SQLite connection, so reads run side by side and SQLite
// lets one writer in at a time). Requests wait in a queue of their own until a worker takes
// them, so one whose client has left can be withdrawn unread; requests that hash a password
// (sign-up, sign-in, password change) take at most half the workers, so the rest are always
// free for everything else. Answers are handed to a callback on the worker thread.
#pragma once

#include "BackendService.h"
#include "HttpLimits.h"

#include <QMutex>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BackendWorkers
{
public:
    using Ticket = quint64;

    BackendWorkers(const QString &dataDir, const TableCatalogue &catalogue);
    ~BackendWorkers();

    // Opens `count` connections; the first creates and migrates the database.
    bool open(int count, QString *error);
    // The first connection, for work done before requests are served (demo investors).
    BackendService &first() { return *m_services.front(); }
    const TokenSigner &signer() const { return m_services.front()->context().signer(); }
    QByteArray anonKey() const { return m_services.front()->context().anonKey(); }
    void setAccessTokenLifetime(int seconds);
    // The largest answer a read may build, the longest wait for another writer's lock and the
    // delays of repeated failed sign-ins.
    void setServiceLimits(const HttpLimits &limits);

    // Queues a request; the ticket names it to withdraw().
    Ticket submit(BackendRequest request, std::function<void(BackendResponse)> done);
    // How long a sign-in must wait before it is queued (0: now), the throttle's turn taken.
    qint64 signInWait(const BackendRequest &request);
    // Drops a request no worker has taken yet, unanswered; false when it is already taken.
    bool withdraw(Ticket ticket);
    // Requests waiting for a worker.
    qsizetype queuedCount() const;
    // How many password hashes may run at once, and the most that ever did.
    int hashingLimit() const { return m_hashingLimit; }
    int peakHashing() const;
    // Blocks until every submitted request has been answered.
    void waitForDone() { m_pool.waitForDone(); }

    static int defaultCount();
    // Whether serving the request hashes a password.
    static bool hashesPassword(const BackendRequest &request);

private:
    struct Job
    {
        Ticket ticket = 0;
        bool hashing = false;
        BackendRequest request;
        std::function<void(BackendResponse)> done;
    };

    void runQueued();
    std::optional<Job> takeNext();
    void finishHashing();
    BackendService *takeService();
    void returnService(BackendService *service);

    QString m_dataDir;
    const TableCatalogue &m_catalogue;
    std::vector<std::unique_ptr<BackendService>> m_services;
    std::shared_ptr<SignInThrottle> m_signInThrottle = std::make_shared<SignInThrottle>();
    QMutex m_idleLock;
    QList<BackendService *> m_idle;
    mutable QMutex m_queueLock;
    std::deque<Job> m_queue;
    Ticket m_lastTicket = 0;
    int m_hashingLimit = 1;
    int m_hashing = 0;
    int m_peakHashing = 0;
    QThreadPool m_pool;
};
