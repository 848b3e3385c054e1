// The Investor Database over the account service's own session: its loads, pages and research
// polls all ask for the signed-in user, and none of those questions may become a session check
// with its backend round trips while the founder is signed in.
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/ExploreInvestorsView.h"
#include "features/search/InvestorTableSection.h"
#include "features/search/SearchContext.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "support/SessionHelpers.h"

#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SessionCheckCountTest : public ::testing::Test
{
protected:
    void SetUp() override { DelayScale::setFactor(0.001); }
    void TearDown() override
    {
        SessionHelpers::signOut();
        DelayScale::setFactor(1.0);
    }
};

} // namespace

TEST_F(SessionCheckCountTest, OpeningAndScrollingTheInvestorDatabaseChecksTheSessionAtMostOnce)
{
    ASSERT_TRUE(SessionHelpers::signUpFresh());
    QCoreApplication::sendPostedEvents();
    auto sessionChecks = std::make_shared<int>(0);
    QObject counter;
    QObject::connect(&AuthService::shared(), &AuthService::sessionChecked, &counter, [sessionChecks] { ++*sessionChecks; });
    auto userQuestions = std::make_shared<int>(0);
    SearchContext context = SearchContext::fromAuthService();
    const auto askService = context.session.signedInUser;
    context.session.signedInUser = [askService, userQuestions] {
        ++*userQuestions;
        return askService();
    };

    {
        ExploreInvestorsView view(new ExploreInvestorsScreenViewModel(context));
        view.resize(1300, 860);
        view.show();
        QTableView *table = view.tableSection()->table();
        ASSERT_TRUE(QTest::qWaitFor([table] { return table->model()->rowCount() > 0; }, 20000));
        for (int scroll = 0; scroll < 3; ++scroll) {
            table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        // The shortened research poll asks again every few milliseconds.
        ASSERT_TRUE(QTest::qWaitFor([userQuestions] { return *userQuestions >= 40; }, 20000));
    }
    EXPECT_LE(*sessionChecks, 1);
}
