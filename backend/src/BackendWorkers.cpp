#include "BackendWorkers.h"

#include <QThread>

BackendWorkers::BackendWorkers(const QString &dataDir, const TableCatalogue &catalogue)
    : m_dataDir(dataDir), m_catalogue(catalogue)
{
    m_pool.setExpiryTimeout(-1);
}

BackendWorkers::~BackendWorkers() { m_pool.waitForDone(); }

int BackendWorkers::defaultCount() { return qBound(2, QThread::idealThreadCount(), 8); }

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
    return true;
}

void BackendWorkers::setAccessTokenLifetime(int seconds)
{
    for (const auto &service : m_services)
        service->context().setAccessTokenLifetime(seconds);
}

void BackendWorkers::submit(BackendRequest request, std::function<void(BackendResponse)> done)
{
    m_pool.start([this, request = std::move(request), done = std::move(done)] {
        BackendService *service = takeService();
        BackendResponse response = service->handle(request);
        returnService(service);
        done(std::move(response));
    });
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
