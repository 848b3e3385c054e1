/*
 * Gives each matching test a whole working environment: an embedded backend in a temporary folder,
 * a signed-up founder, a fake AI service and an engine joined to both. SetUp builds these in order
 * of dependence, since the profile needs the client and user id, and the engine needs the client,
 * the user id and the fake's address. The helpers put rows in, queue AI replies and read results
 * back, mostly running a coroutine to its end before they return. startAnalysis is the exception:
 * it leaves the analysis running on the event loop. The console sink and the notification handler
 * write into the fixture itself, so TearDown has to detach them.
 */
#include "MatchingFixture.h"

#include "InvestorWriter.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/matching/MatchingConsole.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"

#include <QDir>
#include <QJsonDocument>

namespace {

// The user is taken by value, so the coroutine keeps its own copy; nullopt stands for a signed-out
// founder.
QCoro::Task<std::optional<QUuid>> signedInAs(std::optional<QUuid> user)
{
    co_return user;
}

// The analysis is moved into this coroutine, which keeps it alive until it ends. Until then
// *result stays empty, so the pointer must remain valid that long.
QCoro::Task<> keepResult(QCoro::Task<bool> analysis, std::optional<bool> *result)
{
    *result = co_await std::move(analysis);
}

} // namespace

void MatchingFixture::SetUp()
{
    // A failed ASSERT here skips the test body but TearDown still runs, with whatever pointers are
    // still null.
    ASSERT_TRUE(dir.isValid());
    DelayScale::setFactor(0.001);
    MatchingConsole::setSink([this](const QString &line) { console.append(line); });
    NotificationCenter::shared().observe(QStringLiteral("InvestorProcessed"), &observer, [this](const QVariantMap &info) {
        processedInvestorIds.append(info.value(QStringLiteral("investorId")).toString());
    });

    backend.setDemoInvestorCount(0);
    QString error;
    ASSERT_TRUE(backend.start(dir.path(), 0, &error)) << error.toStdString();
    client = std::make_unique<BackendClient>(backend.url(), backend.anonKey());
    client->setSessionFilePath(dir.filePath(QStringLiteral("session.json")));
    const auto signUp = runTask(client->signUp(QStringLiteral("founder@example.com"), QStringLiteral("long-secret-pass")));
    ASSERT_TRUE(signUp && signUp->ok());
    // Set before writeProfile and makeEngine, which both use this id.
    userId = *UuidText::parse(signUp->value().user.id);

    writeProfile({{QStringLiteral("company_name"), QStringLiteral("SunCell")},
                  {QStringLiteral("company_description"), founderCompany},
                  {QStringLiteral("industry"), QStringLiteral("Energy")},
                  {QStringLiteral("billboard"), QStringLiteral("Power for every field")}});

    fake = std::make_unique<FakeAiService>();
    engine = makeEngine();
}

void MatchingFixture::TearDown()
{
    // Notifications still queued belong to this test, not the next one.
    QCoreApplication::sendPostedEvents();
    NotificationCenter::shared().removeObservers(&observer);
    // The engine goes first: its context holds a plain pointer to the client, and its requests go
    // to the fake.
    engine.reset();
    fake.reset();
    client.reset();
    backend.stop();
    // Cleared after the engine and the backend have stopped, so lines they print on the way out
    // still reach this fixture's list.
    MatchingConsole::setSink({});
    DelayScale::setFactor(1.0);
}

// Reads the current client, userId and fake, so all three must be set. The fake's address is
// copied into the configuration: a test that replaces the fake has to make a new engine as well.
std::unique_ptr<LLMMatchingService> MatchingFixture::makeEngine(bool signedIn)
{
    MatchingContext context;
    context.client = client.get();
    const std::optional<QUuid> user = signedIn ? std::optional<QUuid>(userId) : std::nullopt;
    // Captures a copy, because the engine calls this long after makeEngine has returned.
    context.signedInUser = [user] { return signedInAs(user); };
    auto made = std::make_unique<LLMMatchingService>(context);
    MatchingAiConfiguration configuration;
    configuration.baseUrl = fake->baseUrl();
    configuration.apiKey = QString::fromLatin1(FakeAiService::testApiKey);
    // These tests are not about time-outs: scaled down like every other delay, the real ones
    // (240 ms) would fire on a busy machine and turn answers that are merely late into retries.
    configuration.requestTimeout = std::chrono::hours(24);
    configuration.summaryTimeout = std::chrono::hours(24);
    made->setAiConfiguration(configuration);
    return made;
}

QCoro::Task<BackendResult<QueryResponse>> MatchingFixture::executeQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

// Writes straight into the running backend's SQLite file through a second connection, not through
// the client. The result is parsed from the same row that was written, not read back.
AngelInvestor MatchingFixture::addInvestor(const QString &name, const QJsonObject &extraColumns)
{
    QJsonObject row{{QStringLiteral("id"), UuidText::lower(UuidText::random())},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("link"), QStringLiteral("https://directory.example/") + name}};
    // insert replaces an existing key, so a test can override the default id, name or link.
    for (auto it = extraColumns.begin(); it != extraColumns.end(); ++it)
        row.insert(it.key(), it.value());

    SqliteDatabase db;
    QString error;
    EXPECT_TRUE(db.open(QDir(dir.path()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
    InvestorWriter writer(db, *TableCatalogue::builtIn().table(QStringLiteral("angel_investors")));
    EXPECT_TRUE(writer.prepare(row.keys(), &error)) << error.toStdString();
    EXPECT_TRUE(writer.write(row, &error)) << error.toStdString();
    return AngelInvestor::fromJson(row).value();
}

// Deletes the old row and inserts a new one, so nothing is merged: a column left out here does not
// keep its earlier value.
void MatchingFixture::writeProfile(const QJsonObject &columns)
{
    const QString user = UuidText::lower(userId);
    BackendQuery removal = TestProfileTables::from(client, QStringLiteral("onboarding_profiles"));
    removal.deleteRows().eq(QStringLiteral("user_id"), user);
    ASSERT_TRUE(runTask(executeQuery(removal)).value().ok());
    QJsonObject row = columns;
    // Added last, so it wins over a user_id among the given columns.
    row.insert(QStringLiteral("user_id"), user);
    BackendQuery insertion = TestProfileTables::from(client, QStringLiteral("onboarding_profiles"));
    insertion.insert(row);
    const auto inserted = runTask(executeQuery(insertion));
    ASSERT_TRUE(inserted && inserted->ok()) << inserted->error().description().toStdString();
}

// A failed query records a test failure and gives an empty array, so the test goes on with zero
// rows.
QJsonArray MatchingFixture::storedMatches()
{
    BackendQuery query = client->from(QStringLiteral("matched_investors"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), UuidText::lower(userId)).order(QStringLiteral("created_at"));
    const auto response = runTask(executeQuery(query));
    EXPECT_TRUE(response && response->ok());
    return response && response->ok() ? response->value().rows() : QJsonArray();
}

// An analysis that never finished also returns false, but only after recording a failure of its
// own.
bool MatchingFixture::analyze(LLMMatchingService &onEngine, const AngelInvestor &investor)
{
    const std::optional<bool> result = runTask(onEngine.analyzeInvestorMatch(investor, userId));
    EXPECT_TRUE(result.has_value()) << "the analysis did not finish";
    return result.value_or(false);
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle. The call returns when the analysis first suspends.
void MatchingFixture::startAnalysis(LLMMatchingService &onEngine, const AngelInvestor &investor, std::optional<bool> *result)
{
    keepResult(onEngine.analyzeInvestorMatch(investor, userId), result);
}

// The rating is filled in first and the reasoning last, so percent markers inside the reasoning
// are left alone.
FakeAiService::Reply MatchingFixture::ratingReply(int rating, const QString &reasoning)
{
    return FakeAiService::chatText(QStringLiteral("RATING: %1\nREASONING: %2").arg(rating).arg(reasoning));
}

FakeAiService::Reply MatchingFixture::finalReply(const QString &text)
{
    return FakeAiService::chatText(text);
}

// Eight ratings queue nine replies, the final text last; the number of ratings is not checked.
void MatchingFixture::enqueueMatch(const QList<int> &ratings, const QString &finalText)
{
    for (int rating : ratings)
        fake->enqueue(ratingReply(rating));
    fake->enqueue(finalReply(finalText));
}

// Takes the last message of each request, as the system message comes before the prompt. A request
// without messages adds an empty string, which keeps the list in step with the requests.
QStringList MatchingFixture::recordedPrompts() const
{
    QStringList prompts;
    for (const FakeAiService::RecordedRequest &request : fake->requests()) {
        const QJsonArray messages = request.json.value(QStringLiteral("messages")).toArray();
        prompts.append(messages.last().toObject().value(QStringLiteral("content")).toString());
    }
    return prompts;
}
