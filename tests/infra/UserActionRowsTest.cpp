/*
 * Checks what the action tracker really stores, using a backend that runs inside the test process.
 * SetUp starts the backend, signs up a user and hands the client to the shared tracker; the tests
 * then track actions and read the table back through the same client. TearDown undoes this in
 * reverse order.
 */
#include "services/infra/UserActionTracker.h"

#include "EmbeddedBackend.h"
#include "platform/backend/BackendClient.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes user actions into the embedded backend through the real client and reads them back.
class UserActionRowsTest : public ::testing::Test
{
protected:
    // The order matters: the client needs the address and key that exist once the backend has
    // started, and the tracker needs the client. Port 0 leaves the choice of port to the system.
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        backend.setDemoInvestorCount(0);
        QString error;
        ASSERT_TRUE(backend.start(dataDir.path(), 0, &error)) << error.toStdString();
        client = std::make_unique<BackendClient>(backend.url(), backend.anonKey());
        client->setSessionFilePath(dataDir.filePath(QStringLiteral("session.json")));
        const auto signedUp = runTask(client->signUp(QStringLiteral("founder@example.com"), QStringLiteral("correct horse battery")));
        ASSERT_TRUE(signedUp.has_value() && signedUp->ok());
        ASSERT_TRUE(signedUp->value().session.has_value());
        // The id is raised to upper case so that the later comparison with the lower-case form
        // proves the tracker converts it.
        userId = signedUp->value().user.id.toUpper();
        // The callback reads userId at the time of tracking, so a test can sign the user out by
        // clearing the member.
        UserActionTracker::shared().configure(client.get(), [this] { return userId; });
    }

    void TearDown() override
    {
        // The tracker outlives the fixture and was given a plain pointer, so it is detached before
        // the client is destroyed.
        UserActionTracker::shared().configure(nullptr, {});
        client.reset();
        backend.stop();
    }

    // On failure this records the error and returns an empty array, so a test that expects no rows
    // still fails when the query itself did not work.
    QJsonArray storedRows()
    {
        auto answer = runTask(client->from(QStringLiteral("user_actions")).select(QStringLiteral("*")).order(QStringLiteral("created_at")).execute());
        EXPECT_TRUE(answer.has_value() && answer->ok());
        return answer && answer->ok() ? answer->value().rows() : QJsonArray();
    }

    // Declared first and so destroyed last, which keeps the data folder in place until the backend
    // and client are gone.
    QTemporaryDir dataDir;
    EmbeddedBackend backend;
    std::unique_ptr<BackendClient> client;
    QString userId;
};

TEST_F(UserActionRowsTest, ActionsBecomeRowsOfTheSignedInUser)
{
    using T = UserActionTracker;
    ASSERT_TRUE(runVoidTask(T::shared().trackAction(T::ActionType::Onboarding, T::rawValue(T::OnboardingAction::NextButtonClicked), 1,
                                                   QStringLiteral("OnboardingView"), {{QStringLiteral("direction"), QStringLiteral("forward")}})));
    ASSERT_TRUE(runVoidTask(T::shared().trackAction(T::ActionType::Outreach, QStringLiteral("outreach_view_reached"), std::nullopt,
                                                   QStringLiteral("InvestorOutreachView"))));
    const QJsonArray rows = storedRows();
    ASSERT_EQ(rows.size(), 2);
    // Rows are told apart by action_type rather than by position, so two equal creation times
    // cannot upset the test.
    QJsonObject onboarding, outreach;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        (row.value(QStringLiteral("action_type")).toString() == QLatin1String("onboarding") ? onboarding : outreach) = row;
    }
    EXPECT_EQ(onboarding.value(QStringLiteral("user_id")).toString(), userId.toLower());
    EXPECT_EQ(onboarding.value(QStringLiteral("action_name")).toString(), QStringLiteral("next_button_clicked"));
    EXPECT_EQ(onboarding.value(QStringLiteral("step_number")).toInt(), 1);
    EXPECT_EQ(onboarding.value(QStringLiteral("view_name")).toString(), QStringLiteral("OnboardingView"));
    // Metadata is stored as JSON text, not as a nested object; toString() on an object would give
    // an empty string.
    EXPECT_EQ(onboarding.value(QStringLiteral("metadata")).toString(), QStringLiteral(R"({"direction":"forward"})"));
    // isNull() is false for a key that is missing, so this also shows that the column is returned
    // and holds null.
    EXPECT_TRUE(outreach.value(QStringLiteral("step_number")).isNull());
    EXPECT_TRUE(outreach.value(QStringLiteral("metadata")).isNull());
    EXPECT_FALSE(outreach.value(QStringLiteral("id")).toString().isEmpty());
}

TEST_F(UserActionRowsTest, SignedOutUserWritesNothing)
{
    // An empty id means signed out. The task must still finish normally, and the query below uses
    // the client's own session, which clearing this member does not end.
    userId.clear();
    ASSERT_TRUE(runVoidTask(UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Dashboard, QStringLiteral("step_completed"), 2,
                                                                   QStringLiteral("DashboardView"))));
    EXPECT_TRUE(storedRows().isEmpty());
}

} // namespace
