// Screens that load from the backend, opened in the shell while the embedded backend is stopped
// (the board, step three of the workflow, the inbox's conversations, Settings' profile page):
// each says why it could not load, with its Retry, and never shows itself empty; once the
// backend is back, Retry shows what is stored.
#include "SettingsTestSupport.h"

#include "features/dashboard/CRMOutreachView.h"
#include "features/dashboard/DashboardView.h"
#include "features/dashboard/DashboardViewModel.h"
#include "features/inbox/ConversationListColumn.h"
#include "features/inbox/ConversationListModel.h"
#include "features/inbox/LinkedInInboxView.h"
#include "features/outreach/InvestorOutreachView.h"
#include "features/settings/ProfileView.h"
#include "models/DateText.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "support/TestProfileTables.h"
#include "ui/StateMessageView.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Takes the query by value, so that the coroutine's frame keeps its own copy while the request is
// under way.
QCoro::Task<BackendResult<QueryResponse>> executed(BackendQuery query)
{
    co_return co_await query.execute();
}

// Needs a signed-in founder: value() has nothing to return without one.
QString founderId()
{
    return AuthService::shared().currentUser().value().id;
}

// Sends the rows as they are, so each must already carry its user_id. The ASSERT leaves just this
// function, which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void insert(const QString &table, const QJsonArray &rows)
{
    BackendQuery insertion = AuthService::shared().supabase()->from(table);
    insertion.insert(rows);
    const auto inserted = runTask(executed(insertion));
    ASSERT_TRUE(inserted && inserted->ok()) << table.toStdString();
}

// Two investors the founder approved for contact and has not contacted yet.
void addApprovedInvestors()
{
    QJsonArray rows;
    for (const char *name : {"Ada Investor", "Ben Backer"}) {
        // A new id on each call, as two of the screens below prepare themselves with this function
        // in the same test. The profile link is built from it and differs too.
        const QString id = UuidText::lower(UuidText::random());
        rows.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("user_id"), founderId()},
                                {QStringLiteral("name"), QString::fromUtf8(name)},
                                {QStringLiteral("contact"), true},
                                {QStringLiteral("contacted"), QStringLiteral("ToBeContacted")},
                                {QStringLiteral("archived"), false},
                                {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + id}});
    }
    ASSERT_NO_FATAL_FAILURE(insert(QStringLiteral("linkedin_profiles"), rows));
}

// The founder left the workflow on its third step, where it opens again.
void leaveWorkflowOnStepThree()
{
    // Steps are stored counting from 0, so 2 is the third. The key is made for this founder's id.
    Defaults::standard().setInteger(UuidText::userKey(DashboardViewModel::storedStepKey, *UuidText::parse(founderId())), 2);
}

// The inbox set up, with one conversation.
void addInboxConversation()
{
    // The founder's profile row exists already, so it is updated, not inserted.
    BackendQuery setUp = TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles"));
    setUp.update(QJsonObject{{QStringLiteral("linkedin_onboarding_completed"), true},
                             {QStringLiteral("linkedin_profile_url"), QStringLiteral("https://www.linkedin.com/in/ada-quill")}})
        .eq(QStringLiteral("user_id"), founderId().toLower());
    const auto updated = runTask(executed(setUp));
    ASSERT_TRUE(updated && updated->ok());
    const QString chat = QStringLiteral("chat-") + UuidText::lower(UuidText::random());
    const QString created = DateText::formatWholeSeconds(QDateTime::currentDateTimeUtc().addDays(-1));
    ASSERT_NO_FATAL_FAILURE(insert(QStringLiteral("chat_threads"),
                                   {QJsonObject{{QStringLiteral("id"), chat}, {QStringLiteral("user_id"), founderId().toLower()}, {QStringLiteral("created_at"), created}}}));
    QJsonArray people;
    // The first participant's link is the founder's own profile link without the www, so the
    // conversation is between the founder and one other person.
    for (const auto &[name, link] : {std::pair{"Ada Quill", "https://linkedin.com/in/ada-quill"}, std::pair{"Jane Doe", "https://www.linkedin.com/in/jane-doe"}})
        people.append(QJsonObject{{QStringLiteral("chat_id"), chat},
                                  {QStringLiteral("user_id"), founderId().toLower()},
                                  {QStringLiteral("profile_name"), QString::fromUtf8(name)},
                                  {QStringLiteral("profile_link"), QString::fromUtf8(link)}});
    ASSERT_NO_FATAL_FAILURE(insert(QStringLiteral("chat_participants"), people));
}

// Holds what the one test below needs to treat quite different screens alike: a description of
// each screen and a search for its failure message.
class FailedLoadTest : public SettingsShellFixture
{
protected:
    // A screen that loads from the backend, as the founder opens it and reads it.
    struct LoadingScreen
    {
        // Names the screen in the output when a check fails.
        const char *name;
        // The founder's stored rows the screen shows.
        std::function<void()> prepare;
        // Opens the screen; returns where it shows itself.
        std::function<QWidget *()> open;
        // Compared as a whole, so a change to the screen's wording has to be made here too.
        QString failure;
        // The screen's words for nothing stored (none for a page that always has fields).
        QString emptyState;
        // The screen shows what is stored.
        std::function<bool(QWidget *)> showsData;
    };

    // Searches the screen and everything nested in it. A failure view may exist while hidden, so
    // one that is not visible does not count; the result is null when none is showing.
    static LoadFailedView *shownFailure(QWidget *screen)
    {
        for (LoadFailedView *failed : screen->findChildren<LoadFailedView *>()) {
            if (failed->isVisible())
                return failed;
        }
        return nullptr;
    }
};

// Takes each screen through the same steps: store its rows while the backend runs, stop the
// backend, open the screen, read the failure, start the backend, press Retry. Each entry supplies
// what differs, and its showsData is asked twice: it must be false after the failure and become
// true after Retry.
TEST_F(FailedLoadTest, AScreenThatCannotLoadSaysWhyWithItsRetryAndShowsTheDataOnceTheBackendIsBack)
{
    const QList<LoadingScreen> screens = {
        {"My Investor CRM", addApprovedInvestors,
         [this]() -> QWidget * {
             open(QStringLiteral("My Investor CRM"));
             return shown<InvestorOutreachView>();
         },
         QStringLiteral("Your board could not be loaded: Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, "
                        "then press Retry."),
         QStringLiteral("outreachEmptyGuide"),
         [](QWidget *screen) {
             // The stack's current page tells the board apart from whatever else the screen can
             // show in its place.
             const QWidget *content = screen->findChild<QStackedWidget *>()->currentWidget();
             return content && content->objectName() == QStringLiteral("outreachBoard");
         }},
        {"step three of the workflow",
         [] {
             // Step three shows the same approved investors as the board, but the workflow must
             // also be left on that step for it to open there.
             addApprovedInvestors();
             leaveWorkflowOnStepThree();
         },
         [this]() -> QWidget * {
             open(QStringLiteral("Auto-Wizard"));
             auto *workflow = shown<DashboardView>();
             // A null from here is caught by the ASSERT_NE in the loop, which ends the test before
             // the pointer is used.
             return workflow ? workflow->findChild<CRMOutreachView *>() : nullptr;
         },
         QStringLiteral("The investors waiting for your review could not be loaded: Dorizozo's built-in server did not answer. Quit "
                        "Dorizozo and open it again, then press Retry."),
         QStringLiteral("crmNoInvestors"),
         [](QWidget *stepThree) {
             // The cast relies on open above having returned this very type.
             const auto *content = static_cast<CRMOutreachView *>(stepThree);
             return content->isVisible() && content->screen() == CRMOutreachView::Screen::review;
         }},
        {"LinkedIn Inbox", addInboxConversation,
         [this]() -> QWidget * {
             open(QStringLiteral("LinkedIn Inbox"));
             auto *inbox = shown<LinkedInInboxView>();
             // Just the list column is returned, so the failure is looked for there and not in the
             // rest of the inbox.
             return inbox ? inbox->listColumn() : nullptr;
         },
         QStringLiteral("Your conversations could not be loaded: Dorizozo's built-in server did not answer. Quit Dorizozo and open it "
                        "again, then press Retry."),
         QStringLiteral("noConversations"),
         [](QWidget *list) {
             const auto *column = static_cast<ConversationListColumn *>(list);
             // One row for the one stored conversation, although it has two participants.
             return column->model()->rowCount() == 1 && column->findChild<QWidget *>(QStringLiteral("conversationList"))->isVisible();
         }},
        {"Settings' profile page", [] {},
         [this]() -> QWidget * {
             // This page reports the failure twice: first in an alert over the shell, which has to
             // be closed, then on the page itself. Its prepare is empty, so the company name it
             // later shows must already be stored by the fixture.
             clickSidebarRow(QStringLiteral("Profile"));
             QMessageBox *alert = nullptr;
             // The alert is looked up again on each try, as it may not exist at first; once the
             // wait succeeds, the pointer is set for the lines below.
             if (!waitFor([&] { return (alert = shell->findChild<QMessageBox *>(QStringLiteral("settingsErrorAlert"))) && alert->isVisible(); }))
                 return nullptr;
             EXPECT_EQ(alert->windowTitle(), QStringLiteral("Settings Not Loaded"));
             alert->findChild<QAbstractButton *>(QStringLiteral("errorOkButton"))->click();
             auto *view = shell->findChild<ProfileView *>();
             return view ? openPage(view, QStringLiteral("Profile")) : nullptr;
         },
         QStringLiteral("Failed to load profile: Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then open the "
                        "screen again."),
         {},
         [](QWidget *page) {
             // The field can be there without data, so it is the text in it that shows the profile
             // was loaded.
             const QLineEdit *company = fieldNamed(page, QStringLiteral("Company Name"));
             return company && company->isVisible() && !company->text().isEmpty();
         }},
    };
    for (const LoadingScreen &screen : screens) {
        SCOPED_TRACE(screen.name);
        ASSERT_NO_FATAL_FAILURE(screen.prepare());
        // Stopped after the rows are stored, which needs the backend, and before the shell
        // appears, so that the screen's first load already fails.
        stopBackend();
        showShell();
        QWidget *where = screen.open();
        ASSERT_NE(where, nullptr);
        LoadFailedView *failed = nullptr;
        // Waits for the text as well as the view, since the comparison below needs the finished
        // message.
        ASSERT_TRUE(waitFor([&] { return (failed = shownFailure(where)) != nullptr && !failed->message().isEmpty(); }))
            << "the screen says it could not load";
        EXPECT_EQ(failed->message().toStdString(), screen.failure.toStdString());
        EXPECT_FALSE(screen.showsData(where));
        // The profile page gives no empty state, so this check is left out for it.
        if (!screen.emptyState.isEmpty()) {
            EXPECT_FALSE(visible(where, screen.emptyState)) << "a screen that did not load is not an empty one";
        }

        // The backend has to be running before the click, or Retry would only fail again.
        startBackend();
        auto *retry = failed->findChild<QAbstractButton *>(QStringLiteral("retryButton"));
        ASSERT_NE(retry, nullptr);
        // click() also works on a hidden button, so the founder's being able to see it is checked
        // separately.
        ASSERT_TRUE(retry->isVisible());
        retry->click();
        // Looks at the same widget as before: Retry has to fill the open screen, without it being
        // opened anew.
        EXPECT_TRUE(waitFor([&] { return screen.showsData(where); })) << "Retry shows what is stored once the backend is back";
        EXPECT_EQ(shownFailure(where), nullptr);
        // The next screen gets a new shell, and the backend is running again for its prepare.
        closeShell();
    }
}

} // namespace
