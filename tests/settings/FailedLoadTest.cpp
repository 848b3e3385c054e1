// Screens that load from the backend, opened in the shell while the embedded backend is stopped:
// each says why it could not load, with its Retry, and never shows itself empty; once the
// backend is back, Retry shows what is stored.
#include "SettingsTestSupport.h"

#include "features/outreach/InvestorOutreachView.h"
#include "features/settings/ProfileView.h"
#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "support/RunTask.h"
#include "ui/StateMessageView.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

QCoro::Task<BackendResult<QueryResponse>> executed(BackendQuery query)
{
    co_return co_await query.execute();
}

// Two investors the founder approved for contact.
void addApprovedInvestors()
{
    const QString userId = AuthService::shared().currentUser().value().id;
    QJsonArray rows;
    for (const char *name : {"Ada Investor", "Ben Backer"}) {
        const QString id = UuidText::lower(UuidText::random());
        rows.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("user_id"), userId},
                                {QStringLiteral("name"), QString::fromUtf8(name)},
                                {QStringLiteral("contact"), true},
                                {QStringLiteral("archived"), false},
                                {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + id}});
    }
    BackendQuery insertion = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    insertion.insert(rows);
    const auto inserted = runTask(executed(insertion));
    ASSERT_TRUE(inserted && inserted->ok());
}

class FailedLoadTest : public SettingsShellFixture
{
protected:
    // A screen that loads from the backend, as the founder opens it and reads it.
    struct LoadingScreen
    {
        const char *name;
        // Opens the screen; returns where it shows itself.
        std::function<QWidget *()> open;
        QString failure;
        // The screen shows what is stored.
        std::function<bool(QWidget *)> showsData;
    };

    static LoadFailedView *shownFailure(QWidget *screen)
    {
        for (LoadFailedView *failed : screen->findChildren<LoadFailedView *>()) {
            if (failed->isVisible())
                return failed;
        }
        return nullptr;
    }
};

TEST_F(FailedLoadTest, AScreenThatCannotLoadSaysWhyWithItsRetryAndShowsTheDataOnceTheBackendIsBack)
{
    const QList<LoadingScreen> screens = {
        {"My Investor CRM",
         [this]() -> QWidget * {
             open(QStringLiteral("My Investor CRM"));
             return shown<InvestorOutreachView>();
         },
         QStringLiteral("Your board could not be loaded: Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, "
                        "then press Retry."),
         [](QWidget *screen) {
             const QWidget *content = screen->findChild<QStackedWidget *>()->currentWidget();
             return content && content->objectName() == QStringLiteral("outreachBoard");
         }},
        {"Settings' profile page",
         [this]() -> QWidget * {
             clickSidebarRow(QStringLiteral("Profile"));
             QMessageBox *alert = nullptr;
             if (!waitFor([&] { return (alert = shell->findChild<QMessageBox *>(QStringLiteral("settingsErrorAlert"))) && alert->isVisible(); }))
                 return nullptr;
             EXPECT_EQ(alert->windowTitle(), QStringLiteral("Settings Not Loaded"));
             alert->findChild<QAbstractButton *>(QStringLiteral("errorOkButton"))->click();
             auto *view = shell->findChild<ProfileView *>();
             return view ? openPage(view, QStringLiteral("Profile")) : nullptr;
         },
         QStringLiteral("Failed to load profile: Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then open the "
                        "screen again."),
         [](QWidget *page) {
             const QLineEdit *company = fieldNamed(page, QStringLiteral("Company Name"));
             return company && company->isVisible() && !company->text().isEmpty();
         }},
    };
    for (const LoadingScreen &screen : screens) {
        SCOPED_TRACE(screen.name);
        ASSERT_NO_FATAL_FAILURE(addApprovedInvestors());
        stopBackend();
        showShell();
        QWidget *where = screen.open();
        ASSERT_NE(where, nullptr);
        LoadFailedView *failed = nullptr;
        ASSERT_TRUE(waitFor([&] { return (failed = shownFailure(where)) != nullptr && !failed->message().isEmpty(); }))
            << "the screen says it could not load";
        EXPECT_EQ(failed->message().toStdString(), screen.failure.toStdString());
        EXPECT_FALSE(screen.showsData(where));

        startBackend();
        auto *retry = failed->findChild<QAbstractButton *>(QStringLiteral("retryButton"));
        ASSERT_NE(retry, nullptr);
        ASSERT_TRUE(retry->isVisible());
        retry->click();
        EXPECT_TRUE(waitFor([&] { return screen.showsData(where); })) << "Retry shows what is stored once the backend is back";
        EXPECT_EQ(shownFailure(where), nullptr);
        closeShell();
    }
}

} // namespace
