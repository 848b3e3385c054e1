#include "OutreachFixture.h"

#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"

namespace {

QCoro::Task<BackendResult<QueryResponse>> executeOutreachQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

} // namespace

void OutreachFixture::SetUp()
{
    DelayScale::setFactor(0.001);
    console = std::make_unique<ConsoleCapture>();
}

void OutreachFixture::TearDown()
{
    QCoreApplication::sendPostedEvents();
    if (AuthService::shared().isAuthenticated())
        signOut();
    RunCenter::shared().outreachProgress().reset();
    DelayScale::setFactor(1.0);
    console.reset();
}

QString OutreachFixture::signUpFounder()
{
    const QString email = QStringLiteral("board-%1@example.com").arg(UuidText::random().toString(QUuid::Id128).left(12));
    const auto signedUp = runTask(AuthService::shared().signUp(email, password));
    EXPECT_TRUE(signedUp && signedUp->ok());
    return email;
}

void OutreachFixture::signInAgain(const QString &email)
{
    const auto signedIn = runTask(AuthService::shared().signIn(email, password));
    ASSERT_TRUE(signedIn && signedIn->ok());
}

void OutreachFixture::signOut()
{
    runTask(AuthService::shared().signOut());
}

void OutreachFixture::insertRows(const QString &table, const QJsonArray &rows)
{
    BackendQuery insertion = AuthService::shared().supabase()->from(table);
    insertion.insert(rows);
    const auto inserted = runTask(executeOutreachQuery(insertion));
    ASSERT_TRUE(inserted && inserted->ok()) << (inserted ? inserted->error().description().toStdString() : "timeout");
}

QStringList OutreachFixture::addBoardRows(const QList<QJsonObject> &rows)
{
    const QString userId = AuthService::shared().currentUser().value().id;
    QJsonArray prepared;
    QStringList ids;
    for (const QJsonObject &columns : rows) {
        QJsonObject row{{QStringLiteral("contact"), true}, {QStringLiteral("archived"), false}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row.insert(it.key(), it.value());
        const QString id = UuidText::lower(UuidText::random());
        row.insert(QStringLiteral("id"), id);
        row.insert(QStringLiteral("user_id"), userId);
        if (!row.contains(QStringLiteral("profile_url")))
            row.insert(QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + id);
        prepared.append(row);
        ids.append(id);
    }
    insertRows(QStringLiteral("linkedin_profiles"), prepared);
    return ids;
}

QString OutreachFixture::addBoardRow(const QJsonObject &columns)
{
    return addBoardRows({columns}).value(0);
}

QJsonObject OutreachFixture::storedRow(const QString &table, const QString &id)
{
    BackendQuery query = AuthService::shared().supabase()->from(table);
    query.select(QStringLiteral("*")).eq(QStringLiteral("id"), id);
    const auto response = runTask(executeOutreachQuery(query));
    if (!response || !response->ok() || response->value().rows().isEmpty())
        return {};
    return response->value().rows().first().toObject();
}
