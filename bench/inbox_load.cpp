// The LinkedIn inbox on the embedded backend: the full load of 3,000 conversations (two
// participants and ten messages each) and a poll that finds nothing new.
#include "EmbeddedBackend.h"
#include "features/inbox/InboxAccount.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "models/DateText.h"
#include "models/UuidText.h"
#include "platform/SystemLog.h"
#include "platform/backend/BackendClient.h"
#include "services/automation/PythonBridgeService.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int ConversationCount = 3000;
constexpr int MessagesPerConversation = 10;

template<typename T>
QCoro::Task<> completeInto(QCoro::Task<T> task, std::optional<T> *value, QEventLoop *loop)
{
    value->emplace(co_await std::move(task));
    loop->quit();
}

QCoro::Task<> completeVoidInto(QCoro::Task<> task, bool *done, QEventLoop *loop)
{
    co_await std::move(task);
    *done = true;
    loop->quit();
}

template<typename T>
T resultOf(QCoro::Task<T> task)
{
    std::optional<T> value;
    QEventLoop loop;
    completeInto(std::move(task), &value, &loop);
    if (!value)
        loop.exec();
    return std::move(*value);
}

void finish(QCoro::Task<> task)
{
    bool done = false;
    QEventLoop loop;
    completeVoidInto(std::move(task), &done, &loop);
    if (!done)
        loop.exec();
}

class BenchInboxAccount : public InboxAccount
{
public:
    BenchInboxAccount(BackendClient *client, QUuid user) : m_client(client), m_user(user) {}
    BackendClient *client() const override { return m_client; }
    std::optional<QUuid> userId() const override { return m_user; }
    QString ownerFullName() const override { return QStringLiteral("Ada Quill"); }
    QCoro::Task<std::optional<QString>> ownerLinkedInURL(QUuid) override { co_return QStringLiteral("https://www.linkedin.com/in/ada-quill"); }

private:
    BackendClient *m_client;
    QUuid m_user;
};

// The backend, a signed-in founder and the inbox rows, made once for all runs.
struct InboxData
{
    QTemporaryDir folder;
    EmbeddedBackend backend;
    std::unique_ptr<BackendClient> client;
    QUuid user;
    PythonBridgeService bridge;

    InboxData()
    {
        backend.setDemoInvestorCount(0);
        QString error;
        if (!backend.start(folder.path(), 0, &error))
            qFatal("backend: %s", qPrintable(error));
        client = std::make_unique<BackendClient>(backend.url(), backend.anonKey());
        client->setSessionFilePath(folder.filePath(QStringLiteral("session.json")));
        const auto signedUp = resultOf(client->signUp(QStringLiteral("bench@example.com"), QStringLiteral("bench-password")));
        if (!signedUp.ok() || !client->storedSession())
            qFatal("sign-up failed");
        user = UuidText::parse(client->storedSession()->user.id).value_or(QUuid());
        fill();
    }

    void fill()
    {
        const QString owner = UuidText::lower(user);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-20);
        QJsonArray threads, participants, messages;
        for (int n = 0; n < ConversationCount; ++n) {
            const QString chatId = QStringLiteral("chat-%1").arg(n);
            threads.append(QJsonObject{{"id", chatId}, {"user_id", owner}, {"created_at", DateText::formatWholeSeconds(start.addSecs(n * 60))}});
            participants.append(QJsonObject{{"chat_id", chatId}, {"user_id", owner}, {"profile_name", "Ada Quill"}, {"profile_link", "https://www.linkedin.com/in/ada-quill"}});
            participants.append(QJsonObject{{"chat_id", chatId}, {"user_id", owner}, {"profile_name", QStringLiteral("Partner %1").arg(n)},
                                            {"profile_link", QStringLiteral("https://www.linkedin.com/in/partner-%1").arg(n)}});
            for (int m = 1; m <= MessagesPerConversation; ++m)
                messages.append(QJsonObject{{"chat_id", chatId}, {"user_id", owner}, {"sequence_number", m}, {"sender_side", m % 2 ? "left" : "right"},
                                            {"text", "a line"}, {"created_at", DateText::formatWholeSeconds(start.addSecs(n * 60 + m))}});
        }
        insert(QStringLiteral("chat_threads"), threads);
        insert(QStringLiteral("chat_participants"), participants);
        insert(QStringLiteral("messages"), messages);
    }

    void insert(const QString &table, const QJsonArray &rows)
    {
        for (qsizetype start = 0; start < rows.size(); start += 1000) {
            BackendQuery query = client->from(table);
            query.insert(QJsonArray::fromVariantList(rows.toVariantList().mid(start, 1000))).returningNothing();
            if (!resultOf(query.execute()).ok())
                qFatal("insert into %s failed", qPrintable(table));
        }
    }

    std::unique_ptr<LinkedInInboxViewModel> model()
    {
        return std::make_unique<LinkedInInboxViewModel>(std::make_unique<BenchInboxAccount>(client.get(), user), bridge);
    }
};

InboxData &data()
{
    static InboxData *instance = new InboxData();
    return *instance;
}

void fullLoad(benchmark::State &state)
{
    InboxData &inbox = data();
    for (auto _ : state) {
        const auto model = inbox.model();
        finish(model->fetchChatThreads());
        if (model->chatThreads().size() != ConversationCount)
            state.SkipWithError("not every conversation was listed");
    }
}

void pollWithNothingNew(benchmark::State &state)
{
    InboxData &inbox = data();
    const auto model = inbox.model();
    finish(model->fetchChatThreads());
    model->setLastMessageCheckTimestamp(QDateTime::currentDateTimeUtc());
    for (auto _ : state)
        finish(model->checkForNewMessages());
}

} // namespace

BENCHMARK(fullLoad)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pollWithNothingNew)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SystemLog::shared().setSyslogEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
