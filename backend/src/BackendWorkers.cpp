/*
 * Shares a fixed set of database connections among pool threads that take requests from four
 * queues. enqueue() gives each request a ticket, sorts it as hash, write or read and starts a pool
 * task; the task loops through takeNext(), serve() and finish() until nothing is left that it may
 * take. One lock guards the queues, the byte count, the slots in use and the fates of requests
 * being served, and another guards the idle connections. open() must succeed before anything is
 * submitted, as it fills the idle list and sets the limits.
 */
#include "BackendWorkers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>

BackendWorkers::BackendWorkers(const QString &dataDir, const TableCatalogue &catalogue)
    : m_dataDir(dataDir), m_catalogue(catalogue)
{
    // A negative timeout keeps idle threads alive, so a request after a quiet spell needs no new
    // thread.
    m_pool.setExpiryTimeout(-1);
}

// The tasks use the queues, locks and services of this object, so all must end before any member
// is destroyed.
BackendWorkers::~BackendWorkers() { m_pool.waitForDone(); }

// The workers mostly wait for the disk and the write lock, not the processor: even two cores
// get four, so two hashes and a write leave one to reads.
int BackendWorkers::defaultCount() { return qBound(4, QThread::idealThreadCount(), 8); }

// These requests take hashing slots and never count as writes, though they may store something
// too: enqueue() sets only one of the two flags.
bool BackendWorkers::hashesPassword(const BackendRequest &request)
{
    if (request.path == QLatin1String("/auth/v1/signup"))
        return request.method == "POST";
    if (request.path == QLatin1String("/auth/v1/token"))
        return request.method == "POST" && request.queryValue(QStringLiteral("grant_type")) == QLatin1String("password");
    return request.path == QLatin1String("/auth/v1/user") && request.method == "PUT";
}

bool BackendWorkers::mayWrite(const BackendRequest &request) { return request.method != "GET" && request.method != "HEAD"; }

bool BackendWorkers::open(int count, QString *error)
{
    for (int i = 0; i < count; ++i) {
        auto service = std::make_unique<BackendService>(m_dataDir, m_catalogue);
        // Only the first connection migrates; the others open after it and find the schema in
        // place.
        const auto schema = i == 0 ? BackendContext::Schema::Migrate : BackendContext::Schema::AlreadyMigrated;
        if (!service->open(error, schema))
            return false;
        // Opened once, through the first connection, before any further connection exists.
        if (i == 0 && !m_temporaryArea.open(m_dataDir, service->context().db(), error))
            return false;
        // All services share one throttle and one set of known accounts, so a failed sign-in
        // counts the same whichever worker met it.
        service->context().shareSignInThrottle(m_signInThrottle);
        service->context().shareKnownAccounts(m_knownAccounts);
        m_idle.append(service.get());
        m_services.push_back(std::move(service));
    }
    if (!m_knownAccounts->load(m_services.front()->context().db())) {
        if (error)
            *error = QStringLiteral("the accounts could not be read: %1").arg(m_services.front()->context().db().lastError());
        return false;
    }
    // One thread per connection: a task always finds a connection free.
    m_pool.setMaxThreadCount(count);
    // With 4 workers, 2 may hash and 2 may write, but only 3 may do either at once, so one stays
    // for reads. With 8 the limits are 4, 4 and 7. A single worker gets 1 for each, as a limit of
    // 0 would leave hashes and writes waiting for ever.
    m_hashingLimit = qMax(1, count / 2);
    m_writingLimit = qMax(1, count / 2);
    m_lanesLimit = qMax(1, count - 1);
    return true;
}

void BackendWorkers::setAccessTokenLifetime(int seconds)
{
    for (const auto &service : m_services)
        service->context().setAccessTokenLifetime(seconds);
}

// Reaches only the services already opened, so it has to follow open().
void BackendWorkers::setServiceLimits(const HttpLimits &limits)
{
    for (const auto &service : m_services)
        service->context().setLimits(limits.maxAnswerBytes, limits.writeWaitMs);
    m_signInThrottle->setDelays(limits.signInFirstDelayMs, limits.signInLongestDelayMs);
}

QString BackendWorkers::signInAccount(const BackendRequest &request, qint64 maxBodyBytes)
{
    if (request.path != QLatin1String("/auth/v1/token") || request.method != "POST"
        || request.queryValue(QStringLiteral("grant_type")) != QLatin1String("password"))
        return {};
    // With a cap, a body kept in a file is skipped whatever its size, since only the bytes in
    // memory are parsed. A negative cap skips this check, so the caller must have loaded the body
    // first, as serve() does.
    if (maxBodyBytes >= 0 && (request.bodyFile || request.body.size() > maxBodyBytes))
        return {};
    return AuthHandler::canonicalEmail(QJsonDocument::fromJson(request.body).object().value(QStringLiteral("email")).toString());
}

SignInThrottle::Attempt BackendWorkers::signInAttempt(const BackendRequest &request, const QString &email) const
{
    return {email, request.connection, deviceProof().nonceFor(request, email)};
}

qint64 BackendWorkers::signInWait(const BackendRequest &request, SignInThrottle::Attempt *attempt)
{
    const QString email = signInAccount(request);
    if (email.isNull())
        return -1;
    *attempt = signInAttempt(request, email);
    return m_signInThrottle->waitForTurn(*attempt);
}

// The ticket and both flags are placeholders that enqueue() fills in under the lock.
BackendWorkers::Ticket BackendWorkers::submit(BackendRequest request, Answer done, HeldBack heldBack, Place place)
{
    return enqueue(Job{0, false, false, place, std::move(request), std::move(done), std::move(heldBack)});
}

// The empty callback marks the turn as taken, so serve() checks the password instead of holding
// the sign-in back again.
BackendWorkers::Ticket BackendWorkers::submitInTurn(BackendRequest request, Answer done, Place place)
{
    return enqueue(Job{0, false, false, place, std::move(request), std::move(done), {}});
}

std::deque<BackendWorkers::Job> &BackendWorkers::queueFor(const Job &job)
{
    if (!job.hashing)
        return m_queue;
    switch (job.place) {
    case Place::Proven:
        return m_provenQueue;
    case Place::Known:
        return m_knownQueue;
    case Place::Shared:
        break;
    }
    return m_hashQueue;
}

BackendWorkers::Ticket BackendWorkers::enqueue(Job job)
{
    Ticket ticket = 0;
    {
        QMutexLocker locker(&m_queueLock);
        // Numbered under the same lock that queues it, so tickets rise from front to back in each
        // queue and takeNext() can compare ages across queues.
        ticket = ++m_lastTicket;
        job.ticket = ticket;
        job.hashing = hashesPassword(job.request);
        job.writing = !job.hashing && mayWrite(job.request);
        // Counted before the job is moved away; takeNext() and withdraw() subtract the same
        // amount, as the body does not change while it waits.
        m_queuedBytes += job.request.bodyBytesInMemory();
        queueFor(job).push_back(std::move(job));
    }
    // Every job brings a task; a task that finds nothing it may take ends at once.
    m_pool.start([this] { runQueued(); });
    return ticket;
}

// The pool task started for the job stays behind; it takes another request or ends.
bool BackendWorkers::withdraw(Ticket ticket)
{
    QMutexLocker locker(&m_queueLock);
    for (std::deque<Job> *queue : {&m_queue, &m_hashQueue, &m_knownQueue, &m_provenQueue}) {
        const auto found = std::find_if(queue->begin(), queue->end(), [ticket](const Job &job) { return job.ticket == ticket; });
        if (found != queue->end()) {
            m_queuedBytes -= found->request.bodyBytesInMemory();
            queue->erase(found);
            return true;
        }
    }
    return false;
}

// takeNext() moves a job from its queue to the serving list under one lock, so a ticket missing
// from the queues is either being served or done. One found in neither place has been finished,
// and counts as finishing.
BackendWorkers::GivenUp BackendWorkers::giveUp(Ticket ticket)
{
    if (withdraw(ticket))
        return GivenUp::Withdrawn;
    QMutexLocker locker(&m_queueLock);
    const auto serving = m_serving.constFind(ticket);
    return serving != m_serving.cend() && serving.value()->cancel() ? GivenUp::Cancelled : GivenUp::Finishing;
}

qsizetype BackendWorkers::queuedCount() const
{
    QMutexLocker locker(&m_queueLock);
    return qsizetype(m_queue.size() + m_hashQueue.size() + m_knownQueue.size() + m_provenQueue.size());
}

qsizetype BackendWorkers::queuedOthers() const
{
    QMutexLocker locker(&m_queueLock);
    return qsizetype(m_queue.size());
}

qsizetype BackendWorkers::queuedHashes() const
{
    QMutexLocker locker(&m_queueLock);
    return qsizetype(m_hashQueue.size());
}

qint64 BackendWorkers::queuedBytes() const
{
    QMutexLocker locker(&m_queueLock);
    return m_queuedBytes;
}

int BackendWorkers::peakHashing() const
{
    QMutexLocker locker(&m_queueLock);
    return m_peakHashing;
}

void BackendWorkers::runQueued()
{
    // A task goes on while there is work it may take: a hash or a write left waiting for a free
    // slot is taken by the task whose hash or write freed it.
    while (std::optional<Job> job = takeNext()) {
        serve(*job);
        finish(*job);
    }
}

void BackendWorkers::serve(Job &job)
{
    if (!BackendService::bringBodyIntoMemory(job.request)) {
        // No connection has been taken yet, so this early return and the one below have none to
        // give back.
        job.done(storageError(500, QStringLiteral("internal"), QStringLiteral("The request body could not be read back")));
        return;
    }
    SignInThrottle::Attempt attempt;
    if (job.heldBack) {
        if (const qint64 wait = signInWait(job.request, &attempt); wait >= 0) {
            // The request moves to the callback, and the worker and its hashing slot are soon
            // free: the wait itself costs neither. A wait of 0 is handed back too, since the turn
            // is taken elsewhere.
            job.heldBack(wait, attempt, std::move(job.request));
            return;
        }
    }
    BackendService *service = takeService();
    SqliteDatabase &db = service->context().db();
    // Ties the connection to this request's fate while it is served, and unties it before the
    // connection goes back, so the next request cannot meet a fate that is not its own.
    db.serveFor(job.fate.get());
    BackendResponse response = service->handle(job.request);
    db.serveFor(nullptr);
    returnService(service);
    // A cancelled request stored nothing, and its connection is gone unanswered.
    if (!job.fate->isCancelled())
        job.done(std::move(response));
}

std::optional<BackendWorkers::Job> BackendWorkers::takeNext()
{
    QMutexLocker locker(&m_queueLock);
    // The oldest request it may take goes first: a hash only while a hashing slot is free, a
    // write only while a writing slot is, and neither once they would leave no worker to reads.
    // Of the hashes, those in a device proof's place go first, then those in an account's place,
    // then the shared ones, however many wait there.
    std::deque<Job> &hashes = !m_provenQueue.empty() ? m_provenQueue : !m_knownQueue.empty() ? m_knownQueue : m_hashQueue;
    // With 4 workers, two hashes and one write fill all 3 lanes; the fourth worker then takes
    // reads alone, though a writing slot is still free.
    const bool laneFree = m_hashing + m_writing < m_lanesLimit;
    const bool mayHash = laneFree && !hashes.empty() && m_hashing < m_hashingLimit;
    const bool writeFree = laneFree && m_writing < m_writingLimit;
    // Passes over writes that may not start yet, so a read queued behind them is served now.
    const auto other = std::find_if(m_queue.begin(), m_queue.end(), [writeFree](const Job &job) { return writeFree || !job.writing; });
    // The lower ticket is the older request: a hash with ticket 7 goes before a read with ticket
    // 9. Only the front of the chosen hash queue is compared.
    const bool hashNext = mayHash && (other == m_queue.end() || hashes.front().ticket < other->ticket);
    if (!hashNext && other == m_queue.end())
        return std::nullopt;
    Job job;
    if (hashNext) {
        m_peakHashing = qMax(m_peakHashing, ++m_hashing);
        job = std::move(hashes.front());
        hashes.pop_front();
    } else {
        m_writing += other->writing ? 1 : 0;
        job = std::move(*other);
        m_queue.erase(other);
    }
    m_queuedBytes -= job.request.bodyBytesInMemory();
    m_serving.insert(job.ticket, job.fate);
    return job;
}

// Runs after every job, also one held back or cancelled, or its slot would stay taken. It reads
// only the ticket and the flags, as the request may have been moved away.
void BackendWorkers::finish(const Job &job)
{
    QMutexLocker locker(&m_queueLock);
    m_serving.remove(job.ticket);
    m_hashing -= job.hashing ? 1 : 0;
    m_writing -= job.writing ? 1 : 0;
}

// The list cannot be empty here: the pool runs no more threads than there are services, and each
// thread holds one at a time.
BackendService *BackendWorkers::takeService()
{
    QMutexLocker locker(&m_idleLock);
    return m_idle.takeLast();
}

void BackendWorkers::returnService(BackendService *service)
{
    QMutexLocker locker(&m_idleLock);
    m_idle.append(service);
}
