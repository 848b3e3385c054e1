// The one place a failure becomes the sentence a founder reads: what did not happen, why in
// the app's words, what is kept and what to press next. The failure's technical detail goes to
// the log viewer and the console, never into the sentence.
#pragma once

#include "services/failure/Failure.h"

#include <QString>

#include <utility>

struct FailureText
{
    // What did not happen, as the founder asked for it: "Failed to load profile", "Outreach could
    // not start". A whole sentence ("Internal error: Invalid column selected.") says why itself,
    // and the cause adds only its next step. Empty when the cause's own words open the sentence.
    QString failed;
    // What to do to try again, in lower case: "press Retry", "start the research again".
    QString retry = QStringLiteral("try again");
    // What is kept, as a sentence: "Your edits are kept."
    QString kept;
};

class FailureSentence;

namespace FailureWords {

// "<failed>: <why>. <kept> <next step>", and "❌ <failed>: <detail>" in the log.
FailureSentence say(const FailureText &text, const Failure &failure);

// "<why>. <kept> <next step>" alone, for a text that screens put after their own "<what failed>: "
// (a run's outcome); failed names it in the log.
FailureSentence reason(const FailureText &text, const Failure &failure);

// "User not authenticated." (or the screen's own opening) and how to sign in and try again, for
// an action that needs a signed-in founder and found none.
FailureSentence notSignedIn(const QString &retry = QStringLiteral("try again"), const QString &opening = QStringLiteral("User not authenticated."));

} // namespace FailureWords

// A sentence FailureWords said: what a screen's failure setter takes, so that nothing but the
// translator's words can reach it. It reads as the QString it holds.
class FailureSentence
{
public:
    const QString &text() const { return m_text; }
    operator const QString &() const { return m_text; }

private:
    explicit FailureSentence(QString text)
        : m_text(std::move(text))
    {
    }

    friend FailureSentence FailureWords::say(const FailureText &, const Failure &);
    friend FailureSentence FailureWords::reason(const FailureText &, const Failure &);

    QString m_text;
};
