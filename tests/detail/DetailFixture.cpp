/*
 * Gives each test a newly signed-up founder and the means to put rows into the linkedin_profiles
 * table, read them back and build the matching investor in memory. SetUp has to come first,
 * because new rows take their owner from the signed-in user. The stored row and the investor get
 * their message texts from the same function, so a test can tell which column a text came from.
 * The queries are coroutines that runTask drives to their end, so the helpers return plain values.
 */
#include "DetailFixture.h"

#include "models/UuidText.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"

#include <QJsonArray>

namespace {

// Takes the query by value, so the coroutine owns it while it is suspended.
QCoro::Task<BackendResult<QueryResponse>> runDetailQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

} // namespace

void DetailFixture::SetUp()
{
    // The factor holds for the whole process, so TearDown sets it back to 1.0.
    DelayScale::setFactor(0.001);
    m_console = std::make_unique<ConsoleCapture>();
    m_founderEmail = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(m_founderEmail));
}

void DetailFixture::TearDown()
{
    // Queued events are delivered while the founder is still signed in, so none of them runs later
    // against an ended session.
    QCoreApplication::sendPostedEvents();
    SessionHelpers::signOut();
    DelayScale::setFactor(1.0);
    m_console.reset();
}

// insertProfileRow fills its message columns from this list, but investorFor sets its fields one
// by one; a new column has to be added in both.
QList<MessageColumn> DetailFixture::allMessageColumns()
{
    return {MessageColumn::ConnectionRequest, MessageColumn::LinkedInCold,      MessageColumn::EmailCold,
            MessageColumn::LinkedInFollowup1, MessageColumn::EmailFollowup1,    MessageColumn::LinkedInFollowup2,
            MessageColumn::EmailFollowup2,    MessageColumn::LinkedInFollowup3, MessageColumn::EmailFollowup3};
}

QString DetailFixture::storedMessage(MessageColumn column)
{
    return QStringLiteral("stored ") + MessageColumns::columnName(column);
}

// Returns the id of the new row, or an empty string when there is no answer, an error or no row,
// so callers should check it.
QString DetailFixture::insertProfileRow(const QJsonObject &columns)
{
    QJsonObject row{{QStringLiteral("user_id"), AuthService::shared().currentUser().value().id},
                    {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + UuidText::random().toString(QUuid::Id128)},
                    {QStringLiteral("name"), QStringLiteral("Mira Stone")},
                    {QStringLiteral("outreach_status"), QStringLiteral("not contacted")}};
    for (MessageColumn column : allMessageColumns())
        row.insert(MessageColumns::columnName(column), storedMessage(column));
    // The caller's columns come last, because inserting an existing key replaces its value; this
    // is how a test overrides a default.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        row.insert(it.key(), it.value());
    BackendQuery insertion = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    insertion.insert(row).returning(QStringLiteral("id"));
    const auto inserted = runTask(runDetailQuery(insertion));
    if (!inserted || !inserted->ok() || inserted->value().rows().isEmpty())
        return {};
    return inserted->value().rows().first().toObject().value(QStringLiteral("id")).toString();
}

// An empty object stands both for a failed query and for an id that has no row.
QJsonObject DetailFixture::readRow(const QString &id)
{
    BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    query.select().eq(QStringLiteral("id"), id);
    const auto answer = runTask(runDetailQuery(query));
    if (!answer || !answer->ok() || answer->value().rows().isEmpty())
        return {};
    return answer->value().rows().first().toObject();
}

// Reads nothing from the backend: columns overridden in insertProfileRow do not show up here, and
// only the id ties the two together.
Investor DetailFixture::investorFor(const QString &rowId, bool withApolloData)
{
    Investor::Values values;
    values.supabaseId = rowId;
    values.name = QStringLiteral("Mira Stone");
    values.status = QStringLiteral("not contacted");
    values.linkedinConnectionMessage = storedMessage(MessageColumn::ConnectionRequest);
    values.linkedinColdMessage = storedMessage(MessageColumn::LinkedInCold);
    values.emailColdMessage = storedMessage(MessageColumn::EmailCold);
    values.linkedinFollowup1 = storedMessage(MessageColumn::LinkedInFollowup1);
    values.emailFollowup1 = storedMessage(MessageColumn::EmailFollowup1);
    values.linkedinFollowup2 = storedMessage(MessageColumn::LinkedInFollowup2);
    values.emailFollowup2 = storedMessage(MessageColumn::EmailFollowup2);
    values.linkedinFollowup3 = storedMessage(MessageColumn::LinkedInFollowup3);
    values.emailFollowup3 = storedMessage(MessageColumn::EmailFollowup3);
    values.finalSimilarityScore = 0.72;
    values.experiences = QStringLiteral(R"([{"position_title":"Partner","company_name":"North Fund"}])");
    values.education = QStringLiteral(R"([{"institution_name":"Delft","degree":"MSc"}])");
    // The company data is keyed by organization id, so "o1" must be the same in both texts for the
    // job to find its company.
    if (withApolloData) {
        values.rawApolloPeopleData = QStringLiteral(
            R"({"employment_history":[{"title":"Partner","organization_name":"North Fund","organization_id":"o1","current":true,"start_date":"2019-04-01"}]})");
        values.rawApolloCompanyData = QStringLiteral(R"({"o1":{"organization":{"name":"North Fund"},"enhanced_keywords":["fintech"]}})");
    }
    return Investor(values);
}
