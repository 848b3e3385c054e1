// The one reader of a failure's technical words (the server's message, Qt's error string): it
// writes them to the log, where the in-app log viewer shows them, and never returns them.
#pragma once

#include "services/failure/Failure.h"

#include <QLatin1StringView>
#include <QString>

class Logger;

struct FailureLog
{
    // "<opening><detail>" as a console line.
    static void print(const QString &opening, const Failure &failure);
    // The same for a failure whose words may carry the founder's data (an AI answer): standard
    // output in verbose mode, nowhere else.
    static void printPrivate(const QString &opening, const Failure &failure);
    // "<opening><detail>" as an error of logger's subsystem.
    static void error(const Logger &logger, const QString &opening, const Failure &failure);
    // Whether the technical words hold needle: to tell one failure from another, never to show it.
    static bool mentions(const Failure &failure, QLatin1StringView needle);
};
