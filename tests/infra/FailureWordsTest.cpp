/*
 * Pins down how a failure travels from its source to the founder. An HTTP answer, a network or
 * decoding error, an automation error or a file that will not open is first turned into a Failure,
 * which holds a cause and a technical detail. FailureWords::say then builds the sentence from the
 * cause and the caller's own parts, and the detail goes to the log. The wording also depends on
 * the backend address in AppSettings, so tests that change the address must put it back before
 * other sentences are compared.
 */
#include "platform/AppSettings.h"
#include "platform/backend/BackendError.h"
#include "services/automation/AutomationFailure.h"
#include "services/automation/BoardAutomationRun.h"
#include "services/failure/FailureWords.h"
#include "support/LogMentions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Cause = Failure::Cause;

// Each cause's sentence after "Failed to load profile: ", with "press Retry" as its next step.
TEST(FailureWordsTest, EachCauseSaysWhatHappenedAndWhatToPress)
{
    struct Case
    {
        Cause cause;
        QString sentence;
    };
    // The caller's retry phrase is worked into the sentence of the cause and gets a capital where
    // it opens a sentence, as in "Press Retry; if it is refused again". NotFound and
    // ResetLinkInvalid leave the phrase out, because their next step is a different one. The
    // server sentences here are those of the embedded server, so they hold while no other backend
    // address is set.
    const QList<Case> cases = {
        {Cause::BackendUnreachable, QStringLiteral("Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then press Retry.")},
        {Cause::BackendRefused, QStringLiteral("Dorizozo's server did not accept the request. Press Retry; if it is refused again, quit Dorizozo, "
                                               "open it again and try once more.")},
        {Cause::ServerTrouble, QStringLiteral("Dorizozo's server ran into a problem. Wait a moment, then press Retry.")},
        {Cause::AnswerUnreadable, QStringLiteral("Dorizozo's built-in server sent an answer Dorizozo cannot read. Press Retry; if it happens "
                                                 "again, quit Dorizozo and open it again.")},
        {Cause::StoredDataUnreadable, QStringLiteral("your stored data is in a form this version of Dorizozo cannot read. Install the newest "
                                                     "version of Dorizozo, then press Retry.")},
        {Cause::SessionEnded, QStringLiteral("you are signed out. Sign in again, then press Retry.")},
        {Cause::NotAllowed, QStringLiteral("Dorizozo's server did not let your account do this. Sign out, sign in again, then press Retry.")},
        {Cause::NotFound, QStringLiteral("it is not there any more. Open the screen again to see what is there now.")},
        {Cause::Conflict, QStringLiteral("it was changed elsewhere at the same time. Press Retry to work on the latest version.")},
        {Cause::TooLarge, QStringLiteral("it is too large to be kept. Make it smaller, then press Retry.")},
        {Cause::WrongCredentials, QStringLiteral("the e-mail address or the password is not right. Check both, then press Retry.")},
        {Cause::WrongCurrentPassword, QStringLiteral("the current password is not right. Type your current password again, then press Retry.")},
        {Cause::ResetLinkInvalid, QStringLiteral("the password reset link cannot be used. Ask for a new password reset link, then open the "
                                                 "link in the newest e-mail.")},
        {Cause::DiskFull, QStringLiteral("the disk of this computer is full. Free some space on it, then press Retry.")},
        {Cause::FileUnreadable, QStringLiteral("the file could not be read. Check that it is still there and that your account may open it, "
                                               "then press Retry.")},
        {Cause::SetupFailed, QStringLiteral("the automation tools could not be set up on this computer. Install Python 3.11 and its venv "
                                            "module with your system's software installer, check your internet connection, then press Retry.")},
        {Cause::ScriptMissing, QStringLiteral("a part of Dorizozo is missing on this computer. Quit Dorizozo, open it again and press Retry; "
                                              "if this comes back, install Dorizozo again.")},
        {Cause::ScriptFailed, QStringLiteral("the automation on this computer failed. Press Retry; if it fails again, quit Dorizozo and open it again.")},
        {Cause::AiServiceTrouble, QStringLiteral("the AI service gave no usable answer. Wait a moment, then press Retry.")},
        {Cause::Internal, QStringLiteral("something went wrong inside Dorizozo. Press Retry; if it happens again, quit Dorizozo and open it again.")},
    };
    for (const Case &each : cases) {
        // The number of the cause makes each detail different, so the log check below cannot be
        // met by a line that an earlier case wrote.
        const QString detail = QStringLiteral("column onboarding_profiles.x does not exist (%1)").arg(int(each.cause));
        // One call does both jobs: it returns the sentence for the screen and writes the log line
        // that is looked for below.
        const QString shown = FailureWords::say({.failed = QStringLiteral("Failed to load profile"), .retry = QStringLiteral("press Retry")},
                                                Failure::because(each.cause, detail));
        // An exact comparison, so a detail that slipped into the sentence would fail here too.
        // Both sides become std::string, which the test framework prints as plain text on a
        // mismatch.
        EXPECT_EQ(shown.toStdString(), (QStringLiteral("Failed to load profile: ") + each.sentence).toStdString());
        EXPECT_TRUE(logMentions(QStringLiteral("❌ Failed to load profile: ") + detail)) << detail.toStdString();
    }
}

// The backend set in DORIZOZO_BACKEND_URL for the scope, none for the embedded one.
class BackendUrlSetting
{
public:
    // The environment is changed first and the settings are reloaded after it; the other way round
    // they would keep the old address. An empty url removes the variable instead of setting it to
    // an empty text.
    explicit BackendUrlSetting(const QByteArray &url)
    {
        if (url.isEmpty())
            qunsetenv(key);
        else
            qputenv(key, url);
        AppSettings::shared().reload();
    }
    // Leaves the variable unset, whatever it held before the scope, and reloads so that later
    // tests get the wording of the embedded server.
    ~BackendUrlSetting()
    {
        qunsetenv(key);
        AppSettings::shared().reload();
    }
    // A copy would unset the variable and reload the settings at its own end, while the first
    // object still counts on its address.
    BackendUrlSetting(const BackendUrlSetting &) = delete;
    BackendUrlSetting &operator=(const BackendUrlSetting &) = delete;

private:
    static constexpr const char *key = "DORIZOZO_BACKEND_URL";
};

// A server that does not answer, or answers in a form the app cannot read, is told as where it
// runs: the built-in one comes back with the app, one started apart on this computer when it is
// started again, a hosted one over the founder's connection.
TEST(FailureWordsTest, AServerThatCannotBeReachedIsToldAsWhereItRuns)
{
    // One address with the two sentences it must lead to: one for a server that does not answer,
    // one for an answer that cannot be read. The name in setUp shows up in the trace when a case
    // fails.
    struct Case
    {
        const char *setUp;
        QByteArray url;
        QString unreachable;
        QString unreadable;
    };
    // Shared by the servers apart from the app and the hosted ones: the unreadable answer is
    // worded alike for both, and just the embedded server has its own sentence. The unreachable
    // sentence does tell the two apart.
    const QString hostedUnreadable = QStringLiteral("Dorizozo's server sent an answer this version of Dorizozo cannot read. Wait a moment, then "
                                                    "press Retry; if it happens again, install the newest version of Dorizozo.");
    const QString apartUnreachable = QStringLiteral("Dorizozo could not reach its server on this computer. Start the server again with "
                                                    "dorizozo-backend serve, then press Retry.");
    const QList<Case> cases = {
        {"embedded", {}, QStringLiteral("Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then press Retry."),
         QStringLiteral("Dorizozo's built-in server sent an answer Dorizozo cannot read. Press Retry; if it happens again, quit Dorizozo and "
                        "open it again.")},
        {"started apart on 127.0.0.1", "http://127.0.0.1:54321", apartUnreachable, hostedUnreadable},
        {"started apart on another loopback address", "http://127.0.1.1:54321/", apartUnreachable, hostedUnreadable},
        {"started apart on localhost", "http://LocalHost:54321", apartUnreachable, hostedUnreadable},
        {"started apart on ::1", "http://[::1]:54321", apartUnreachable, hostedUnreadable},
        {"hosted", "https://backend.example.com",
         QStringLiteral("Dorizozo could not reach its server. Check your internet connection, then press Retry."), hostedUnreadable},
        {"hosted at a name that starts like this computer's", "https://127.0.0.1.example.com",
         QStringLiteral("Dorizozo could not reach its server. Check your internet connection, then press Retry."), hostedUnreadable},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.setUp);
        // Lives for one turn of the loop, so the address is cleared before the next case sets its
        // own. It has to exist before say is called, since the wording follows the address in
        // force at that moment.
        const BackendUrlSetting setting(each.url);
        // With failed left empty the cause itself opens the sentence, so the whole text can be
        // compared without a lead such as "Failed to load profile: ".
        const FailureText text{.failed = {}, .retry = QStringLiteral("press Retry")};
        EXPECT_EQ(FailureWords::say(text, Failure::because(Cause::BackendUnreachable, QStringLiteral("Connection refused"))).text().toStdString(),
                  each.unreachable.toStdString());
        EXPECT_EQ(FailureWords::say(text, Failure::because(Cause::AnswerUnreadable, QStringLiteral("key id not found"))).text().toStdString(),
                  each.unreadable.toStdString());
    }
}

// The parts around the cause: what is kept before the next step; a whole first sentence keeps its
// own words; with nothing named the cause opens the sentence; a refusal in the founder's words stays.
TEST(FailureWordsTest, TheSentenceIsMadeOfWhatFailedWhatIsKeptAndTheNextStep)
{
    // The same failure can be worded more than once; what changes between calls is the text around
    // it.
    const Failure unreachable = Failure::because(Cause::BackendUnreachable, QStringLiteral("Connection refused"));
    // The kept part stands between what happened and the next step. No retry phrase is given, so
    // the step ends in "try again".
    EXPECT_EQ(FailureWords::say({.failed = QStringLiteral("Nothing was saved"), .kept = QStringLiteral("Your edits are kept.")}, unreachable),
              QStringLiteral("Nothing was saved: Dorizozo's built-in server did not answer. Your edits are kept. Quit Dorizozo and open "
                             "it again, then try again."));
    // The failed part already ends with a full stop, so no colon and no description of the cause
    // follow it. The cause still supplies the advice: the retry phrase, now with a capital, and
    // then what to do if it happens again.
    EXPECT_EQ(FailureWords::say({.failed = QStringLiteral("Internal error: Invalid column selected."), .retry = QStringLiteral("import the file again")},
                                Failure::because(Cause::Internal, QStringLiteral("index 7"))),
              QStringLiteral("Internal error: Invalid column selected. Import the file again; if it happens again, quit Dorizozo and open it again."));
    // With no parts at all, "you are signed out" gets a capital because it now opens the sentence,
    // and the step falls back to "try again".
    EXPECT_EQ(FailureWords::say({}, Failure::because(Cause::SessionEnded, QStringLiteral("401"))),
              QStringLiteral("You are signed out. Sign in again, then try again."));
    EXPECT_EQ(FailureWords::notSignedIn(QStringLiteral("send it again")), QStringLiteral("User not authenticated. Sign in again, then send it again."));
    // The busy message is already worded for the founder, so it follows the lead as it is, with no
    // general advice about pressing a button or restarting the app.
    EXPECT_EQ(AutomationFailure::couldNotStart(QStringLiteral("Outreach"), AutomationResult::failure(BoardAutomationRun::accountBusyMessage).error),
              QStringLiteral("Outreach could not start: another outreach run is using your LinkedIn account. Stop it on My Investor CRM or wait until it ends."));
}

// The server's own words (a database message, a code, details) are the failure's detail: in the
// log, never in the sentence.
TEST(FailureWordsTest, ABackendErrorBecomesItsCauseAndKeepsTheServersWordsForTheLog)
{
    struct Case
    {
        int status;
        Cause cause;
    };
    // The status alone must choose the cause, as the body is the same for all seven. 400 has no
    // cause of its own in the table and ends as BackendRefused, while 500 is the server's own
    // trouble.
    const QList<Case> cases = {{400, Cause::BackendRefused}, {401, Cause::SessionEnded}, {403, Cause::NotAllowed}, {404, Cause::NotFound},
                               {409, Cause::Conflict},       {413, Cause::TooLarge},     {500, Cause::ServerTrouble}};
    // A raw string, so the backslashes before the inner quotes stay in the text and are read as
    // JSON escapes.
    const QByteArray body = R"({"message":"new row violates row-level security policy for table \"x\"","code":"42501","details":"row 3"})";
    for (const Case &each : cases) {
        const Failure failure = Failure::fromBackend(BackendError::fromHttp(each.status, body));
        EXPECT_EQ(failure.cause, each.cause) << each.status;
        // Both the message and the code from the body must arrive in the detail, since the
        // sentence checked below leaves them out and the log is then the place to find them.
        const QString detail = loggedDetail(failure);
        EXPECT_TRUE(detail.contains(QStringLiteral("row-level security"))) << detail.toStdString();
        EXPECT_TRUE(detail.contains(QStringLiteral("42501")));
        const QString shown = FailureWords::say({.failed = QStringLiteral("Your board could not be loaded")}, failure);
        EXPECT_FALSE(shown.contains(QStringLiteral("row-level"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("42501")));
    }
    // These two errors carry no HTTP status. Their kind decides: no connection means the server is
    // unreachable, an answer that does not decode means it is unreadable.
    EXPECT_EQ(Failure::fromBackend(BackendError::network(QStringLiteral("Connection refused"))).cause, Cause::BackendUnreachable);
    EXPECT_EQ(Failure::fromBackend(BackendError::decoding(QStringLiteral("key id not found"))).cause, Cause::AnswerUnreadable);
}

// The bridge's failure texts, each to its cause.
TEST(FailureWordsTest, AnAutomationErrorBecomesItsCause)
{
    struct Case
    {
        AutomationError error;
        Cause cause;
    };
    // Seven of the eight errors share the code -1, so for them the description must decide the
    // cause. The execve text names neither the setup nor a missing script and ends as
    // ScriptFailed, although it speaks of a missing file. The busy message gets Worded, the cause
    // for a text that is shown as it is.
    const QList<Case> cases = {
        {{{}, -1, QStringLiteral("Python environment setup failed")}, Cause::SetupFailed},
        {{{}, -1, QStringLiteral("Virtual environment not initialized")}, Cause::SetupFailed},
        {{{}, -1, QStringLiteral("Browser automation setup failed")}, Cause::SetupFailed},
        {{{}, -1, QStringLiteral("Could not find automation script")}, Cause::ScriptMissing},
        {{{}, -1, QStringLiteral("Automation script is not readable")}, Cause::ScriptMissing},
        {{{}, 401, QStringLiteral("User must be authenticated")}, Cause::SessionEnded},
        {{{}, -1, QStringLiteral("execve: No such file or directory")}, Cause::ScriptFailed},
        {{{}, -1, BoardAutomationRun::accountBusyMessage}, Cause::Worded},
    };
    for (const Case &each : cases) {
        const Failure failure = AutomationFailure::of(each.error);
        EXPECT_EQ(failure.cause, each.cause) << each.error.description.toStdString();
        // The description is kept word for word as the detail, also where the cause has a sentence
        // of its own, so the log still tells apart errors that share a cause.
        EXPECT_EQ(loggedDetail(failure), each.error.description);
    }
}

// Qt's error text and the name of the file must both be in the detail, so the log shows which file
// failed and why.
TEST(FailureWordsTest, AFileThatCannotBeOpenedIsUnreadableAndQtsWordsGoToTheLog)
{
    // The folder is new and empty and is removed at the end of the test, so gone.csv cannot exist
    // and opening it has to fail.
    QTemporaryDir folder;
    QFile missing(folder.filePath(QStringLiteral("gone.csv")));
    // The open must be tried before the failure is made, because it is the failed open that gives
    // the file its error text.
    ASSERT_FALSE(missing.open(QIODevice::ReadOnly));
    const Failure failure = Failure::fromFile(missing);
    EXPECT_EQ(failure.cause, Cause::FileUnreadable);
    const QString detail = loggedDetail(failure);
    EXPECT_TRUE(detail.contains(missing.errorString()));
    EXPECT_TRUE(detail.contains(QStringLiteral("gone.csv")));
}

} // namespace
