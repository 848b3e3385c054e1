// Whether the in-process log, which the log viewer shows, holds a line with the given text: where
// tests look for the technical detail a founder's screen leaves out.
#pragma once

#include "platform/SystemLog.h"

#include <QString>

#include <algorithm>

inline bool logMentions(const QString &text)
{
    const QList<LogEntry> entries = SystemLog::shared().entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const LogEntry &entry) { return entry.message.contains(text); });
}
