// The founder's row and outreach sequence written from outside the profile services, in the shapes
// such code takes: each is refused before it is sent, with words that say who writes the tables,
// and nothing of the row or the sequence changes.
#include "ProfileStoreFixture.h"

#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/profile/ProfileRowWriter.h"
#include "support/RunTask.h"

#include <functional>

namespace {

// The table's name as a header elsewhere would keep it.
const QString plantedSequenceTable = QStringLiteral("outreach_sequences");

// A helper that keeps its request on the row and writes through it in another method.
class KeptRowRequest
{
public:
    explicit KeptRowRequest(BackendClient *client)
        : m_query(client->from(QStringLiteral("onboarding_profiles")))
    {
    }

    QCoro::Task<BackendResult<QueryResponse>> rename(const QString &userId, const QString &name)
    {
        m_query.update(QJsonObject{{QStringLiteral("company_name"), name}}).eq(QStringLiteral("user_id"), userId);
        return m_query.execute();
    }

private:
    BackendQuery m_query;
};

// The outcome of a planted write: its failure, or none when it went through.
template<typename T>
std::optional<BackendError> failureOf(QCoro::Task<BackendResult<T>> write)
{
    const std::optional<BackendResult<T>> answer = runTask(std::move(write));
    if (!answer)
        return BackendError::network(QStringLiteral("the write did not finish in time"));
    if (answer->ok())
        return std::nullopt;
    return answer->error();
}

struct PlantedWrite
{
    const char *shape;
    std::function<std::optional<BackendError>(BackendClient *client, const QString &userId)> write;
    QString refusal;
};

const QString permitRefusal = QStringLiteral("is written only through the profile document and its row writer");
const QString documentRefusal = QStringLiteral("belong to the profile document");

QList<PlantedWrite> plantedWrites()
{
    const QJsonObject renamed{{QStringLiteral("company_name"), QStringLiteral("Planted Co")}};
    return {
        {"a helper keeping the request as a member",
         [](BackendClient *client, const QString &userId) { return failureOf(KeptRowRequest(client).rename(userId, QStringLiteral("Planted Co"))); },
         permitRefusal},
        {"the table name built at run time",
         [renamed](BackendClient *client, const QString &userId) {
             const QString table = QStringLiteral("onboarding") + QLatin1Char('_') + QStringLiteral("profiles");
             return failureOf(client->from(table).update(renamed).eq(QStringLiteral("user_id"), userId).execute());
         },
         permitRefusal},
        {"the table name in another case",
         [renamed](BackendClient *client, const QString &userId) {
             return failureOf(client->from(QStringLiteral("Onboarding_Profiles")).update(renamed).eq(QStringLiteral("user_id"), userId).execute());
         },
         permitRefusal},
        {"the table name in a header constant",
         [](BackendClient *client, const QString &userId) {
             const QJsonObject step{{QStringLiteral("user_id"), userId}, {QStringLiteral("sequence_order"), 5}, {QStringLiteral("message_title"), QStringLiteral("Planted")}};
             return failureOf(client->from(plantedSequenceTable).insert(step).execute());
         },
         permitRefusal},
        {"a request made from its parts",
         [](BackendClient *client, const QString &userId) {
             TableRequest request;
             request.table = QStringLiteral("outreach_sequences");
             request.verb = TableRequest::Verb::Delete;
             request.filters.append(BackendFilter::eq(QStringLiteral("user_id"), userId));
             return failureOf(BackendQuery(client, request).execute());
         },
         permitRefusal},
        {"a delete through the account",
         [](BackendClient *client, const QString &userId) {
             return failureOf(client->account().from(QStringLiteral("onboarding_profiles")).deleteRows().eq(QStringLiteral("user_id"), userId).execute());
         },
         permitRefusal},
        {"a column named through a const QString",
         [](BackendClient *client, const QString &userId) {
             const QString column = QStringLiteral("company_name");
             return failureOf(client->from(QStringLiteral("onboarding_profiles")).update(QJsonObject{{column, QStringLiteral("Planted Co")}}).eq(QStringLiteral("user_id"), userId).execute());
         },
         permitRefusal},
        {"the document's procedure",
         [renamed](BackendClient *client, const QString &) {
             return failureOf(client->rpc(QStringLiteral("save_founder_edits"), QJsonObject{{QStringLiteral("p_profile"), renamed}}));
         },
         permitRefusal},
        {"the counting procedure through the account",
         [](BackendClient *client, const QString &userId) {
             return failureOf(client->account().rpc(QStringLiteral("increment_daily_researched_count"), QJsonObject{{QStringLiteral("p_user_id"), userId}}));
         },
         permitRefusal},
        {"a document column through the row writer, its key built at run time",
         [](BackendClient *client, const QString &userId) {
             const QString key = QStringLiteral("company") + QStringLiteral("_name");
             return failureOf(ProfileRowWriter(client).update(*UuidText::parse(userId), QJsonObject{{key, QStringLiteral("Planted Co")}}));
         },
         documentRefusal},
        {"a document column through the row writer, in another case",
         [](BackendClient *client, const QString &userId) {
             return failureOf(ProfileRowWriter(client).update(*UuidText::parse(userId), QJsonObject{{QStringLiteral("COMPANY_NAME"), QStringLiteral("Planted Co")}}));
         },
         documentRefusal},
    };
}

class ProfileTablesPermitTest : public ProfileStoreFixture
{
};

} // namespace

TEST_F(ProfileTablesPermitTest, WritesFromOutsideTheProfileServicesAreRefusedAndStoreNothing)
{
    BackendClient *client = AuthService::shared().supabase();
    const QJsonObject rowBefore = profileRow();
    ASSERT_EQ(rowBefore.value(QStringLiteral("company_name")).toString(), QStringLiteral("Nimbus Labs"));
    const QJsonArray stepsBefore = stepRows();
    for (const PlantedWrite &planted : plantedWrites()) {
        SCOPED_TRACE(planted.shape);
        const std::optional<BackendError> failure = planted.write(client, userId());
        ASSERT_TRUE(failure.has_value()) << "the write went through";
        EXPECT_TRUE(failure->description().contains(planted.refusal)) << failure->description().toStdString();
        EXPECT_EQ(failure->httpStatus, 0) << "refused before it was sent";
    }
    EXPECT_EQ(profileRow(), rowBefore);
    EXPECT_EQ(stepRows(), stepsBefore);
}

TEST_F(ProfileTablesPermitTest, TheRowWriterStillWritesAndReadsNeedNoPermit)
{
    const QUuid user = *UuidText::parse(userId());
    const auto written = runTask(ProfileRowWriter(AuthService::shared().supabase()).update(user, QJsonObject{{QStringLiteral("match_button_clicks"), 5}}));
    ASSERT_TRUE(written && written->ok()) << (written ? written->error().description().toStdString() : "timed out");
    EXPECT_TRUE(written->value());
    const auto read = runTask(AuthService::shared().supabase()->from(QStringLiteral("onboarding_profiles")).select().eq(QStringLiteral("user_id"), userId()).execute());
    ASSERT_TRUE(read && read->ok());
    EXPECT_EQ(read->value().rows().first().toObject().value(QStringLiteral("match_button_clicks")).toInt(), 5);
}
