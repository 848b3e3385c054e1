#include "platform/backend/BackendClient.h"

#include "platform/AppSettings.h"

#include <QNetworkAccessManager>

namespace {

BackendError notReady()
{
    return BackendError::network(QStringLiteral("The backend client is not available yet."));
}

} // namespace

class BackendClient::RefreshGate : public QObject
{
};

BackendClient::BackendClient(QUrl baseUrl, QString anonKey, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_anonKey(std::move(anonKey))
    , m_network(new QNetworkAccessManager(this))
    , m_sessionFilePath(AppSettings::shared().dataDirectory() + QStringLiteral("/session.json"))
    , m_alive(std::make_shared<bool>(true))
{
}

BackendClient::~BackendClient() = default;

void BackendClient::setRequestTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

void BackendClient::setSessionFilePath(const QString &path)
{
    m_sessionFilePath = path;
}

QCoro::Task<BackendResult<SignUpResult>> BackendClient::signUp(QString, QString)
{
    co_return notReady();
}

QCoro::Task<BackendResult<Session>> BackendClient::signIn(QString, QString)
{
    co_return notReady();
}

QCoro::Task<BackendResult<void>> BackendClient::signOut()
{
    co_return notReady();
}

QCoro::Task<BackendResult<Session>> BackendClient::currentSession()
{
    co_return notReady();
}

QCoro::Task<BackendResult<Session>> BackendClient::setSession(QString, QString)
{
    co_return notReady();
}

QCoro::Task<BackendResult<BackendUser>> BackendClient::user()
{
    co_return notReady();
}

QCoro::Task<BackendResult<BackendUser>> BackendClient::updateUser(QString)
{
    co_return notReady();
}

QCoro::Task<BackendResult<void>> BackendClient::requestPasswordRecovery(QString, QString)
{
    co_return notReady();
}

BackendQuery BackendClient::from(const QString &table)
{
    return BackendQuery(QPointer<BackendClient>(this), table);
}

QCoro::Task<BackendResult<QJsonValue>> BackendClient::rpc(QString, QJsonObject)
{
    co_return notReady();
}

BackendStorage BackendClient::storage()
{
    return BackendStorage(QPointer<BackendClient>(this));
}

QCoro::Task<BackendResult<QueryResponse>> BackendClient::runTableRequest(TableRequest)
{
    co_return notReady();
}

QCoro::Task<BackendResult<BackendClient::HttpResponse>> BackendClient::send(HttpRequest)
{
    co_return notReady();
}
