// Whether the in-process log, which the log viewer shows, holds a line with the given text: where
// tests look for the technical detail a founder's screen leaves out; and the detail a failure
// writes there.
#pragma once

#include "platform/SystemLog.h"
#include "services/failure/FailureLog.h"

#include <QString>

#include <algorithm>

inline bool logMentions(const QString &text)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) { return entry.message.contains(text); });
}

// The technical words of failure as FailureLog writes them to the log.
inline QString loggedDetail(const Failure &failure)
{
    static int written = 0;
    const QString opening = QStringLiteral("logged detail %1: ").arg(++written);
    FailureLog::print(opening, failure);
    const QList<LogEntry> entries = SystemLog::shared().entries();
    const auto line = std::find_if(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) { return entry.message.startsWith(opening); });
    return line == entries.cend() ? QString() : line->message.mid(opening.size());
}
