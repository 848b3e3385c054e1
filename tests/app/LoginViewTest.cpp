/*
 * Drives the sign-in screen with simulated keys and clicks and checks what the founder would then
 * see. One group of tests works on a bare LoginView; the other starts the whole application and
 * reaches the same screen through its main window, for the password recovery. In both, widgets are
 * looked up by object name, input goes to the widgets, and results are read from them, from the
 * view model, from the shared AuthService or from the backend's outbox folder. The session in
 * AuthService outlives each view, so both groups sign out after every test. Answers from the
 * backend arrive through the event loop, so checks that depend on them sit behind waitFor.
 */
#include "app/LoginTextField.h"
#include "app/LoginView.h"
#include "app/LoginViewModel.h"
#include "app/MainWindow.h"
#include "app/PasswordRecoveryViewModel.h"
#include "app/lumenvale_DorizozoApp.h"

#include "EmbeddedBackend.h"
#include "platform/AppSettings.h"
#include "support/StoppedBackend.h"
#include "ui/NoticeStrip.h"

#include "support/SessionHelpers.h"
#include "services/auth/AuthService.h"
#include "services/auth/EmbeddedBackendProblem.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with its own view and
// empty fields. What is shared between tests is the AuthService session and the accounts already
// made in the backend.
class LoginViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The view has to be shown: isVisible(), which many checks use, is false for any widget
        // whose window is hidden.
        m_view.resize(1280, 800);
        m_view.show();
        // Fixes the starting mode. Tests that register press the mode switch, which toggles, so
        // from the other mode that press would lead to signing in.
        m_view.viewModel()->setIsRegistering(false);
    }
    // A session left open would make the next test's checks that nobody is authenticated fail.
    void TearDown() override { SessionHelpers::signOut(); }

    // Searches the whole widget tree below the view and gives nullptr when no widget has both this
    // name and this type. A renamed or retyped widget therefore shows up here first.
    template<typename T>
    T *child(const char *name) const
    {
        return m_view.findChild<T *>(QString::fromLatin1(name));
    }

    // The keys go straight to the named field, whether or not it has the focus, and are inserted
    // at its cursor. Text already there stays: typing "x" after "first-Sec" gives "first-Secx".
    void type(const char *field, const QString &text) { QTest::keyClicks(child<QLineEdit>(field), text); }

    LoginView m_view;
};

// The two ways of submitting are checked against the same half-filled form: the button stays
// disabled, and Return in the e-mail field must not start a request. The two-character password
// then shows that signing in asks only for some password; its length is not judged in this mode.
TEST_F(LoginViewTest, TheButtonIsOnlyAvailableForAValidFormAndReturnDoesNothingOtherwise)
{
    auto *submit = child<QAbstractButton>("submitButton");
    ASSERT_NE(submit, nullptr);
    EXPECT_FALSE(submit->isEnabled());

    type("emailField", QStringLiteral("someone@example.com"));
    QTest::keyClick(child<QLineEdit>("emailField"), Qt::Key_Return);
    EXPECT_FALSE(m_view.viewModel()->isLoading());
    EXPECT_FALSE(submit->isEnabled());

    type("passwordField", QStringLiteral("pw"));
    EXPECT_TRUE(submit->isEnabled());
}

TEST_F(LoginViewTest, TheModeSwitchChangesTextsAndTheConfirmationField)
{
    auto *title = child<QLabel>("loginTitle");
    auto *modeSwitch = child<QPushButton>("modeSwitchButton");
    auto *confirm = child<QLineEdit>("confirmPasswordField");
    EXPECT_EQ(title->text(), QStringLiteral("Welcome back"));
    EXPECT_EQ(child<QLabel>("loginSubtitle")->text(), QStringLiteral("Sign in to your account"));
    EXPECT_EQ(modeSwitch->text(), QStringLiteral("Don't have an account? Sign up"));
    EXPECT_EQ(child<QAbstractButton>("submitButton")->text(), QStringLiteral("Sign In"));
    // isVisibleTo asks whether the field would show if the view did, so this tells the field's own
    // hidden state apart from that of the window.
    EXPECT_FALSE(confirm->isVisibleTo(&m_view));

    // The switch takes effect within the click itself, so the new texts are read at once, without
    // waitFor.
    QTest::mouseClick(modeSwitch, Qt::LeftButton);
    EXPECT_EQ(title->text(), QStringLiteral("Create your account"));
    EXPECT_EQ(child<QLabel>("loginSubtitle")->text(), QStringLiteral("Start your fundraising journey"));
    EXPECT_EQ(modeSwitch->text(), QStringLiteral("Already have an account? Sign in"));
    EXPECT_EQ(child<QAbstractButton>("submitButton")->text(), QStringLiteral("Sign Up"));
    EXPECT_TRUE(confirm->isVisibleTo(&m_view));
}

TEST_F(LoginViewTest, TheOutlineFollowsThePointerNotTheKeyboardFocus)
{
    // The outline belongs to the LoginTextField around the line edit, so the test takes the line
    // edit's parent. The cast gives nullptr if the parent is of another type.
    auto *field = qobject_cast<LoginTextField *>(child<QLineEdit>("passwordField")->parentWidget());
    ASSERT_NE(field, nullptr);
    // The focus is set before the first check, so a field that drew its outline for the keyboard
    // would already fail there.
    child<QLineEdit>("passwordField")->setFocus();
    EXPECT_FALSE(field->isHovered());
    // The events are made by hand and sent to the field directly, so the result does not hang on
    // where the real pointer is. The three points are the local, scene and global positions.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(field, &enter);
    EXPECT_TRUE(field->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(field, &leave);
    EXPECT_FALSE(field->isHovered());
}

// The alert says what went wrong and what to press, in the app's words; the server's own refusal
// is in the log.
TEST_F(LoginViewTest, AFailedSignInShowsTheErrorAlertAndGivesTheFormBack)
{
    type("emailField", SessionHelpers::uniqueEmail());
    type("passwordField", QStringLiteral("wrong password"));
    QTest::mouseClick(child<QAbstractButton>("submitButton"), Qt::LeftButton);
    // The answer can be handled only once the event loop runs, in the waitFor below, so the state
    // in between can still be seen here: the progress has taken the button's place.
    EXPECT_TRUE(child<QWidget>("loginProgress")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>("submitButton")->isVisible());

    auto *alert = child<QMessageBox>("loginErrorAlert");
    ASSERT_TRUE(waitFor([alert] { return alert->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Sign-In Failed"));
    EXPECT_EQ(alert->text().toStdString(), "Could not sign in: the e-mail address or the password is not right. Check both, then press Sign In again.");
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Could not sign in: bad request (HTTP 400): Invalid login credentials")));
    EXPECT_TRUE(child<QAbstractButton>("submitButton")->isVisible());

    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("loginErrorOkButton")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([alert] { return !alert->isVisible(); }));
    // The OK has to lower the view model's flag as well as close the window, or the two would
    // disagree about whether an error is showing.
    EXPECT_FALSE(m_view.viewModel()->showError());
    EXPECT_EQ(child<QLineEdit>("passwordField")->text(), QStringLiteral("wrong password"));
}

// Each refused sign-in's alert stands in the middle of the window, where the app's sheets stand;
// its OK gives the typing back to the password, so the founder types it again and presses Return.
TEST_F(LoginViewTest, TheErrorAlertStandsOverTheWindowsMiddleAndOkGivesThePasswordBack)
{
    // QApplication::focusWidget() reports a widget only while its window is active; without this
    // wait the focus checks below could fail on a window still being activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_view));
    const QString email = SessionHelpers::uniqueEmail();
    type("emailField", email);
    auto *password = child<QLineEdit>("passwordField");
    // Keys sent by QTest do not move the focus, so it is put into the password field by a click,
    // as a founder would, and checked on its own.
    QTest::mouseClick(password, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), password);
    QTest::keyClicks(password, QStringLiteral("wrong password 0"));
    auto *alert = child<QMessageBox>("loginErrorAlert");
    // Three rounds show that place and focus hold for a repeated alert too. Round 1 submits "wrong
    // password 0" and types "wrong password 1" over it, which round 2 submits.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(QApplication::focusWidget(), password);
        QTest::keyClick(password, Qt::Key_Return);
        ASSERT_TRUE(waitFor([alert] { return alert->isVisible(); }, std::chrono::seconds(20)));
        // QRectF keeps the half pixel that QRect::center() would round off: a window 801 wide at x
        // = 0 has its middle at 400.5, not 400.
        const QPointF middle = QRectF(m_view.window()->geometry()).center();
        // Measured again at every call, because the alert may still be moved after it has become
        // visible.
        const auto offMiddle = [&] { return QRectF(alert->geometry()).center() - middle; };
        // Within the pixel that halving an odd size leaves.
        EXPECT_TRUE(waitFor([&] { return std::abs(offMiddle().x()) <= 1 && std::abs(offMiddle().y()) <= 1; }))
            << "alert off the window's middle by " << offMiddle().x() << "," << offMiddle().y();

        QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("loginErrorOkButton")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([alert] { return !alert->isVisible(); }));
        ASSERT_TRUE(waitFor([password] { return QApplication::focusWidget() == password; }));
        EXPECT_EQ(child<QLineEdit>("emailField")->text(), email);
        // The refused password is selected: what is typed now replaces it.
        QTest::keyClicks(password, QStringLiteral("wrong password %1").arg(attempt));
        // Had the old text not been selected, round 1 would leave both passwords in the field, one
        // joined to the other.
        EXPECT_EQ(password->text(), QStringLiteral("wrong password %1").arg(attempt));
    }
    EXPECT_FALSE(AuthService::shared().isAuthenticated());
}

TEST_F(LoginViewTest, ABuiltInBackendThatDidNotStartIsNamedOnTheCardAndAtEverySignIn)
{
    auto *notice = child<QWidget>("backendProblemNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible()); // the test's backend runs

    // Only the view model is told of the problem; the backend itself keeps running. The test so
    // covers how the screen passes the text on, not how a failed start is noticed.
    const QString problem = EmbeddedBackendProblem::textFor(EmbeddedBackendProblem::Cause::DiskFull, QDir::tempPath());
    m_view.viewModel()->setBackendProblem(problem);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->findChild<QLabel *>(QStringLiteral("noticeMessage"))->text(), problem);

    type("emailField", SessionHelpers::uniqueEmail());
    type("passwordField", QString::fromLatin1(SessionHelpers::password));
    QTest::mouseClick(child<QAbstractButton>("submitButton"), Qt::LeftButton);
    auto *alert = child<QMessageBox>("loginErrorAlert");
    ASSERT_TRUE(waitFor([alert] { return alert->isVisible(); }));
    // The alert must carry the very words of the notice, not the refusal a wrong e-mail address or
    // password gets.
    EXPECT_EQ(alert->text(), problem);
    EXPECT_FALSE(m_view.viewModel()->isLoading());
    EXPECT_FALSE(AuthService::shared().isAuthenticated());
    alert->close();
}

// Submits with Return from the last field instead of the button, so the keyboard's way through the
// sign-up form is covered too. A new account must also come with the onboarding turned on.
TEST_F(LoginViewTest, RegisteringThroughTheFormSignsTheFounderIn)
{
    QTest::mouseClick(child<QPushButton>("modeSwitchButton"), Qt::LeftButton);
    type("emailField", SessionHelpers::uniqueEmail());
    type("passwordField", QString::fromLatin1(SessionHelpers::password));
    type("confirmPasswordField", QString::fromLatin1(SessionHelpers::password));
    QTest::keyClick(child<QLineEdit>("confirmPasswordField"), Qt::Key_Return);
    EXPECT_TRUE(waitFor([] { return AuthService::shared().isAuthenticated(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(AuthService::shared().showOnboarding());
}

// A registration the backend refuses says why at the field it refuses, not in a window; the
// words go when the founder changes that field, and the fields never move for them.
TEST_F(LoginViewTest, ASignUpRefusalIsSaidAtItsFieldUntilTheFieldChanges)
{
    const QString taken = SessionHelpers::uniqueEmail();
    // The account has to exist before the second case asks for the same address. It is signed out
    // of again because each case checks that nobody is authenticated.
    ASSERT_TRUE(SessionHelpers::signUpFresh(taken));
    SessionHelpers::signOut();
    QTest::mouseClick(child<QPushButton>("modeSwitchButton"), Qt::LeftButton);
    // `field` is the input the refusal belongs to and gets the later keystroke; `errorLine` is the
    // label that must show `words`.
    struct Case
    {
        const char *what;
        QString email;
        QString password;
        const char *field;
        const char *errorLine;
        QString words;
    };
    // Each case has a single fault, so the refusal can have one cause only: the short password,
    // for example, comes with an unused address.
    const Case cases[] = {
        {"not an address", QStringLiteral("ada-at-example"), QString::fromLatin1(SessionHelpers::password), "emailField", "emailError",
         QStringLiteral("Enter a whole e-mail address, such as name@example.com.")},
        {"an address with an account", taken, QString::fromLatin1(SessionHelpers::password), "emailField", "emailError",
         QStringLiteral("This e-mail address has an account already: sign in instead.")},
        {"a short password", SessionHelpers::uniqueEmail(), QStringLiteral("abc"), "passwordField", "passwordError",
         QStringLiteral("This password is too short: choose one of at least 6 characters, then press Sign Up again.")},
    };
    // Looked up before any request is made, so the alert has to exist, hidden, from the start.
    auto *alert = child<QMessageBox>("loginErrorAlert");
    auto *confirmField = child<QLineEdit>("confirmPasswordField");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *field : {"emailField", "passwordField", "confirmPasswordField"})
            child<QLineEdit>(field)->clear();
        // QLineEdit::clear() emits textChanged but not textEdited. Emptying the view model as well
        // keeps the previous case's values out of it, whichever signal the fields pass on.
        m_view.viewModel()->setEmail(QString());
        m_view.viewModel()->setPassword(QString());
        m_view.viewModel()->setConfirmPassword(QString());
        type("emailField", c.email);
        type("passwordField", c.password);
        type("confirmPasswordField", c.password);
        // Taken before the submit, so an error line that claimed new space above this field would
        // show up as a changed position.
        const int confirmTop = confirmField->mapTo(&m_view, QPoint(0, 0)).y();
        QTest::mouseClick(child<QAbstractButton>("submitButton"), Qt::LeftButton);
        auto *line = child<QLabel>(c.errorLine);
        // The request must be over before the checks below: that no alert is shown proves nothing
        // while the answer is still on its way.
        ASSERT_TRUE(waitFor([&] { return !m_view.viewModel()->isLoading(); }));
        EXPECT_TRUE(waitFor([&] { return line->text() == c.words; })) << line->text().toStdString();
        EXPECT_TRUE(line->isVisible());
        EXPECT_FALSE(alert->isVisible()) << "no window to dismiss";
        EXPECT_EQ(confirmField->mapTo(&m_view, QPoint(0, 0)).y(), confirmTop) << "nothing moved";
        EXPECT_FALSE(AuthService::shared().isAuthenticated());
        // The added letter does not repair the input: "ada-at-examplex" is still no address and
        // "abcx" is still too short. The words must go because the field changed, not because it
        // became valid.
        type(c.field, QStringLiteral("x"));
        EXPECT_TRUE(line->text().isEmpty()) << "the words go with the next change of the field";
    }
}

// Sign Up waits for a confirmation that matches, and says so once typing on cannot make it match.
TEST_F(LoginViewTest, AConfirmationThatCannotMatchSaysWhySignUpWaits)
{
    QTest::mouseClick(child<QPushButton>("modeSwitchButton"), Qt::LeftButton);
    type("emailField", SessionHelpers::uniqueEmail());
    type("passwordField", QStringLiteral("first-Secret-42"));
    auto *submit = child<QAbstractButton>("submitButton");
    auto *why = child<QLabel>("confirmPasswordError");
    // "first-Sec" is the beginning of "first-Secret-42", so typing on can still make it match: the
    // button waits, but nothing is said yet.
    type("confirmPasswordField", QStringLiteral("first-Sec"));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_TRUE(why->text().isEmpty()) << "still typing the password again";
    // "first-Secx" is no longer a beginning of the password, and from here on the reason is shown.
    type("confirmPasswordField", QStringLiteral("x"));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(why->text(), QStringLiteral("The passwords do not match."));
    QLineEdit *confirm = child<QLineEdit>("confirmPasswordField");
    // Takes the "x" away again; "ret-42" then completes "first-Secret-42".
    QTest::keyClick(confirm, Qt::Key_Backspace);
    type("confirmPasswordField", QStringLiteral("ret-42"));
    EXPECT_TRUE(submit->isEnabled());
    EXPECT_TRUE(why->text().isEmpty());
}

// The sign-in screen as the application shows it to a signed-out founder, with its "Forgot
// password?" under the password field.
class PasswordRecoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen may appear only after start() has returned, hence the wait. If it fails,
        // GoogleTest skips the test's body, so the body can rely on login() being there.
        m_app.start();
        ASSERT_TRUE(waitFor([this] { return login() != nullptr; })) << "the sign-in screen shows";
    }
    void TearDown() override { SessionHelpers::signOut(); }

    // Casts the window's current root anew at each call and gives nullptr while another screen is
    // shown. child() uses the result directly, so wait for login() after anything that changes the
    // screen, such as signing out.
    LoginView *login() const { return qobject_cast<LoginView *>(m_app.window()->root()); }
    template<typename T>
    T *child(const char *name) const
    {
        return login()->findChild<T *>(QString::fromLatin1(name));
    }
    NoticeStrip *notice() const { return child<NoticeStrip>("passwordRecoveryNotice"); }

    // The founder's sign-in mode, switched to as the founder switches.
    void signInMode()
    {
        // The button toggles, so it is pressed only when the screen is in the sign-up mode.
        if (login()->viewModel()->isRegistering())
            QTest::mouseClick(child<QPushButton>("modeSwitchButton"), Qt::LeftButton);
        // A failed ASSERT leaves only this helper, not the test that called it; callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_FALSE(login()->viewModel()->isRegistering());
    }

    // Types the address over the e-mail field's text, presses "Forgot password?" and waits for
    // what the screen says.
    void askForLink(const QString &email)
    {
        QLineEdit *field = child<QLineEdit>("emailField");
        // The Backspace is needed for an empty address: typing nothing would not replace the
        // selection, and the old text would be sent.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, email);
        auto *forgot = child<QPushButton>("forgotPasswordButton");
        ASSERT_NE(forgot, nullptr) << "the card offers Forgot password?";
        ASSERT_NE(notice(), nullptr);
        ASSERT_TRUE(forgot->isVisible() && forgot->isEnabled());
        QTest::mouseClick(forgot, Qt::LeftButton);
        // Waits for the notice and for the button to be enabled again, so the request is over when
        // the caller goes on to count the outbox files.
        ASSERT_TRUE(waitFor([&] { return notice()->isVisible() && forgot->isEnabled(); }, std::chrono::seconds(20)))
            << "the screen says what came of the request";
    }

    static QString outbox() { return EmbeddedBackend::outboxFolder(AppSettings::shared().dataDirectory()); }
    // QDir::Time sorts the newest first, which newestOutboxMessage() relies on when it takes the
    // first entry.
    static QStringList outboxFiles() { return QDir(outbox()).entryList({QStringLiteral("recovery-*.txt")}, QDir::Files, QDir::Time); }
    static QString newestOutboxMessage()
    {
        // With no message in the folder, value(0) is an empty name and the path is the folder
        // itself, which cannot be opened as a file; the result is then an empty string.
        QFile message(QDir(outbox()).filePath(outboxFiles().value(0)));
        return message.open(QIODevice::ReadOnly) ? QString::fromUtf8(message.readAll()) : QString();
    }

    lumenvale_DorizozoApp m_app;
};

// The built-in backend writes the recovery e-mail to its outbox folder, and the screen names that
// folder; an address without an account reads the same words and gets no e-mail.
TEST_F(PasswordRecoveryTest, TheLinkIsWrittenToTheOutboxAndTheScreenNamesTheFolderInTheSameWordsForAnyAddress)
{
    const QString account = SessionHelpers::uniqueEmail();
    ASSERT_TRUE(SessionHelpers::signUpFresh(account));
    // A new account turns the onboarding on, and the flag sits in the shared AuthService, so it is
    // turned off before the sign-out.
    AuthService::shared().setShowOnboarding(false);
    SessionHelpers::signOut();
    // Signing out replaces the screen, so widgets have to be looked up again after this wait.
    ASSERT_TRUE(waitFor([this] { return login() != nullptr; }));
    if (!login()->viewModel()->isRegistering())
        QTest::mouseClick(child<QPushButton>("modeSwitchButton"), Qt::LeftButton);
    ASSERT_NE(child<QPushButton>("forgotPasswordButton"), nullptr) << "the card offers Forgot password?";
    EXPECT_FALSE(child<QPushButton>("forgotPasswordButton")->isVisible()) << "no recovery while signing up";
    ASSERT_NO_FATAL_FAILURE(signInMode());
    EXPECT_FALSE(notice()->isVisible());

    // The folder may already hold messages from earlier tests, so the test compares with this
    // count instead of expecting a fixed number.
    const qsizetype before = outboxFiles().size();
    ASSERT_NO_FATAL_FAILURE(askForLink(account));
    ASSERT_EQ(outboxFiles().size(), before + 1) << "one e-mail written";
    const QString message = newestOutboxMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("To: ") + account)) << message.toStdString();
    EXPECT_TRUE(message.contains(AuthService::recoveryRedirect + QLatin1Char('#'))) << "its link opens in the app";
    const QString said = notice()->message();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(outbox()))) << said.toStdString();
    // The expected words come from the app's own function, so a folder missing there would go
    // unnoticed here; the check just above looks for it separately.
    EXPECT_EQ(said, PasswordRecoveryViewModel::arrivalWords(account, outbox()));
    EXPECT_EQ(notice()->tone(), NoticeStrip::Tone::Information);

    const QString stranger = SessionHelpers::uniqueEmail();
    ASSERT_NO_FATAL_FAILURE(askForLink(stranger));
    EXPECT_EQ(outboxFiles().size(), before + 1) << "no e-mail for an address without an account";
    // The address is the one difference allowed between the two notices, so it is exchanged before
    // comparing. replace() changes the string in place, hence the copy.
    EXPECT_EQ(QString(notice()->message()).replace(stranger, account), said) << "nothing tells the two apart";
    EXPECT_EQ(notice()->tone(), NoticeStrip::Tone::Information);

    // The second request for this address within the same test, so it falls inside the minute. The
    // stranger's request in between does not matter: the wait counts for each address.
    ASSERT_NO_FATAL_FAILURE(askForLink(account));
    EXPECT_EQ(notice()->message(), QStringLiteral("Could not ask for a password reset link: a link for this address was asked for less than a "
                                                  "minute ago. Wait a minute, then press Forgot password? again."));
    EXPECT_EQ(outboxFiles().size(), before + 1);
}

// A request that cannot be sent, or that the server does not take, says why and what to do, and
// writes no e-mail; the words go when the founder types in the e-mail field.
TEST_F(PasswordRecoveryTest, ARequestThatCannotBeMadeSaysWhyAndWhatToDo)
{
    ASSERT_NO_FATAL_FAILURE(signInMode());
    const QString opening = QStringLiteral("Could not ask for a password reset link: ");
    // Shared by the first two cases: an address of nothing but spaces counts as none typed.
    const QString noAddress = opening + QStringLiteral("no e-mail address is typed. Type the e-mail address of your account in the Email field, "
                                                       "then press Forgot password? again.");
    struct Case
    {
        const char *what;
        QString email;
        bool backendStopped;
        QString words;
    };
    const QList<Case> cases = {
        {"no e-mail typed", QString(), false, noAddress},
        {"only spaces typed", QStringLiteral("   "), false, noAddress},
        {"an address not whole", QStringLiteral("someone@example"), false,
         opening + QStringLiteral("the e-mail address is not whole. Type it whole, such as name@example.com, then press Forgot password? again.")},
        {"the server unreachable", SessionHelpers::uniqueEmail(), true,
         opening + QStringLiteral("Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then press Forgot password? again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = outboxFiles().size();
        // Made only for the case that needs it. Being a local of the loop, it is also destroyed
        // when an ASSERT leaves the test early, so the stop does not reach into later tests.
        std::optional<StoppedBackend> stopped;
        if (c.backendStopped)
            stopped.emplace();
        ASSERT_NO_FATAL_FAILURE(askForLink(c.email));
        EXPECT_EQ(notice()->message(), c.words);
        EXPECT_EQ(notice()->tone(), NoticeStrip::Tone::Warning);
        // Ends the stop before the next case; for the cases that never filled it, reset() does
        // nothing.
        stopped.reset();
        EXPECT_EQ(outboxFiles().size(), before);
        // This "x" stays in the field until the next askForLink() empties it, so it does not get
        // into the next case's address.
        QTest::keyClicks(child<QLineEdit>("emailField"), QStringLiteral("x"));
        EXPECT_FALSE(notice()->isVisible()) << "the words go with the next change of the address";
    }
}

} // namespace
