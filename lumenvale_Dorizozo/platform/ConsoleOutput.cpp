#include "platform/ConsoleOutput.h"

#include "platform/SystemLog.h"

#include <QtGlobal>

#include <atomic>
#include <iostream>
#include <mutex>
#include <string>

namespace ConsoleOutput {

namespace {

const QString subsystem = QStringLiteral("com.lumenvale.dorizozo");

std::atomic<bool> &verboseFlag()
{
    static std::atomic<bool> verbose(qEnvironmentVariable("DORIZOZO_VERBOSE") == QLatin1String("1"));
    return verbose;
}

// Lines come from the main thread and from workers: one is written whole before the next.
void writeLine(const QString &line)
{
    static std::mutex writing;
    const std::string text = line.toStdString();
    const std::lock_guard<std::mutex> lock(writing);
    std::cout << text << std::endl;
}

} // namespace

void printLine(const QString &line)
{
    SystemLog::shared().keep(LogLevel::Info, subsystem, category, line);
    if (isVerbose())
        writeLine(line);
}

void printPrivateLine(const QString &line)
{
    // Never kept in the log store: it holds what the founder typed and what the service said.
    if (isVerbose())
        writeLine(line);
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
