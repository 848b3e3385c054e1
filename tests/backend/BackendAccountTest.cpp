// The account a run holds (BackendAccount): what it writes after its founder signed out, another
// founder signed in or its founder signed in again is written for its own founder while its
// session allows, never for the founder signed in now; the sign-out ends the held session on the
// server once the last holder lets go, and leaves a session signed in again alone.
#include "EmbeddedBackendFixture.h"

#include "platform/SystemLog.h"
#include "platform/backend/BackendAccount.h"
#include "support/TestProfileTables.h"

#include <QJsonObject>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QString founderPassword = QStringLiteral("pass-word-123");

QCoro::Task<BackendResult<QueryResponse>> executeAccountQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

// The founder row's researched-today count as its own founder reads it; -1 when it cannot be read.
qint64 countResearchedToday(BackendClient &founder)
{
    BackendQuery query = founder.from(QStringLiteral("onboarding_profiles"));
    query.select(QStringLiteral("investors_researched_today")).single();
    const auto answer = runTask(executeAccountQuery(query));
    if (!answer || !answer->ok())
        return -1;
    return answer->value().object().value(QStringLiteral("investors_researched_today")).toInteger(0);
}

} // namespace

class BackendAccountTest : public EmbeddedBackendFixture
{
protected:
    // Signs a new founder up on the client, with a founder row of their own; their address.
    QString signUpFounder(BackendClient &client)
    {
        const QString email = unique(QStringLiteral("founder")) + QStringLiteral("@example.com");
        const auto signedUp = runTask(client.signUp(email, founderPassword));
        EXPECT_TRUE(signedUp && signedUp->ok());
        BackendQuery row = TestProfileTables::from(client, QStringLiteral("onboarding_profiles"));
        row.insert(QJsonObject{{QStringLiteral("first_name"), QStringLiteral("Ada")}});
        const auto inserted = runTask(executeAccountQuery(row));
        EXPECT_TRUE(inserted && inserted->ok());
        return email;
    }

    // A client of its own signed in as this founder: another device.
    std::unique_ptr<BackendClient> deviceOf(const QString &email)
    {
        auto device = newClient();
        const auto signedIn = runTask(device->signIn(email, founderPassword));
        EXPECT_TRUE(signedIn && signedIn->ok());
        return device;
    }

    // Whether these tokens still open a session on the server.
    bool sessionLives(const Session &session)
    {
        auto probe = newClient();
        const auto taken = runTask(probe->setSession(session.accessToken, session.refreshToken));
        return taken && taken->ok();
    }
};

TEST_F(BackendAccountTest, AHeldAccountWritesForItsOwnFounderWhateverTheClientDoesMeanwhile)
{
    struct Meanwhile
    {
        const char *name;
        std::function<void(BackendClient &client, const QString &heldEmail)> act;
        bool writeMade;
    };
    const QList<Meanwhile> cases = {
        {"its founder signed out", [](BackendClient &, const QString &) {}, true},
        {"another founder signed in", [this](BackendClient &client, const QString &) { signUpFounder(client); }, true},
        {"its founder signed in again",
         [](BackendClient &client, const QString &heldEmail) {
             const auto signedIn = runTask(client.signIn(heldEmail, founderPassword));
             ASSERT_TRUE(signedIn && signedIn->ok());
         },
         true},
        // Signed out everywhere from another device: the held session is over, and the write is
        // refused rather than made for the founder signed in here now.
        {"its session ended from another device",
         [this](BackendClient &client, const QString &heldEmail) {
             signUpFounder(client);
             const auto everywhere = runTask(deviceOf(heldEmail)->signOut());
             ASSERT_TRUE(everywhere && everywhere->ok());
         },
         false},
    };
    for (const Meanwhile &meanwhile : cases) {
        SCOPED_TRACE(meanwhile.name);
        SystemLog::shared().clear();
        auto client = newClient();
        const QString heldEmail = signUpFounder(*client);
        BackendAccount account = client->account();
        ASSERT_TRUE(account.isValid());
        const Session held = *client->storedSession();
        ASSERT_TRUE(runTask(client->signOut())->ok());
        EXPECT_FALSE(client->storedSession()) << "the sign-out is done here at once";
        ASSERT_NO_FATAL_FAILURE(meanwhile.act(*client, heldEmail));
        const std::optional<Session> signedInNow = client->storedSession();

        const auto written = runTask(TestProfileTables::rpc(account, QStringLiteral("increment_daily_researched_count"), {{QStringLiteral("p_user_id"), account.userId()}}));
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(written->ok(), meanwhile.writeMade) << (written->ok() ? "" : written->error().description().toStdString());
        EXPECT_EQ(countResearchedToday(*deviceOf(heldEmail)), meanwhile.writeMade ? 1 : 0);
        if (signedInNow && signedInNow->user.id != held.user.id) {
            EXPECT_EQ(countResearchedToday(*client), 0) << "nothing was written for the founder signed in now";
        }

        account = BackendAccount();
        ASSERT_TRUE(waitFor([] { return logMentions(QStringLiteral("The signed-out session has ended on the server")); }))
            << "the last holder let go";
        EXPECT_FALSE(sessionLives(held)) << "the sign-out ended the held session";
        if (signedInNow) {
            EXPECT_TRUE(runTask(client->user())->ok()) << "the session signed in meanwhile goes on";
        }
    }
}

TEST_F(BackendAccountTest, ASessionNobodyHoldsEndsWithItsSignOut)
{
    auto client = newClient();
    signUpFounder(*client);
    const Session session = *client->storedSession();
    ASSERT_TRUE(sessionLives(session));
    {
        const BackendAccount released = client->account();
        ASSERT_TRUE(released.isValid());
    }
    ASSERT_TRUE(runTask(client->signOut())->ok());
    EXPECT_FALSE(sessionLives(session));
    EXPECT_FALSE(client->account().isValid()) << "nobody is signed in";
    const auto refused = runTask(BackendAccount().from(QStringLiteral("onboarding_profiles")).select().execute());
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->ok()) << "no account writes or reads nothing";
}
