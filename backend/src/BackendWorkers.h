// The backend's request workers: a few threads, each serving one request at a time through a
// BackendService of its own (its own SQLite connection, so reads run side by side and SQLite
// lets one writer in at a time). Answers are handed to a callback on the worker thread.
#pragma once

#include "BackendService.h"

#include <QMutex>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

class BackendWorkers
{
public:
    BackendWorkers(const QString &dataDir, const TableCatalogue &catalogue);
    ~BackendWorkers();

    // Opens `count` connections; the first creates and migrates the database.
    bool open(int count, QString *error);
    // The first connection, for work done before requests are served (demo investors).
    BackendService &first() { return *m_services.front(); }
    const TokenSigner &signer() const { return m_services.front()->context().signer(); }
    QByteArray anonKey() const { return m_services.front()->context().anonKey(); }
    void setAccessTokenLifetime(int seconds);

    void submit(BackendRequest request, std::function<void(BackendResponse)> done);
    // Blocks until every submitted request has been answered.
    void waitForDone() { m_pool.waitForDone(); }

    static int defaultCount();

private:
    BackendService *takeService();
    void returnService(BackendService *service);

    QString m_dataDir;
    const TableCatalogue &m_catalogue;
    std::vector<std::unique_ptr<BackendService>> m_services;
    std::shared_ptr<SignInThrottle> m_signInThrottle = std::make_shared<SignInThrottle>();
    QMutex m_idleLock;
    QList<BackendService *> m_idle;
    QThreadPool m_pool;
};
