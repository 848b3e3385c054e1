#include "platform/ConsoleOutput.h"

#include "platform/SystemLog.h"

#include <QtGlobal>

#include <atomic>
#include <iostream>

namespace ConsoleOutput {

namespace {

const QString subsystem = QStringLiteral("com.lumenvale.dorizozo");

std::atomic<bool> &verboseFlag()
{
    static std::atomic<bool> verbose(qEnvironmentVariable("DORIZOZO_VERBOSE") == QLatin1String("1"));
    return verbose;
}

} // namespace

void printLine(const QString &line)
{
    SystemLog::shared().keep(LogLevel::Info, subsystem, category, line);
    if (isVerbose())
        std::cout << line.toStdString() << std::endl;
}

void printPrivateLine(const QString &line)
{
    // Never kept in the log store: it holds what the founder typed and what the service said.
    if (isVerbose())
        std::cout << line.toStdString() << std::endl;
}

bool isVerbose()
{
    return verboseFlag().load();
}

void setVerbose(bool verbose)
{
    verboseFlag().store(verbose);
}

} // namespace ConsoleOutput
