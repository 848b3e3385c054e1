// Why something a founder asked for did not happen: the cause a screen words through
// FailureWords, and the failure's own technical words, which only FailureLog reads, for the log.
#pragma once

#include "services/failure/FixedWords.h"

#include <QString>

struct BackendError;
class QFileDevice;

class Failure
{
public:
    enum class Cause {
        BackendUnreachable, // no answer from the server: offline, stopped, timed out
        BackendRefused,     // the server answered no to the request's content
        ServerTrouble,      // the server failed on its side (5xx)
        AnswerUnreadable,   // the server's answer is not in a form this version reads
        StoredDataUnreadable, // a stored row is not in a form this version reads
        SessionEnded,       // nobody is signed in, or the session has run out
        NotAllowed,         // signed in, but the row or file is not the founder's
        NotFound,           // what was asked for is not there any more
        Conflict,           // changed elsewhere at the same time
        TooLarge,           // too large for the server to keep
        WrongCredentials,   // the e-mail address or password is not right
        WrongCurrentPassword, // the current password given to change it is not right
        ResetLinkInvalid,   // a password-recovery link without a usable token
        DiskFull,           // this computer's disk has no room left
        FileUnreadable,     // a file the founder chose could not be opened or read
        SetupFailed,        // the automation tools could not be set up on this computer
        ScriptMissing,      // a script that ships with the app is missing or unreadable
        ScriptFailed,       // a script could not be launched, or ended before it finished
        ProfileNotInSource, // the LinkedIn source folder holds no page for the investor's profile
        NotAProfileLink,    // the link is not one of a LinkedIn profile
        SourceFolderUnset,  // no LinkedIn source folder is set (DORIZOZO_LINKEDIN_SOURCE)
        SourceFolderMissing, // the LinkedIn source folder that is set does not exist
        SourceFolderUnusable, // a file of the LinkedIn source folder cannot be read or written
        NotResearched,      // the investor has not been researched yet
        SeveralCauses,      // every item of a run failed, not all for the same reason
        AiServiceTrouble,   // the AI service gave no answer, or none that could be used
        Internal,           // a state of the app's own that should not happen
        Worded,             // the refusal is said in the founder's words already (see words)
    };

    Failure() = default;

    Cause cause = Cause::Internal;

    static Failure because(Cause cause, QString detail);
    // A refusal whose words are the founder's already, shown as they are: a sentence of the
    // code's own, never a text read at run time.
    static Failure worded(FixedWords words);
    // The same refusal for the founder's words and another detail for the log (a bridge's
    // text that stands for them).
    static Failure worded(FixedWords words, QString detail);
    static Failure fromBackend(const BackendError &error);
    // A file that could not be opened or read; a full disk when the device says so.
    static Failure fromFile(const QFileDevice &file);

    // Only for Cause::Worded: the founder's sentence as it stands.
    const QString &words() const { return m_words; }

private:
    friend struct FailureLog;

    Failure(Cause cause, QString detail, QString words);

    // The failure's own words: the server's message, Qt's error string, the bridge's text.
    QString m_detail;
    QString m_words;
};
