/*
 * Checks the request that the action tracker sends and the console lines it prints, with a local
 * server in place of the backend. Each tracking call runs to its end, after which the recorded
 * requests show the row and the captured output shows the log. The tracker is shared by the
 * process, so the fixture points it at a fresh client for each test and detaches it afterwards.
 */
#include "services/infra/UserActionTracker.h"

#include "support/LocalHttpServer.h"
#include "support/RunTask.h"
#include "platform/backend/BackendClient.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>


namespace {

// Written in upper case on purpose, so the lower-case conversion in the row can be seen.
const QString userId = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");

class UserActionTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client = std::make_unique<BackendClient>(server.url(QString()), QStringLiteral("anon-test-key"));
        client->setSessionFilePath(sessionDir.filePath(QStringLiteral("session.json")));
        // The tracker asks for the user on each call, so changing signedInUser in the middle of a
        // test takes effect on the next action.
        UserActionTracker::shared().configure(client.get(), [this] { return signedInUser; });
    }
    // Detaching comes before the members are destroyed, so the shared tracker is not left with a
    // pointer to a deleted client.
    void TearDown() override { UserActionTracker::shared().configure(nullptr, {}); }

    // Needs at least one recorded request, as constLast() must not be called on an empty list. The
    // tests assert the request count first.
    QJsonObject lastRow() const
    {
        return QJsonDocument::fromJson(server.requests().constLast().body).object();
    }

    // Answers 201 with an empty body, so a successful write must not depend on getting the row
    // back.
    LocalHttpServer server{[](const RecordedRequest &) { return CannedResponse{201, {}, "application/json"}; }};
    QTemporaryDir sessionDir;
    std::unique_ptr<BackendClient> client;
    QString signedInUser = userId;
};

TEST_F(UserActionTrackerTest, WritesOneRowWithTheLowerCaseUserId)
{
    // The capture must exist before the action is tracked, or the success line would be missed.
    ConsoleCapture output;
    ASSERT_TRUE(runVoidTask(UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Dashboard,
                                                                   UserActionTracker::rawValue(UserActionTracker::DashboardAction::StepCompleted), 2,
                                                                   QStringLiteral("DashboardView"), {{QStringLiteral("step"), QStringLiteral("long list")}})));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest &request = server.requests().first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_TRUE(request.path.startsWith("/rest/v1/user_actions")) << request.path.toStdString();
    const QJsonObject row = lastRow();
    EXPECT_EQ(row.value(QStringLiteral("user_id")).toString(), userId.toLower());
    EXPECT_EQ(row.value(QStringLiteral("action_type")).toString(), QStringLiteral("dashboard"));
    EXPECT_EQ(row.value(QStringLiteral("action_name")).toString(), QStringLiteral("step_completed"));
    EXPECT_EQ(row.value(QStringLiteral("step_number")).toInt(), 2);
    EXPECT_EQ(row.value(QStringLiteral("view_name")).toString(), QStringLiteral("DashboardView"));
    // The value is a string holding JSON text, so it is compared as text and not key by key.
    EXPECT_EQ(row.value(QStringLiteral("metadata")).toString(), QStringLiteral(R"({"step":"long list"})"));
    // The log line keeps the id as it was supplied, in upper case, while the row has it in lower
    // case.
    EXPECT_TRUE(output.text().contains(QStringLiteral("✅ Tracked action: dashboard.step_completed for user ") + userId)) << output.text().toStdString();
}

TEST_F(UserActionTrackerTest, LeavesOutAbsentStepAndEmptyMetadata)
{
    ASSERT_TRUE(runVoidTask(UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Outreach, QStringLiteral("outreach_view_reached"),
                                                                   std::nullopt, QStringLiteral("InvestorOutreachView"))));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject row = lastRow();
    // The keys must be absent from the request, not present with a null value; reading a missing
    // key with value() would not make that difference as plain.
    EXPECT_FALSE(row.contains(QStringLiteral("step_number")));
    EXPECT_FALSE(row.contains(QStringLiteral("metadata")));
}

// Two reasons for not writing are tried in turn, and the single request check at the end covers
// both.
TEST_F(UserActionTrackerTest, WritesNothingWhenSignedOutOrMetadataIsNotJson)
{
    signedInUser.clear();
    {
        // Each half has its own capture in its own block, so the message of the first cannot
        // satisfy the expectation of the second.
        ConsoleCapture output;
        ASSERT_TRUE(runVoidTask(UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Onboarding, QStringLiteral("terms_accepted"), 3,
                                                                       QStringLiteral("OnboardingView"))));
        EXPECT_TRUE(output.text().contains(QStringLiteral("❌ Cannot track action: No authenticated user")));
    }
    // Signing in again makes the metadata the only possible reason for the second refusal.
    signedInUser = userId;
    {
        ConsoleCapture output;
        // JSON has no form for NaN, so the tracker must report an error and send nothing rather
        // than write a changed value.
        ASSERT_TRUE(runVoidTask(UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Onboarding, QStringLiteral("terms_accepted"), 3,
                                                                       QStringLiteral("OnboardingView"),
                                                                       {{QStringLiteral("ratio"), std::numeric_limits<double>::quiet_NaN()}})));
        EXPECT_TRUE(output.text().contains(QStringLiteral("❌ Error tracking action: "))) << output.text().toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UserActionTrackerTest, BackendRefusalIsLoggedNotThrown)
{
    // Replaces the fixture's 201 answer before the action is tracked. The message in the JSON body
    // is what should reach the log.
    server.setHandler([](const RecordedRequest &) {
        return CannedResponse{403, R"({"message":"permission denied for table user_actions"})", "application/json"};
    });
    ConsoleCapture output;
    // The task finishing normally shows that a refused write stays inside the tracker and does not
    // reach the caller.
    ASSERT_TRUE(runVoidTask(UserActionTracker::shared().trackAction(UserActionTracker::ActionType::Qualification, QStringLiteral("x"), 1,
                                                                   QStringLiteral("View"))));
    EXPECT_TRUE(output.text().contains(QStringLiteral("❌ Error tracking action: permission denied"))) << output.text().toStdString();
}

// These texts are what ends up in the action_type and action_name columns, so changing one would
// split new rows from those already stored.
TEST(UserActionTrackerRawValues, MatchTheTableValues)
{
    using T = UserActionTracker;
    EXPECT_EQ(T::rawValue(T::ActionType::Qualification), QStringLiteral("qualification"));
    EXPECT_EQ(T::rawValue(T::OnboardingAction::DataProtectionAccepted), QStringLiteral("data_protection_accepted"));
    EXPECT_EQ(T::rawValue(T::OnboardingAction::OnboardingCompleted), QStringLiteral("onboarding_completed"));
    EXPECT_EQ(T::rawValue(T::DashboardAction::QualifyInvestorClicked), QStringLiteral("qualify_investor_clicked"));
    EXPECT_EQ(T::rawValue(T::DashboardAction::DashboardCompleted), QStringLiteral("dashboard_completed"));
}

} // namespace
