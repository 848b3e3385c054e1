/*
 * Joins the caller's opening directly to the failure's detail, adding no separator, and passes the
 * line to the console or a logger; as a friend of Failure it can read the private detail.
 */
#include "services/failure/FailureLog.h"

#include "platform/ConsoleOutput.h"
#include "platform/SystemLog.h"

void FailureLog::print(const QString &opening, const Failure &failure)
{
    ConsoleOutput::printLine(opening + failure.m_detail);
}

void FailureLog::printPrivate(const QString &opening, const Failure &failure)
{
    ConsoleOutput::printPrivateLine(opening + failure.m_detail);
}

void FailureLog::error(const Logger &logger, const QString &opening, const Failure &failure)
{
    logger.error(opening + failure.m_detail);
}

bool FailureLog::mentions(const Failure &failure, QLatin1StringView needle)
{
    return failure.m_detail.contains(needle);
}
