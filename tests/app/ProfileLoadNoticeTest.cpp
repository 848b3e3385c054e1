// The main window's notice of a founder profile that could not be loaded: it names the cause,
// offers no onboarding over the row, and "Retry" loads the row once the cause is gone.
#include "app/ContentView.h"
#include "ui/NoticeStrip.h"

#include "models/OnboardingProfile.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/StoppedBackend.h"
#include "support/TestProfileTables.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Each case signs up a new account, stores an onboarded row for it, breaks the loading and runs
// the onboarding check before a ContentView is built, so the notice must show as soon as the view
// does. Retry is then clicked twice, first with the cause still in place and then after it is
// mended. One cause stops the backend, held in m_stopped; the other rewrites a column of the row
// by a query, which needs a running backend and a signed-in user.
class ProfileLoadNoticeTest : public ::testing::Test
{
protected:
    void SetUp() override { DelayScale::setFactor(0.01); }
    void TearDown() override
    {
        // A fatal assertion between breakLoad and mendLoad leaves the backend stopped, so it is
        // started again here, ahead of the sign-out and of whatever test runs next.
        startBackend();
        AuthService::shared().setShowOnboarding(false);
        SessionHelpers::signOut();
        DelayScale::setFactor(1.0);
    }

    static BackendResult<QueryResponse> run(const BackendQuery &query)
    {
        const auto result = runTask(query.execute());
        // An empty result becomes a network error, so callers need only check ok().
        return result ? *result : BackendResult<QueryResponse>(BackendError::network(QStringLiteral("timed out")));
    }

    static BackendQuery founderRows()
    {
        BackendQuery query = TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"));
        return query;
    }

    static QJsonObject founderRow()
    {
        OnboardingProfile profile = OnboardingProfile::emptyProfile();
        // Needs a signed-in user, because currentUser() is dereferenced directly.
        profile.userId = AuthService::shared().currentUser()->id;
        profile.firstName = QStringLiteral("Ada");
        profile.onboardingCompleted = true;
        return profile.toJson();
    }

    static void setCompetition(const QJsonValue &value)
    {
        BackendQuery update = founderRows().update(QJsonObject{{QStringLiteral("competition"), value}});
        // Limits the update to the signed-in user's row.
        update.eq(QStringLiteral("user_id"), AuthService::shared().currentUser()->id);
        // A failed assertion returns from this helper only; the calling test records the failure
        // and runs on.
        ASSERT_TRUE(run(update).ok());
    }

    void stopBackend() { m_stopped.emplace(); }

    void startBackend()
    {
        // Does nothing when the backend was not stopped, so both mendLoad and TearDown can call
        // it.
        if (m_stopped) {
            // A failed restart returns before the reset, so m_stopped stays set and TearDown tries
            // again.
            ASSERT_TRUE(m_stopped->restart());
        }
        m_stopped.reset();
    }

    std::optional<StoppedBackend> m_stopped;
};

TEST_F(ProfileLoadNoticeTest, NamesTheCauseAndTryAgainLoadsTheRowOnceItCan)
{
    struct Case
    {
        const char *name;
        std::function<void()> breakLoad;
        std::function<void()> mendLoad;
        QString cause;
    };
    const QList<Case> cases = {
        {"backend stopped", [this] { stopBackend(); }, [this] { startBackend(); }, QStringLiteral("Dorizozo's built-in server did not answer")},
        {"undecodable row", [] { setCompetition(QJsonValue::Null); }, [] { setCompetition(QStringLiteral("")); },
         QStringLiteral("your stored data is in a form this version of Dorizozo cannot read. Install the newest version of Dorizozo")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(SessionHelpers::signUpFresh());
        ASSERT_TRUE(run(founderRows().insert(founderRow())).ok());
        test.breakLoad();
        runVoidTask(AuthService::shared().checkOnboardingStatus());

        ContentView view;
        view.resize(1200, 800);
        view.show();
        auto *notice = view.findChild<NoticeStrip *>(QStringLiteral("profileLoadNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(notice->message().startsWith(QStringLiteral("Your profile could not be loaded: ")));
        EXPECT_TRUE(notice->message().contains(test.cause)) << notice->message().toStdString();
        EXPECT_FALSE(notice->message().contains(QStringLiteral("(row "))) << "no decoder detail on screen";
        EXPECT_FALSE(AuthService::shared().showOnboarding());
        auto *onboarding = view.window()->findChild<QDialog *>(QStringLiteral("ContentView_Onboarding"));
        // Passes for a dialog that was never built as well as for one that is hidden.
        EXPECT_TRUE(onboarding == nullptr || !onboarding->isVisible());

        auto *retry = view.findChild<QAbstractButton *>(QStringLiteral("profileLoadRetryButton"));
        ASSERT_NE(retry, nullptr);
        QTest::mouseClick(retry, Qt::LeftButton);
        // The second click needs an enabled button, since a disabled one ignores the mouse.
        ASSERT_TRUE(waitFor([retry] { return retry->isEnabled(); }));
        EXPECT_TRUE(notice->isVisible()) << "the cause is still there";

        test.mendLoad();
        QTest::mouseClick(retry, Qt::LeftButton);
        ASSERT_TRUE(waitFor([notice] { return !notice->isVisible(); }));
        // Fatal, because the next line dereferences the profile.
        ASSERT_TRUE(AuthService::shared().currentProfile().has_value());
        // "Ada" comes from founderRow(), so the profile held is the stored row and not an empty
        // one.
        EXPECT_EQ(AuthService::shared().currentProfile()->firstName, QStringLiteral("Ada"));
        EXPECT_FALSE(AuthService::shared().showOnboarding());
        SessionHelpers::signOut();
    }
}

} // namespace
