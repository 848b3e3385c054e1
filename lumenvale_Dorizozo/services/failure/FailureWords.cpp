/*
 * Turns a failure into the sentence a founder reads and logs its technical detail on the way. The
 * three public functions end in compose, which takes the reason and the next step for the cause
 * from wordsFor and joins them with the caller's text. The wording of some causes also depends on
 * the application settings, read at the time of the call. Only say and reason can construct a
 * FailureSentence, so compose returns a plain QString and notSignedIn goes through say.
 */
#include "services/failure/FailureWords.h"

#include "platform/AppSettings.h"
#include "services/failure/FailureLog.h"

#include <QDir>

namespace {

// The setting that names the LinkedIn source folder, in the words a founder sets it with.
QString sourceSetting()
{
    return AppSettings::LinkedInSource + QStringLiteral(" (in your environment or in ") + AppSettings::configFilePath() + QLatin1Char(')');
}

// The LinkedIn source folder as the settings name it.
QString sourceFolder()
{
    return QDir::toNativeSeparators(AppSettings::shared().value(AppSettings::LinkedInSource));
}

// The two halves of a cause's wording follow different rules. The reason has no full stop, because
// compose adds it, and is written to follow a colon. The next step is a whole sentence with its
// own full stop.
struct CauseWords
{
    QString why;
    // %1 is the text's retry.
    QString next;
};

using BackendPlace = AppSettings::BackendPlace;

// The embedded server goes with the app, one started apart on this computer comes back when it
// is started again, a hosted one is behind the founder's connection.
CauseWords unreachableWords(BackendPlace place)
{
    switch (place) {
    case BackendPlace::Embedded:
        return {QStringLiteral("Dorizozo's built-in server did not answer"), QStringLiteral("Quit Dorizozo and open it again, then %1.")};
    case BackendPlace::ThisComputer:
        return {QStringLiteral("Dorizozo could not reach its server on this computer"),
                QStringLiteral("Start the server again with dorizozo-backend serve, then %1.")};
    case BackendPlace::Hosted:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        break;
    }
    return {QStringLiteral("Dorizozo could not reach its server"), QStringLiteral("Check your internet connection, then %1.")};
}

// The built-in server is the app's own version, so an answer it cannot read is the app's own
// fault; a server run apart may be of another version than the app.
CauseWords unreadableAnswerWords(BackendPlace place)
{
    if (place == BackendPlace::Embedded)
        return {QStringLiteral("Dorizozo's built-in server sent an answer Dorizozo cannot read"),
                QStringLiteral("%1; if it happens again, quit Dorizozo and open it again.")};
    return {QStringLiteral("Dorizozo's server sent an answer this version of Dorizozo cannot read"),
            QStringLiteral("Wait a moment, then %1; if it happens again, install the newest version of Dorizozo.")};
}

CauseWords wordsFor(Failure::Cause cause)
{
    using Cause = Failure::Cause;
    // Every cause has its own case and there is no default, so a compiler can point out a new
    // cause that has no words yet. The final empty return would give such a cause a bare full stop
    // as its reason.
    switch (cause) {
    case Cause::BackendUnreachable:
        return unreachableWords(AppSettings::shared().backendPlace());
    case Cause::BackendRefused:
        return {QStringLiteral("Dorizozo's server did not accept the request"),
                QStringLiteral("%1; if it is refused again, quit Dorizozo, open it again and try once more.")};
    case Cause::ServerTrouble:
        return {QStringLiteral("Dorizozo's server ran into a problem"), QStringLiteral("Wait a moment, then %1.")};
    case Cause::AnswerUnreadable:
        return unreadableAnswerWords(AppSettings::shared().backendPlace());
    case Cause::StoredDataUnreadable:
        return {QStringLiteral("your stored data is in a form this version of Dorizozo cannot read"),
                QStringLiteral("Install the newest version of Dorizozo, then %1.")};
    case Cause::SessionEnded:
        return {QStringLiteral("you are signed out"), QStringLiteral("Sign in again, then %1.")};
    case Cause::NotAllowed:
        return {QStringLiteral("Dorizozo's server did not let your account do this"), QStringLiteral("Sign out, sign in again, then %1.")};
    case Cause::NotFound:
        // This next step has no %1, as trying again would not bring the item back. compose checks
        // for the marker before it fills in the retry.
        return {QStringLiteral("it is not there any more"), QStringLiteral("Open the screen again to see what is there now.")};
    case Cause::Conflict:
        // Opens with the retry itself, so compose must fill in %1 before it capitalises: "press
        // Retry" becomes "Press Retry to work on the latest version."
        return {QStringLiteral("it was changed elsewhere at the same time"), QStringLiteral("%1 to work on the latest version.")};
    case Cause::TooLarge:
        return {QStringLiteral("it is too large to be kept"), QStringLiteral("Make it smaller, then %1.")};
    case Cause::WrongCredentials:
        return {QStringLiteral("the e-mail address or the password is not right"), QStringLiteral("Check both, then %1.")};
    case Cause::WrongCurrentPassword:
        return {QStringLiteral("the current password is not right"), QStringLiteral("Type your current password again, then %1.")};
    case Cause::ResetLinkInvalid:
        return {QStringLiteral("the password reset link cannot be used"),
                QStringLiteral("Ask for a new password reset link, then open the link in the newest e-mail.")};
    case Cause::DiskFull:
        return {QStringLiteral("the disk of this computer is full"), QStringLiteral("Free some space on it, then %1.")};
    case Cause::FileUnreadable:
        return {QStringLiteral("the file could not be read"),
                QStringLiteral("Check that it is still there and that your account may open it, then %1.")};
    case Cause::SetupFailed:
        return {QStringLiteral("the automation tools could not be set up on this computer"),
                QStringLiteral("Install Python 3.11 and its venv module with your system's software installer, check your internet "
                               "connection, then %1.")};
    case Cause::ScriptMissing:
        return {QStringLiteral("a part of Dorizozo is missing on this computer"),
                QStringLiteral("Quit Dorizozo, open it again and %1; if this comes back, install Dorizozo again.")};
    case Cause::ScriptFailed:
        return {QStringLiteral("the automation on this computer failed"),
                QStringLiteral("%1; if it fails again, quit Dorizozo and open it again.")};
    case Cause::ProfileNotInSource:
        // The two-argument arg replaces %1 with the text %1 and %2 with the setting in one pass,
        // so the marker survives for compose to fill in with the retry. A one-argument arg would
        // replace the lowest marker, %1, and put the setting where the retry belongs.
        return {QStringLiteral("the investor's LinkedIn profile is not in the LinkedIn source folder"),
                QStringLiteral("Add the profile's page to the profiles folder inside the folder that %2 names, then %1.").arg(u"%1", sourceSetting())};
    case Cause::NotAProfileLink:
        return {QStringLiteral("the link is not a link to a LinkedIn profile"),
                QStringLiteral("Replace it with the investor's profile link (linkedin.com/in/...), then %1.")};
    case Cause::SourceFolderUnset:
        return {QStringLiteral("no LinkedIn source folder is set"),
                QStringLiteral("Set %2 to the folder that holds the LinkedIn pages, quit Dorizozo, open it again and %1.").arg(u"%1", sourceSetting())};
    case Cause::SourceFolderMissing:
        // The %1 in the reason is the folder and is filled in here; the %1 in the next step is
        // still the retry.
        return {QStringLiteral("the LinkedIn source folder %1 does not exist").arg(sourceFolder()),
                QStringLiteral("Create the folder or set %2 to the folder that holds the LinkedIn pages, quit Dorizozo, open it again and %1.")
                    .arg(u"%1", sourceSetting())};
    case Cause::SourceFolderUnusable:
        return {QStringLiteral("a file in the LinkedIn source folder %1 cannot be read or written").arg(sourceFolder()),
                QStringLiteral("Check the folder's files and that your account may change them, then %1.")};
    case Cause::NotResearched:
        return {QStringLiteral("the investor has not been researched yet"), QStringLiteral("Research the investor first, then %1.")};
    case Cause::SeveralCauses:
        return {QStringLiteral("none of the investors could be researched, for more than one reason"),
                QStringLiteral("See why beside each investor, mend that, then %1.")};
    case Cause::AiServiceTrouble:
        return {QStringLiteral("the AI service gave no usable answer"), QStringLiteral("Wait a moment, then %1.")};
    case Cause::Internal:
        return {QStringLiteral("something went wrong inside Dorizozo"),
                QStringLiteral("%1; if it happens again, quit Dorizozo and open it again.")};
    // Both halves stay empty: compose takes the reason from the failure's own words and adds no
    // next step, so the retry text is not used for this cause.
    case Cause::Worded:
        return {};
    }
    return {};
}

QString capitalised(QString text)
{
    // Guards the access to the first character, which an empty string does not have.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

namespace {

// Logs the failure and builds its sentence in the order reason, what is kept, next step. With
// failed "Failed to save", kept "Your edits are kept.", retry "press Retry" and the cause
// DiskFull, the result is "Failed to save: the disk of this computer is full. Your edits are kept.
// Free some space on it, then press Retry."
QString compose(const FailureText &text, const Failure &failure, bool withFailed)
{
    // The detail goes out here and not into the sentence, so each call writes one log line;
    // composing the same failure twice logs it twice.
    FailureLog::print(QStringLiteral("❌ %1: ").arg(text.failed.isEmpty() ? QStringLiteral("Failure") : text.failed), failure);
    const CauseWords words = wordsFor(failure.cause);
    // Fixed words are taken as they stand, with their own punctuation; the table's reasons get
    // their full stop here.
    const QString why = failure.cause == Failure::Cause::Worded ? failure.words() : words.why + QLatin1Char('.');
    QString sentence;
    // Without the failed part the reason keeps its lower-case start, because a screen puts it
    // after its own text and a colon. With an empty failed text the reason opens the sentence and
    // is capitalised. A failed text that ends with a full stop already says why, so the cause's
    // reason is dropped.
    if (!withFailed)
        sentence = why;
    else if (text.failed.isEmpty())
        sentence = capitalised(why);
    else if (text.failed.endsWith(QLatin1Char('.')))
        sentence = text.failed;
    else
        sentence = text.failed + QStringLiteral(": ") + why;
    if (!text.kept.isEmpty())
        sentence += QLatin1Char(' ') + text.kept;
    // Capitalising comes after the retry is filled in, since some next steps begin with %1.
    if (!words.next.isEmpty())
        sentence += QLatin1Char(' ') + capitalised(words.next.contains(QLatin1String("%1")) ? words.next.arg(text.retry) : words.next);
    return sentence;
}

} // namespace

FailureSentence FailureWords::say(const FailureText &text, const Failure &failure)
{
    return FailureSentence(compose(text, failure, true));
}

FailureSentence FailureWords::reason(const FailureText &text, const Failure &failure)
{
    return FailureSentence(compose(text, failure, false));
}

// With the default arguments the opening ends with a full stop, so the reason is dropped and the
// sentence reads "User not authenticated. Sign in again, then try again." An opening without a
// full stop would be followed by "you are signed out".
FailureSentence FailureWords::notSignedIn(const QString &retry, const QString &opening)
{
    return say({.failed = opening, .retry = retry},
               Failure::because(Failure::Cause::SessionEnded, QStringLiteral("no signed-in user")));
}
