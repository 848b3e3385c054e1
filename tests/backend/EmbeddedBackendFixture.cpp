#include "EmbeddedBackendFixture.h"

#include "platform/Clock.h"
#include "support/LogMentions.h"

#include <QUuid>

void EmbeddedBackendFixture::SetUpTestSuite()
{
    s_dataDir = new QTemporaryDir;
    s_backend = new EmbeddedBackend;
    s_backend->setDemoInvestorCount(0);
    QString error;
    ASSERT_TRUE(s_backend->start(s_dataDir->path(), 0, &error)) << error.toStdString();
}

void EmbeddedBackendFixture::TearDownTestSuite()
{
    s_backend->stop();
    delete s_backend;
    s_backend = nullptr;
    delete s_dataDir;
    s_dataDir = nullptr;
}

void EmbeddedBackendFixture::SetUp()
{
    ASSERT_TRUE(m_sessions.isValid());
    ASSERT_TRUE(s_backend && s_backend->isRunning());
    s_backend->setAccessTokenLifetime(3600);
    SystemLog::shared().clear();
}

void EmbeddedBackendFixture::TearDown()
{
    Clock::setFixedNow(std::nullopt);
}

std::unique_ptr<BackendClient> EmbeddedBackendFixture::newClient()
{
    auto client = std::make_unique<BackendClient>(s_backend->url(), s_backend->anonKey());
    client->setSessionFilePath(m_sessions.filePath(unique(QStringLiteral("session")) + QStringLiteral(".json")));
    return client;
}

std::unique_ptr<BackendClient> EmbeddedBackendFixture::signedInClient(const QString &password)
{
    auto client = newClient();
    const auto result = runTask(client->signUp(unique(QStringLiteral("founder")) + QStringLiteral("@example.com"), password));
    EXPECT_TRUE(result && result->ok() && result->value().session) << (result && !result->ok() ? result->error().description().toStdString() : "");
    return client;
}

QString EmbeddedBackendFixture::unique(const QString &prefix)
{
    return QStringLiteral("%1-%2-%3").arg(prefix).arg(++s_counter).arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
}

bool EmbeddedBackendFixture::startBackendAgain(quint16 port)
{
    return s_backend->start(s_dataDir->path(), port);
}

bool EmbeddedBackendFixture::logMentions(const QString &text)
{
    return ::logMentions(text);
}
