// The backend's request workers: a few threads, each serving one request at a time through a
// BackendService of its own (its own SQLite connection, so reads run side by side and SQLite
// lets one writer in at a time). Requests wait in a queue until a worker takes them, so one
// whose client has left can be withdrawn unread; requests that hash a password (sign-up,
// sign-in, password change) wait in a queue of their own and take at most half the workers, so
// the rest, and the other queue, are always free for everything else; a sign-in given a place
// of its own (one carrying its account's device proof, else one for an account that exists and
// is not under attack) waits apart from the other hashes and is taken before them. Writes, which SQLite
// serves one at a time, likewise take at most half the workers, and writes and hashes together
// leave one worker to reads, so reads go on while writers wait for the lock. A sign-in after repeated
// failures is handed back unserved with its wait and account (the worker reads its body to know
// the account), so that only the server, which sees whether its client is still there, takes
// its turn. A body the server kept in a file is read into
// memory by the worker that serves it, unless its handler reads the file itself. Answers and
// waits are handed to callbacks on the worker thread. A request being served can be cancelled
// (a stop that can wait no longer): unless it has committed already, its writes roll back and
// its answer is never given. Also holds the data folder's temporary area for as long as it serves.
#pragma once

#include "BackendService.h"
#include "HttpLimits.h"
#include "RequestFate.h"
#include "TemporaryArea.h"

#include <QHash>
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

    // Opens `count` connections; the first creates and migrates the database, then puts back
    // what a crash left of storage writes.
    bool open(int count, QString *error);
    // Where large bodies and answers are kept while they are read or sent.
    QString temporaryFolder() const { return m_temporaryArea.path(); }
    SignInThrottle &signInThrottle() { return *m_signInThrottle; }
    KnownAccounts &knownAccounts() { return *m_knownAccounts; }
    // The first connection, for work done before requests are served (demo investors).
    BackendService &first() { return *m_services.front(); }
    const TokenSigner &signer() const { return m_services.front()->context().signer(); }
    const DeviceProof &deviceProof() const { return m_services.front()->context().deviceProof(); }
    QByteArray anonKey() const { return m_services.front()->context().anonKey(); }
    void setAccessTokenLifetime(int seconds);
    // The largest answer a read may build, the longest wait for another writer's lock and the
    // delays of repeated failed sign-ins.
    void setServiceLimits(const HttpLimits &limits);

    using Answer = std::function<void(BackendResponse)>;
    // A sign-in held back: how long it must wait for its turn, who makes it, and the request to
    // queue again.
    using HeldBack = std::function<void(qint64 waitMs, SignInThrottle::Attempt attempt, BackendRequest request)>;

    // Where a request that hashes a password waits: with the others; in a place of an account
    // that exists, whose requests workers take before the shared ones; or in the place of a
    // device proof, taken before both.
    enum class Place { Shared, Known, Proven };
    // Queues a request; the ticket names it to withdraw(). A sign-in for an account that takes
    // turns goes to `heldBack` instead of `done`, to take its turn on the server's thread.
    Ticket submit(BackendRequest request, Answer done, HeldBack heldBack, Place place = Place::Shared);
    // Queues a sign-in held back before, now that its turn has come.
    Ticket submitInTurn(BackendRequest request, Answer done, Place place = Place::Shared);
    // Drops a request no worker has taken yet, unanswered; false when it is already taken.
    bool withdraw(Ticket ticket);
    // What became of a request given up at a stop: dropped before a worker took it, or
    // cancelled while a worker served it (either way nothing of it is stored and its answer
    // is never given), or finishing, as it committed already (or was done): its answer comes.
    enum class GivenUp { Withdrawn, Cancelled, Finishing };
    GivenUp giveUp(Ticket ticket);
    // Requests waiting for a worker (in every queue), those that hash no password, those that
    // do in the shared place, and the bytes of their bodies held in memory (a body in a file
    // holds none).
    qsizetype queuedCount() const;
    qsizetype queuedOthers() const;
    qsizetype queuedHashes() const;
    qint64 queuedBytes() const;
    // How many password hashes may run at once, and the most that ever did.
    int hashingLimit() const { return m_hashingLimit; }
    int peakHashing() const;
    // Blocks until every submitted request has been answered.
    void waitForDone() { m_pool.waitForDone(); }

    static int defaultCount();
    // Whether serving the request hashes a password.
    static bool hashesPassword(const BackendRequest &request);
    // The account a sign-in with a password names (canonical), read from its body, or a null
    // string for any other request. `maxBodyBytes`: a larger body is not read (null string).
    static QString signInAccount(const BackendRequest &request, qint64 maxBodyBytes = -1);
    // Who makes the sign-in for `email`: its account, connection and device proof.
    SignInThrottle::Attempt signInAttempt(const BackendRequest &request, const QString &email) const;
    // Whether the request may write (anything but a read).
    static bool mayWrite(const BackendRequest &request);

private:
    struct Job
    {
        Ticket ticket = 0;
        bool hashing = false;
        bool writing = false;
        Place place = Place::Shared;
        BackendRequest request;
        Answer done;
        // Set while a sign-in still has to take its turn.
        HeldBack heldBack;
        std::shared_ptr<RequestFate> fate = std::make_shared<RequestFate>();
    };

    Ticket enqueue(Job job);
    // The queue a job waits in (the queue's lock held).
    std::deque<Job> &queueFor(const Job &job);
    void runQueued();
    void serve(Job &job);
    // How long a sign-in must wait for its turn (0: it is due; -1: it needs none and is checked
    // now), and who makes it.
    qint64 signInWait(const BackendRequest &request, SignInThrottle::Attempt *attempt);
    std::optional<Job> takeNext();
    void finish(const Job &job);
    BackendService *takeService();
    void returnService(BackendService *service);

    QString m_dataDir;
    const TableCatalogue &m_catalogue;
    std::vector<std::unique_ptr<BackendService>> m_services;
    std::shared_ptr<SignInThrottle> m_signInThrottle = std::make_shared<SignInThrottle>();
    std::shared_ptr<KnownAccounts> m_knownAccounts = std::make_shared<KnownAccounts>();
    QMutex m_idleLock;
    QList<BackendService *> m_idle;
    TemporaryArea m_temporaryArea;
    mutable QMutex m_queueLock;
    std::deque<Job> m_queue;
    std::deque<Job> m_hashQueue;
    std::deque<Job> m_knownQueue;
    std::deque<Job> m_provenQueue;
    // The fates of the requests workers serve now.
    QHash<Ticket, std::shared_ptr<RequestFate>> m_serving;
    qint64 m_queuedBytes = 0;
    Ticket m_lastTicket = 0;
    int m_hashingLimit = 1;
    int m_hashing = 0;
    int m_peakHashing = 0;
    int m_writingLimit = 1;
    int m_writing = 0;
    // Hashes and writes at once, all told.
    int m_lanesLimit = 1;
    QThreadPool m_pool;
};
