#include "BackendWorkers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

BackendWorkers::BackendWorkers(const QString &dataDir, const TableCatalogue &catalogue)
    : m_dataDir(dataDir), m_catalogue(catalogue)
{
    m_pool.setExpiryTimeout(-1);
}

BackendWorkers::~BackendWorkers() { m_pool.waitForDone(); }

int BackendWorkers::defaultCount() { return qBound(2, QThread::idealThreadCount(), 8); }

bool BackendWorkers::hashesPassword(const BackendRequest &request)
{
    if (request.path == QLatin1String("/auth/v1/signup"))
        return request.method == "POST";
    if (request.path == QLatin1String("/auth/v1/token"))
        return request.method == "POST" && request.queryValue(QStringLiteral("grant_type")) == QLatin1String("password");
    return request.path == QLatin1String("/auth/v1/user") && request.method == "PUT";
}

bool BackendWorkers::open(int count, QString *error)
{
    for (int i = 0; i < count; ++i) {
        auto service = std::make_unique<BackendService>(m_dataDir, m_catalogue);
        const auto schema = i == 0 ? BackendContext::Schema::Migrate : BackendContext::Schema::AlreadyMigrated;
        if (!service->open(error, schema))
            return false;
        service->context().shareSignInThrottle(m_signInThrottle);
        m_idle.append(service.get());
        m_services.push_back(std::move(service));
    }
    // One thread per connection: a task always finds a connection free.
    m_pool.setMaxThreadCount(count);
    m_hashingLimit = qMax(1, count / 2);
    return true;
}

void BackendWorkers::setAccessTokenLifetime(int seconds)
{
    for (const auto &service : m_services)
        service->context().setAccessTokenLifetime(seconds);
}

void BackendWorkers::setServiceLimits(const HttpLimits &limits)
{
    for (const auto &service : m_services)
        service->context().setLimits(limits.maxAnswerBytes, limits.writeWaitMs);
    m_signInThrottle->setDelays(limits.signInFirstDelayMs, limits.signInLongestDelayMs);
}

qint64 BackendWorkers::signInWait(const BackendRequest &request)
{
    if (request.path != QLatin1String("/auth/v1/token") || request.method != "POST"
        || request.queryValue(QStringLiteral("grant_type")) != QLatin1String("password"))
        return 0;
    const QString email = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("email")).toString();
    return m_signInThrottle->reserveAttempt(AuthHandler::canonicalEmail(email), request.client);
}

BackendWorkers::Ticket BackendWorkers::submit(BackendRequest request, Answer done, HeldBack heldBack)
{
    return enqueue(Job{0, false, std::move(request), std::move(done), std::move(heldBack)});
}

BackendWorkers::Ticket BackendWorkers::submitInTurn(BackendRequest request, Answer done)
{
    return enqueue(Job{0, false, std::move(request), std::move(done), {}});
}

BackendWorkers::Ticket BackendWorkers::enqueue(Job job)
{
    Ticket ticket = 0;
    {
        QMutexLocker locker(&m_queueLock);
        ticket = ++m_lastTicket;
        job.ticket = ticket;
        job.hashing = hashesPassword(job.request);
        m_queuedBytes += job.request.body.size();
        m_queue.push_back(std::move(job));
    }
    // Every job brings a task; a task that finds nothing it may take ends at once.
    m_pool.start([this] { runQueued(); });
    return ticket;
}

bool BackendWorkers::withdraw(Ticket ticket)
{
    QMutexLocker locker(&m_queueLock);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->ticket == ticket) {
            m_queuedBytes -= it->request.body.size();
            m_queue.erase(it);
            return true;
        }
    }
    return false;
}

qsizetype BackendWorkers::queuedCount() const
{
    QMutexLocker locker(&m_queueLock);
    return qsizetype(m_queue.size());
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
    // A task goes on while there is work it may take: a hash left waiting for a free slot is
    // taken by the task whose hash freed it.
    while (std::optional<Job> job = takeNext()) {
        if (job->heldBack) {
            if (const qint64 wait = signInWait(job->request); wait > 0) {
                if (job->hashing)
                    finishHashing();
                job->heldBack(wait, std::move(job->request));
                continue;
            }
        }
        BackendService *service = takeService();
        BackendResponse response = service->handle(job->request);
        returnService(service);
        if (job->hashing)
            finishHashing();
        job->done(std::move(response));
    }
}

std::optional<BackendWorkers::Job> BackendWorkers::takeNext()
{
    QMutexLocker locker(&m_queueLock);
    const bool hashingFull = m_hashing >= m_hashingLimit;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->hashing && hashingFull)
            continue;
        if (it->hashing)
            m_peakHashing = qMax(m_peakHashing, ++m_hashing);
        Job job = std::move(*it);
        m_queuedBytes -= job.request.body.size();
        m_queue.erase(it);
        return job;
    }
    return std::nullopt;
}

void BackendWorkers::finishHashing()
{
    QMutexLocker locker(&m_queueLock);
    --m_hashing;
}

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
