// The cause field that ends the automation scripts' failure lines ("...:cause=<code>"): taken off
// a line, and read as the translator's cause. A line without one, as older scripts write, keeps
// its text whole and stands for a script failure.
#pragma once

#include "services/failure/Failure.h"

#include <QString>

#include <optional>

namespace ScriptFailureCause {

struct Split
{
    QString rest;                // the line without its cause field
    std::optional<QString> code; // the code of the field, when the line ends with one
};

Split split(const QString &line);

// The translator's cause a code stands for; ScriptFailed for a code this version does not know.
Failure::Cause causeOf(const std::optional<QString> &code);

// The failure a script reported: its cause, and its message for the log.
Failure failure(const std::optional<QString> &code, const QString &message);

} // namespace ScriptFailureCause
