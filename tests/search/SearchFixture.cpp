/*
 * Builds the surroundings of the search tests and fills them with data. SetUp starts the backend,
 * signs the founder up through the client and keeps the resulting userId, which the profile and
 * match rows are then stamped with. Investors are written straight into the backend's SQLite file;
 * the other rows go through the client as queries, run to their end by runTask. context() lends
 * out raw pointers to the client, engine and queue, so a model made from it must be gone before
 * TearDown.
 */
#include "SearchFixture.h"

#include "InvestorWriter.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "platform/DelayScale.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"

#include <QDir>

namespace {

// The user is passed by value and so lives in the coroutine's frame, whatever becomes of the
// lambda that made the call.
QCoro::Task<std::optional<QUuid>> searchFixtureUser(std::optional<QUuid> user)
{
    co_return user;
}

QCoro::Task<BackendResult<QueryResponse>> executeForSearchFixture(BackendQuery query)
{
    co_return co_await query.execute();
}

} // namespace

// The order matters: the client needs the running backend's address and key, insertRow needs the
// userId from the sign-up, and the engine needs both the client and the fake service's address.
void SearchFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    DelayScale::setFactor(0.001);
    // Settings left by an earlier test would otherwise reach this one.
    for (const QString &key : Defaults::standard().keys())
        Defaults::standard().remove(key);
    // With no demo investors the directory holds just what a test adds, which the exact counts in
    // the tests rely on.
    backend.setDemoInvestorCount(0);
    QString error;
    ASSERT_TRUE(backend.start(dir.path(), 0, &error)) << error.toStdString();
    client = std::make_unique<BackendClient>(backend.url(), backend.anonKey());
    client->setSessionFilePath(dir.filePath(QStringLiteral("session.json")));
    const auto signUp = runTask(client->signUp(QStringLiteral("founder@example.com"), QStringLiteral("long-secret-pass")));
    ASSERT_TRUE(signUp && signUp->ok());
    userId = *UuidText::parse(signUp->value().user.id);
    insertRow(QStringLiteral("onboarding_profiles"),
              {{QStringLiteral("company_name"), QStringLiteral("SunCell")},
               {QStringLiteral("company_description"), QStringLiteral("We sell solar batteries to farms.")},
               {QStringLiteral("industry"), QString()},
               {QStringLiteral("billboard"), QStringLiteral("Power for every field")}});

    fake = std::make_unique<FakeAiService>();
    MatchingContext session;
    session.client = client.get();
    // A copy for the lambdas below, so that they hold the id itself and not a pointer to the
    // fixture.
    const QUuid user = userId;
    session.signedInUser = [user] { return searchFixtureUser(user); };
    engine = std::make_unique<LLMMatchingService>(session);
    MatchingAiConfiguration configuration;
    configuration.baseUrl = fake->baseUrl();
    configuration.apiKey = QString::fromLatin1(FakeAiService::testApiKey);
    // A day is far longer than a test runs; even multiplied by the delay factor of 0.001 it would
    // be 86.4 seconds.
    configuration.requestTimeout = std::chrono::hours(24);
    configuration.summaryTimeout = std::chrono::hours(24);
    engine->setAiConfiguration(configuration);
    queue = std::make_unique<ResearchQueueStore>([user] { return std::optional<QUuid>(user); });
}

// Takes things down in the reverse order of use: the engine holds a raw pointer to the client, and
// the client talks to the backend. gtest also calls this when SetUp stopped early, and reset does
// nothing on a pointer still empty. The delay factor is shared by the whole process, so it goes
// back to 1.0.
void SearchFixture::TearDown()
{
    QCoreApplication::sendPostedEvents();
    queue.reset();
    engine.reset();
    fake.reset();
    client.reset();
    backend.stop();
    DelayScale::setFactor(1.0);
}

// Signed out means that both user callbacks give no id; the client passed along is still the one
// that signed up.
SearchContext SearchFixture::context(bool signedIn)
{
    SearchContext made;
    made.session.client = client.get();
    const std::optional<QUuid> user = signedIn ? std::optional<QUuid>(userId) : std::nullopt;
    made.session.signedInUser = [user] { return searchFixtureUser(user); };
    made.currentUserId = [user] { return user; };
    made.engine = engine.get();
    made.queue = queue.get();
    return made;
}

std::unique_ptr<ExploreInvestorsViewModel> SearchFixture::makeModel(bool signedIn)
{
    return std::make_unique<ExploreInvestorsViewModel>(context(signedIn));
}

// Returns the ids in the order of the rows, so a caller can find a row's id by its index. One
// transaction covers the whole batch.
QList<QUuid> SearchFixture::addInvestors(const QList<QJsonObject> &rows)
{
    SqliteDatabase db;
    QString error;
    EXPECT_TRUE(db.open(QDir(dir.path()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
    const TableInfo &table = *TableCatalogue::builtIn().table(QStringLiteral("angel_investors"));
    QList<QUuid> ids;
    // The write lock is taken at once, waiting for a run's writes: a deferred transaction that
    // later needs it could fail at once as "database is locked".
    db.exec("BEGIN IMMEDIATE");
    for (QJsonObject row : rows) {
        if (!row.contains(QStringLiteral("id")))
            row.insert(QStringLiteral("id"), UuidText::lower(UuidText::random()));
        if (!row.contains(QStringLiteral("link")))
            row.insert(QStringLiteral("link"), QStringLiteral("https://directory.example/") + row.value(QStringLiteral("name")).toString());
        // Rows may have different keys, and prepare takes the keys of one row, so each row gets
        // its own writer.
        InvestorWriter writer(db, table);
        EXPECT_TRUE(writer.prepare(row.keys(), &error)) << error.toStdString();
        EXPECT_TRUE(writer.write(row, &error)) << error.toStdString();
        ids.append(*UuidText::parse(row.value(QStringLiteral("id")).toString()));
    }
    db.exec("COMMIT");
    return ids;
}

// The name argument wins over a name in extra, because insert replaces an existing key.
QUuid SearchFixture::addInvestor(const QString &name, const QJsonObject &extra)
{
    QJsonObject row = extra;
    row.insert(QStringLiteral("name"), name);
    return addInvestors({row}).first();
}

// Filters by user_id, so the table must have that column. A failed query is recorded as a test
// failure and gives an empty array.
QJsonArray SearchFixture::rowsOf(const QString &table, const QString &columns)
{
    BackendQuery query = client->from(table);
    query.select(columns).eq(QStringLiteral("user_id"), userId);
    const auto response = runTask(executeForSearchFixture(query));
    EXPECT_TRUE(response && response->ok());
    return response && response->ok() ? response->value().rows() : QJsonArray();
}

// Stamps the row with the founder's id, replacing a user_id the caller may have set.
void SearchFixture::insertRow(const QString &table, const QJsonObject &row)
{
    QJsonObject owned = row;
    owned.insert(QStringLiteral("user_id"), UuidText::lower(userId));
    BackendQuery insertion = TestProfileTables::from(client, table);
    insertion.insert(owned);
    const auto inserted = runTask(executeForSearchFixture(insertion));
    ASSERT_TRUE(inserted && inserted->ok()) << (inserted ? inserted->error().description().toStdString() : "timed out");
}

void SearchFixture::updateProfile(const QJsonObject &values)
{
    BackendQuery update = TestProfileTables::from(client, QStringLiteral("onboarding_profiles"));
    update.update(values).eq(QStringLiteral("user_id"), userId).returningNothing();
    const auto updated = runTask(executeForSearchFixture(update));
    ASSERT_TRUE(updated && updated->ok());
}

// The limit of 0.5 is itself a match: 0.5 is stored with is_match true, 0.4 with false.
void SearchFixture::addMatch(const QUuid &investorId, double score)
{
    insertRow(QStringLiteral("matched_investors"), {{QStringLiteral("investor_id"), UuidText::lower(investorId)},
                                                    {QStringLiteral("similarity_score"), score},
                                                    {QStringLiteral("is_match"), score >= 0.5}});
}

// Queues nine answers for each investor, so 2 investors need 18. They share one text that carries
// a rating, a recommendation and a score, so it does not matter which request takes which answer.
void SearchFixture::enqueueAnalyses(int investors)
{
    const QString universal = QStringLiteral("RATING: 7\nREASONING: Fits the company.\nRECOMMENDATION: YES\nSCORE: 7\n"
                                             "REASONING:\n\u2022 Backs energy companies.");
    for (int request = 0; request < investors * 9; ++request)
        fake->enqueue(FakeAiService::chatText(universal));
}
