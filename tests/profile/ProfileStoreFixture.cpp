/*
 * Gives each profile test a newly signed-up founder with one onboarding_profiles row, and reads
 * that founder's rows back as raw JSON so a test can compare what the store shows with what is
 * stored. The row helpers query through the shared AuthService client and filter by the signed-in
 * user's id, so they work only between SetUp and TearDown. Loading and saving go through the store
 * the test passes in, and each helper waits for its task before returning.
 */
#include "ProfileStoreFixture.h"

#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/TestProfileTables.h"

void ProfileStoreFixture::SetUp()
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    m_connectionBlocks = {MessageBlock{QUuid::createUuid(), QStringLiteral("Connection Request"), QStringLiteral("Be brief"), QStringLiteral("Hi [First Name]")}};
    m_coldBlocks = {MessageBlock{QUuid::createUuid(), QStringLiteral("Greeting"), QStringLiteral("Greet"), QStringLiteral("Hi [First Name],")},
                    MessageBlock{QUuid::createUuid(), QStringLiteral("CTA"), QStringLiteral("Ask"), QStringLiteral("Up for a chat?")}};
    // No outreach_sequences rows are written here, which is what leaves the first load of a test
    // to seed them from these two templates.
    const QJsonObject row{
        {QStringLiteral("user_id"), userId()},
        {QStringLiteral("first_name"), QStringLiteral("Ana")},
        {QStringLiteral("company_name"), QStringLiteral("Nimbus Labs")},
        {QStringLiteral("linkedin_connection_request_template"), encodeMessageBlocks(m_connectionBlocks)},
        {QStringLiteral("linkedin_cold_outreach_template"), encodeMessageBlocks(m_coldBlocks)},
        {QStringLiteral("match_button_clicks"), 4},
    };
    const auto inserted = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).insert(row).execute());
    ASSERT_TRUE(inserted && *inserted);
}

void ProfileStoreFixture::TearDown()
{
    SessionHelpers::signOut();
}

QString ProfileStoreFixture::userId()
{
    // Dereferences the current user without a check, so a session must be signed in.
    return AuthService::shared().currentUser()->id;
}

QJsonObject ProfileStoreFixture::profileRow()
{
    const auto response = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).select().eq(QStringLiteral("user_id"), userId()).execute());
    // A failed request and a missing row both come back as an empty object.
    return response && *response && !(*response)->rows().isEmpty() ? (*response)->rows().first().toObject() : QJsonObject();
}

QJsonArray ProfileStoreFixture::stepRows()
{
    // The backend sorts the rows, so position 0 is the step with the lowest order.
    const auto response = runTask(TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("outreach_sequences"))
                                      .select()
                                      .eq(QStringLiteral("user_id"), userId())
                                      .order(QStringLiteral("sequence_order"))
                                      .execute());
    return response && *response ? (*response)->rows() : QJsonArray();
}

QList<qint64> ProfileStoreFixture::storedOrders()
{
    QList<qint64> orders;
    for (const QJsonValue &row : stepRows())
        orders.append(row.toObject().value(QStringLiteral("sequence_order")).toInteger());
    return orders;
}

void ProfileStoreFixture::load(ProfileViewModel &store)
{
    // Checks that the task finished, not that the profile loaded: a load that fails with a message
    // passes here, and the test has to look at showError().
    ASSERT_TRUE(runVoidTask(store.loadProfile(true)));
}

bool ProfileStoreFixture::save(ProfileViewModel &store)
{
    const auto saved = runTask(store.saveProfile());
    // False covers an unfinished task as well as a refused save; the reason is in the store's
    // errorMessage().
    return saved && *saved;
}
