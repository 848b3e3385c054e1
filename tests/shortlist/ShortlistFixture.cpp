/*
 * Prepares an account for each shortlist test, and writes and reads its rows through the session's
 * own backend client. SetUp opens no session: a test calls signUpFounder first, because the row
 * helpers take the founder's id from the current user. A failed insert fails the test, while a
 * failed read comes back empty. TearDown restores what outlives a test, namely the session, the
 * run state and the delay factor.
 */
#include "ShortlistFixture.h"

#include "models/OnboardingProfile.h"
#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"

#include <QFile>

namespace {

// Takes the query by value, so the coroutine's frame owns it for as long as the request runs.
QCoro::Task<BackendResult<QueryResponse>> executeShortlistQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

// Needs a signed-in user, as the current user is unwrapped unchecked. Lower case keeps the id
// written into rows and the id filtered on in storedRows the same text.
QString shortlistFounderId()
{
    return AuthService::shared().currentUser().value().id.toLower();
}

} // namespace

void ShortlistFixture::SetUp()
{
    ASSERT_TRUE(files.isValid());
    DelayScale::setFactor(0.001);
    console = std::make_unique<ConsoleCapture>();
}

void ShortlistFixture::TearDown()
{
    // Events still pending are delivered while the founder is signed in, not after the sign-out
    // below.
    QCoreApplication::sendPostedEvents();
    if (AuthService::shared().isAuthenticated())
        runTask(AuthService::shared().signOut());
    RunCenter::shared().researchProgress().reset();
    RunCenter::shared().endRun(RunCenter::shared().researchHolder());
    DelayScale::setFactor(1.0);
    // Released last, so what the sign-out and the end of the run print is still captured.
    console.reset();
}

void ShortlistFixture::signUpFounder()
{
    // Tests in one binary share a backend, so each sign-up needs an address of its own; twelve
    // characters of a random UUID provide it.
    const QString email = QStringLiteral("shortlist-%1@example.com").arg(UuidText::random().toString(QUuid::Id128).left(12));
    const auto signedUp = runTask(AuthService::shared().signUp(email, QStringLiteral("a long passphrase")));
    ASSERT_TRUE(signedUp && signedUp->ok());
    // Comes after the sign-up, because the store loads the queue of whoever is current.
    ResearchQueueStore::shared().reloadForCurrentUser();
}

void ShortlistFixture::writeFounderRow(const QJsonObject &columns)
{
    OnboardingProfile profile = OnboardingProfile::emptyProfile();
    profile.userId = shortlistFounderId();
    profile.firstName = QStringLiteral("Ada");
    profile.onboardingCompleted = true;
    QJsonObject row = profile.toJson();
    // Inserting an existing key replaces its value, so the caller's columns win over the complete
    // profile.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        row.insert(it.key(), it.value());
    BackendQuery insertion = TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"));
    insertion.insert(row);
    const auto inserted = runTask(executeShortlistQuery(insertion));
    // A fatal assertion leaves this helper but not the test that called it.
    ASSERT_TRUE(inserted && inserted->ok()) << (inserted ? inserted->error().description().toStdString() : "timeout");
}

QStringList ShortlistFixture::addProfiles(const QList<QJsonObject> &rows)
{
    QStringList ids;
    QJsonArray batch;
    const auto flush = [&batch] {
        BackendQuery insertion = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
        insertion.insert(batch).returningNothing();
        const auto inserted = runTask(executeShortlistQuery(insertion));
        ASSERT_TRUE(inserted && inserted->ok()) << (inserted ? inserted->error().description().toStdString() : "timeout");
        batch = QJsonArray();
    };
    for (const QJsonObject &columns : rows) {
        // Ids are made here, so they can be returned in order without reading the rows back.
        // Callers leave the id column alone, or the returned list would not match the stored rows.
        const QString id = UuidText::lower(UuidText::random());
        QJsonObject row{{QStringLiteral("id"), id},
                        {QStringLiteral("user_id"), shortlistFounderId()},
                        {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + id},
                        {QStringLiteral("name"), QStringLiteral("Investor ") + id.left(6)},
                        {QStringLiteral("headline"), QStringLiteral("Partner at a fund")},
                        {QStringLiteral("location"), QStringLiteral("Berlin, Germany")},
                        {QStringLiteral("reason"), QStringLiteral("Invests in tools for founders")},
                        {QStringLiteral("archived"), false}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row.insert(it.key(), it.value());
        batch.append(row);
        ids.append(id);
        // 1,100 rows go out as 500, 500 and 100; after exactly 500 the batch is empty and the last
        // flush is skipped.
        if (batch.size() == 500)
            flush();
    }
    if (!batch.isEmpty())
        flush();
    return ids;
}

QString ShortlistFixture::addProfile(const QJsonObject &columns)
{
    return addProfiles({columns}).value(0);
}

QJsonObject ShortlistFixture::storedRow(const QString &id)
{
    BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("id"), id);
    const auto response = runTask(executeShortlistQuery(query));
    // A timeout, an error and an unknown id all give an empty object.
    if (!response || !response->ok() || response->value().rows().isEmpty())
        return {};
    return response->value().rows().first().toObject();
}

QJsonArray ShortlistFixture::storedRows()
{
    BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    // Rows of one batch may share a creation time; the id then settles their order, which is
    // repeatable but not the order of insertion.
    query.select(QStringLiteral("*")).eq(QStringLiteral("user_id"), shortlistFounderId()).order(QStringLiteral("created_at")).order(QStringLiteral("id"));
    const auto response = runTask(executeShortlistQuery(query));
    return response && response->ok() ? response->value().rows() : QJsonArray();
}

QUrl ShortlistFixture::writeCsv(const QString &name, const QByteArray &content)
{
    QFile file(files.filePath(name));
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
    // form. The file is closed, and so flushed, when it goes out of scope on return.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return QUrl::fromLocalFile(file.fileName());
}
