// The password sheet: the form check on a table of entries, the failures it shows, and the
// close after a success.
#include "SettingsTestSupport.h"

#include "features/settings/PasswordChangeView.h"
#include "features/settings/PasswordChangeViewModel.h"
#include "services/auth/AuthService.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class PasswordChangeTest : public SettingsWindowFixture
{
protected:
    static void type(PasswordChangeView &sheet, const QString &current, const QString &fresh, const QString &confirm)
    {
        const QList<std::pair<const char *, QString>> entries = {
            {"currentPasswordField", current}, {"newPasswordField", fresh}, {"confirmPasswordField", confirm}};
        for (const auto &[name, text] : entries) {
            auto *field = sheet.findChild<QLineEdit *>(QString::fromLatin1(name));
            field->selectAll();
            field->del();
            field->insert(text);
        }
    }

    static QPushButton *submit(PasswordChangeView &sheet) { return sheet.findChild<QPushButton *>(QStringLiteral("changePasswordSubmit")); }
};

TEST_F(PasswordChangeTest, TheButtonWorksOnlyForACompleteMatchingPasswordOfSixCharacters)
{
    struct Case
    {
        const char *name;
        QString current, fresh, confirm;
        bool valid;
    };
    const QString combiningE = QStringLiteral("e\u0301");
    const QList<Case> cases = {
        {"all filled", QStringLiteral("old"), QStringLiteral("secret"), QStringLiteral("secret"), true},
        {"five characters", QStringLiteral("old"), QStringLiteral("short"), QStringLiteral("short"), false},
        {"no current password", QString(), QStringLiteral("secret1"), QStringLiteral("secret1"), false},
        {"letter case differs", QStringLiteral("old"), QStringLiteral("Secret1"), QStringLiteral("secret1"), false},
        {"trailing space differs", QStringLiteral("old"), QStringLiteral("secret1"), QStringLiteral("secret1 "), false},
        {"spaces count", QStringLiteral("old"), QStringLiteral(" abcd "), QStringLiteral(" abcd "), true},
        {"same as current", QStringLiteral("secret1"), QStringLiteral("secret1"), QStringLiteral("secret1"), true},
        {"five perceived characters", QStringLiteral("old"), combiningE.repeated(5), combiningE.repeated(5), false},
        {"composed and decomposed alike", QStringLiteral("old"), combiningE.repeated(6), QStringLiteral("\u00e9").repeated(6), true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        PasswordChangeView sheet;
        sheet.show();
        type(sheet, test.current, test.fresh, test.confirm);
        EXPECT_EQ(sheet.viewModel()->isFormValid(), test.valid);
        EXPECT_EQ(submit(sheet)->isEnabled(), test.valid);
    }
}

// Each failure says what happened and what to press, in the app's words; the account service's
// and the client's own words go to the log.
TEST_F(PasswordChangeTest, AWrongPasswordAndAStoppedBackendSayDifferentThings)
{
    PasswordChangeView sheet;
    sheet.show();
    const auto change = [&] {
        QTest::mouseClick(submit(sheet), Qt::LeftButton);
        return waitFor([&] { return !sheet.viewModel()->isLoading(); });
    };
    type(sheet, QStringLiteral("not the password"), QStringLiteral("new-secret"), QStringLiteral("new-secret"));
    ASSERT_TRUE(change());
    auto *error = sheet.findChild<QLabel *>(QStringLiteral("passwordError"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text().toStdString(), "Current password is incorrect. Type your current password again, then press Change Password.");

    stopBackend();
    type(sheet, QString::fromLatin1(SessionHelpers::password), QStringLiteral("new-secret"), QStringLiteral("new-secret"));
    ASSERT_TRUE(change());
    EXPECT_EQ(error->text().toStdString(), "Your password was not changed: Dorizozo\'s built-in server did not answer. Quit Dorizozo and "
                                           "open it again, then press Change Password.");
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Your password was not changed: network: ")));
    EXPECT_FALSE(error->text().contains(QString::fromLatin1(SessionHelpers::password)));
    EXPECT_TRUE(submit(sheet)->isEnabled());
    EXPECT_EQ(sheet.findChild<QLineEdit *>(QStringLiteral("newPasswordField"))->text(), QStringLiteral("new-secret"));
}

TEST_F(PasswordChangeTest, ASuccessDisablesTheButtonAndClosesTheSheetAfterItsDelay)
{
    const QString email = AuthService::shared().currentUser()->email;
    PasswordChangeView sheet;
    sheet.show();
    QSignalSpy dismissed(sheet.viewModel(), &PasswordChangeViewModel::dismissRequested);
    // The close delay is scaled down, so it may pass while the change is still being awaited:
    // what the sheet showed is taken when it is told to close.
    bool successShownWhenDismissed = false;
    QObject::connect(sheet.viewModel(), &PasswordChangeViewModel::dismissRequested, &sheet, [&] {
        successShownWhenDismissed = sheet.findChild<QWidget *>(QStringLiteral("passwordSuccess"))->isVisibleTo(&sheet)
            && !submit(sheet)->isEnabled();
    });
    type(sheet, QString::fromLatin1(SessionHelpers::password), QStringLiteral("brand-new-secret"), QStringLiteral("brand-new-secret"));
    ASSERT_TRUE(runVoidTask(sheet.viewModel()->changePassword()));
    EXPECT_TRUE(!dismissed.isEmpty() || dismissed.wait(2000));
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(successShownWhenDismissed);
    EXPECT_TRUE(SessionHelpers::signIn(email, QStringLiteral("brand-new-secret")));
}

} // namespace
