// The LinkedIn inbox on the embedded backend: the full load of 3,000 conversations (two
// participants and ten messages each) and a poll that finds nothing new.
#include "BenchEnvironment.h"
#include "SignedInDirectory.h"
#include "TaskCompletion.h"
#include "features/inbox/InboxAccount.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "models/DateText.h"
#include "models/UuidText.h"
#include "platform/SystemLog.h"
#include "services/automation/PythonBridgeService.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// Together with the messages constant this gives 3,000 threads, 6,000 participant rows and 30,000
// messages. fullLoad also checks its result against this number.
constexpr int ConversationCount = 3000;
constexpr int MessagesPerConversation = 10;

// Gives the view model a fixed owner without any lookup. The name and LinkedIn address returned
// here are the same as in the owner's participant rows below, so change them together.
class BenchInboxAccount : public InboxAccount
{
public:
    BenchInboxAccount(BackendClient *client, QUuid user) : m_client(client), m_user(user) {}
    BackendClient *client() const override { return m_client; }
    std::optional<QUuid> userId() const override { return m_user; }
    QString ownerFullName() const override { return QStringLiteral("Ada Quill"); }
    // Ignores the id it is passed and completes without waiting on anything.
    QCoro::Task<std::optional<QString>> ownerLinkedInURL(QUuid) override { co_return QStringLiteral("https://www.linkedin.com/in/ada-quill"); }

private:
    // Not owned: the client belongs to the directory in InboxData, which has to outlive every
    // account made from it.
    BackendClient *m_client;
    QUuid m_user;
};

// The backend, a signed-in founder and the inbox rows, made once for all runs.
struct InboxData
{
    // Seeded with zero investors, since the inbox rows are all this benchmark reads from it.
    SignedInDirectory directory{0, QStringLiteral("bench@example.com")};
    PythonBridgeService bridge;

    InboxData()
    {
        const QString owner = UuidText::lower(directory.userId());
        // Chats start a minute apart, so the last one begins 2,999 minutes, about 50 hours, after
        // the first. Starting 20 days back leaves every row well in the past, which the poll
        // benchmark relies on.
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-20);
        QJsonArray threads, participants, messages;
        for (int n = 0; n < ConversationCount; ++n) {
            const QString chatId = QStringLiteral("chat-%1").arg(n);
            threads.append(QJsonObject{{"id", chatId}, {"user_id", owner}, {"created_at", DateText::formatWholeSeconds(start.addSecs(n * 60))}});
            participants.append(QJsonObject{{"chat_id", chatId}, {"user_id", owner}, {"profile_name", "Ada Quill"}, {"profile_link", "https://www.linkedin.com/in/ada-quill"}});
            participants.append(QJsonObject{{"chat_id", chatId}, {"user_id", owner}, {"profile_name", QStringLiteral("Partner %1").arg(n)},
                                            {"profile_link", QStringLiteral("https://www.linkedin.com/in/partner-%1").arg(n)}});
            // Messages follow their chat's start by 1 to 10 seconds, so they end before the next
            // chat begins. Odd numbers are "left" and even ones "right": five each, with the last,
            // number 10, on the right.
            for (int m = 1; m <= MessagesPerConversation; ++m)
                messages.append(QJsonObject{{"chat_id", chatId}, {"user_id", owner}, {"sequence_number", m}, {"sender_side", m % 2 ? "left" : "right"},
                                            {"text", "a line"}, {"created_at", DateText::formatWholeSeconds(start.addSecs(n * 60 + m))}});
        }
        // Threads go in first, as the participant and message rows refer to them by chat_id.
        directory.insert(QStringLiteral("chat_threads"), threads);
        directory.insert(QStringLiteral("chat_participants"), participants);
        directory.insert(QStringLiteral("messages"), messages);
    }

    // Each call makes an empty model with an account of its own, while the directory and bridge
    // are shared by all of them.
    std::unique_ptr<LinkedInInboxViewModel> model()
    {
        return std::make_unique<LinkedInInboxViewModel>(std::make_unique<BenchInboxAccount>(&directory.client(), directory.userId()), bridge);
    }
};

InboxData &data()
{
    // Made on first use, when the application object in main already exists, and deliberately
    // never deleted, so its destructor does not run after that object is gone.
    static InboxData *instance = new InboxData();
    return *instance;
}

void fullLoad(benchmark::State &state)
{
    InboxData &inbox = data();
    for (auto _ : state) {
        // A new model each time makes every iteration a load from nothing. Its construction and
        // destruction fall inside the timed loop.
        const auto model = inbox.model();
        TaskCompletion::finish(model->fetchChatThreads());
        // Marks the run as failed, so that a load which listed too few conversations is not
        // reported as a fast one.
        if (model->chatThreads().size() != ConversationCount)
            state.SkipWithError("not every conversation was listed");
    }
}

void pollWithNothingNew(benchmark::State &state)
{
    InboxData &inbox = data();
    const auto model = inbox.model();
    // The full load is done once, before timing. The check time is then set to now, later than
    // every seeded message, so each poll has nothing to pick up.
    TaskCompletion::finish(model->fetchChatThreads());
    model->setLastMessageCheckTimestamp(QDateTime::currentDateTimeUtc());
    for (auto _ : state)
        TaskCompletion::finish(model->checkForNewMessages());
}

} // namespace

// Real time is reported because time spent waiting for the backend would not show in this thread's
// processor time.
BENCHMARK(fullLoad)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pollWithNothingNew)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    BenchEnvironment environment;
    QCoreApplication app(argc, argv);
    // Turned off before any benchmark runs, so that writing to the system log does not add to the
    // measured times.
    SystemLog::shared().setSyslogEnabled(false);
    return BenchEnvironment::runBenchmarks(argc, argv);
}
