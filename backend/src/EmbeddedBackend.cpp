#include "EmbeddedBackend.h"

#include "AuthHandler.h"
#include "BackendHttpServer.h"
#include "BackendWorkers.h"
#include "DemoInvestorGenerator.h"
#include "PasswordHasher.h"
#include "StorageFault.h"

#include <QHostAddress>
#include <QThread>

EmbeddedBackend::EmbeddedBackend(QObject *parent) : QObject(parent) {}

EmbeddedBackend::~EmbeddedBackend() { stop(); }

QString EmbeddedBackend::outboxFolder(const QString &dataDir)
{
    return AuthHandler::outboxFolder(dataDir);
}

template<typename Work>
void EmbeddedBackend::runOnBackendThread(Work work)
{
    QMetaObject::invokeMethod(m_threadContext, work, Qt::BlockingQueuedConnection);
}

bool EmbeddedBackend::start(const QString &dataDir, quint16 port, QString *error)
{
    stop();
    QString failure;
    // On a full disk the first write would fail, whatever it is: better said now, with its cause.
    if (StorageFault::of(dataDir) == StorageFault::Cause::DiskFull) {
        if (error)
            *error = QStringLiteral("the disk that holds %1 is full: no space left to save anything").arg(dataDir);
        return false;
    }
    if (!PasswordHasher::initialize()) {
        if (error)
            *error = QStringLiteral("the password library could not start");
        return false;
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("EmbeddedBackend"));
    m_threadContext = new QObject;
    m_threadContext->moveToThread(m_thread);
    m_thread->start();

    quint16 listening = 0;
    QString key;
    const int demoCount = m_demoCount < 0 ? DemoInvestorGenerator::DefaultCount : m_demoCount;
    const int lifetime = m_accessTokenLifetime;
    const HttpLimits limits = m_limits;
    runOnBackendThread([&] {
        auto workers = std::make_unique<BackendWorkers>(dataDir, TableCatalogue::builtIn());
        if (!workers->open(BackendWorkers::defaultCount(), &failure))
            return;
        SqliteDatabase &db = workers->first().context().db();
        const TableInfo *investors = TableCatalogue::builtIn().table(QStringLiteral("angel_investors"));
        if (investors && demoCount > 0 && db.scalar(QStringLiteral("SELECT count(*) FROM angel_investors")) == 0
            && !DemoInvestorGenerator::load(db, *investors, demoCount, &failure))
            return;
        workers->setAccessTokenLifetime(lifetime);
        workers->setServiceLimits(limits);
        auto server = std::make_unique<BackendHttpServer>(*workers, limits);
        if (!server->listen(QHostAddress::LocalHost, port)) {
            failure = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
            return;
        }
        listening = server->serverPort();
        key = QString::fromLatin1(workers->anonKey());
        m_workers = workers.release();
        m_server = server.release();
    });
    if (listening == 0) {
        stop();
        if (error)
            *error = failure;
        return false;
    }
    m_port = listening;
    m_anonKey = key;
    return true;
}

void EmbeddedBackend::stop()
{
    if (!m_thread)
        return;
    const int stopWaitMs = m_limits.stopTimeoutMs;
    runOnBackendThread([this, stopWaitMs] {
        // No newcomer is taken; requests read are served and their answers delivered, within a
        // bound, at which those still served are rolled back unanswered unless they committed.
        if (m_server)
            m_server->drain(stopWaitMs);
        // What the workers still do (finishing a cancelled request, which commits nothing, or
        // one the stop waited for) ends before their connections close the file.
        if (m_workers)
            m_workers->waitForDone();
        delete m_server;
        m_server = nullptr;
        delete m_workers;
        m_workers = nullptr;
    });
    m_thread->quit();
    m_thread->wait();
    // The thread has finished, so its last object may go from here.
    delete m_threadContext;
    m_threadContext = nullptr;
    delete m_thread;
    m_thread = nullptr;
    m_port = 0;
    m_anonKey.clear();
}

QUrl EmbeddedBackend::url() const
{
    return m_port == 0 ? QUrl() : QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void EmbeddedBackend::setAccessTokenLifetime(int seconds)
{
    m_accessTokenLifetime = seconds;
    if (m_workers)
        m_workers->setAccessTokenLifetime(seconds);
}
