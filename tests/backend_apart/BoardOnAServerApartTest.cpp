// The app against a server started apart on this computer (dorizozo-backend serve), named by
// DORIZOZO_BACKEND_URL before the account session starts, as a founder who runs the server
// apart sets it: with that server stopped, the board says its server on this computer did not
// answer and how to start it again, with its Retry, never an empty board; once the server is
// started again on the same port and data folder, Retry shows the founder's investors.
#include "ServerProcess.h"
#include "ShellNavigationFixture.h"
#include "AutomationTestSupport.h"

#include "features/outreach/InvestorOutreachView.h"
#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "support/TestPaths.h"
#include "ui/StateMessageView.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The server apart, on a data folder of its own; the setting names it for the whole program.
class ServerApart : public ::testing::Environment
{
public:
    static ServerApart *shared;

    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(start()) << "the server apart listens";
        qputenv("DORIZOZO_BACKEND_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(m_port));
        qputenv("DORIZOZO_BACKEND_ANON_KEY", m_process->anonKey);
        AppSettings::shared().reload();
        ASSERT_EQ(AppSettings::shared().backendPlace(), AppSettings::BackendPlace::ThisComputer);
    }
    void TearDown() override { m_process.reset(); }

    // Starts it again on the port it had, so the session's address holds.
    bool start()
    {
        m_process = std::make_unique<ServerProcess>(testing_support::backendToolPath(), m_data.path(), withoutQuarantine(), m_port);
        if (!m_process->waitUntilListening())
            return false;
        m_port = m_process->port;
        return true;
    }
    void stop() { m_process.reset(); }

private:
    QTemporaryDir m_data;
    std::unique_ptr<ServerProcess> m_process;
    quint16 m_port = 0;
};

ServerApart *ServerApart::shared = static_cast<ServerApart *>(::testing::AddGlobalTestEnvironment(new ServerApart));

QCoro::Task<BackendResult<QueryResponse>> executed(BackendQuery query)
{
    co_return co_await query.execute();
}

class BoardOnAServerApartTest : public ::testing::Test, protected ShellNavigationFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SessionHelpers::signUpFresh());
        ASSERT_TRUE(SessionHelpers::writeOnboardedProfile());
    }
    void TearDown() override
    {
        closeShell();
        SessionHelpers::signOut();
    }

    // An investor the founder approved for contact.
    static void addApprovedInvestor()
    {
        const QString id = UuidText::lower(UuidText::random());
        BackendQuery insertion = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
        insertion.insert(QJsonArray{QJsonObject{{QStringLiteral("id"), id},
                                                {QStringLiteral("user_id"), AuthService::shared().currentUser().value().id},
                                                {QStringLiteral("name"), QStringLiteral("Ada Investor")},
                                                {QStringLiteral("contact"), true},
                                                {QStringLiteral("archived"), false},
                                                {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + id}}});
        const auto inserted = runTask(executed(insertion));
        ASSERT_TRUE(inserted && inserted->ok());
    }

    static bool showsBoard(QWidget *board)
    {
        const QWidget *content = board->findChild<QStackedWidget *>()->currentWidget();
        return content && content->objectName() == QStringLiteral("outreachBoard");
    }

    automation_test::BridgeFixture bridge;
};

TEST_F(BoardOnAServerApartTest, ABoardWhoseServerOnThisComputerStoppedSaysHowToStartItAgainAndComesBackOnRetry)
{
    ASSERT_NO_FATAL_FAILURE(addApprovedInvestor());
    ServerApart::shared->stop();
    showShell({.bridge = &bridge.bridge()});
    open(QStringLiteral("My Investor CRM"));
    auto *board = shown<InvestorOutreachView>();
    ASSERT_NE(board, nullptr);
    auto *failed = board->findChild<LoadFailedView *>();
    ASSERT_TRUE(waitFor([&] { return failed->isVisible() && !failed->message().isEmpty(); })) << "the board says it could not load";
    EXPECT_EQ(failed->message().toStdString(),
              "Your board could not be loaded: Dorizozo could not reach its server on this computer. Start the server again with "
              "dorizozo-backend serve, then press Retry.");
    EXPECT_FALSE(visible(board, QStringLiteral("outreachEmptyGuide"))) << "a board that did not load is not an empty one";

    ASSERT_TRUE(ServerApart::shared->start());
    click(failed, QStringLiteral("retryButton"));
    EXPECT_TRUE(waitFor([&] { return showsBoard(board); })) << "Retry shows the stored investor once the server is back";
    EXPECT_FALSE(failed->isVisible());
}

} // namespace
