#include "platform/ConsoleOutput.h"
#include "services/ai/AiConsole.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/LogsViewModel.h"
#include "support/ConsoleCapture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace {

bool viewerShows(const QString &message)
{
    const QList<LogsViewModel::LogEntry> &logs = LogsViewModel::shared().logs();
    return std::any_of(logs.cbegin(), logs.cend(), [&](const LogsViewModel::LogEntry &entry) { return entry.message == message; });
}

class ConsoleOutputTest : public ::testing::Test
{
protected:
    void SetUp() override { LogsViewModel::shared(); }
    void TearDown() override { ConsoleOutput::setVerbose(true); }
};

// Started from the desktop, standard output ends in the system journal: without verbose mode a
// console line reaches only the log viewer, and a line of the AI service (prompts, answers)
// goes nowhere at all. In verbose mode both reach standard output; the AI line is never kept.
TEST_F(ConsoleOutputTest, StandardOutputAndTheAiServicesLinesNeedVerboseMode)
{
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        ConsoleOutput::setVerbose(verbose);
        const QString line = QStringLiteral("🔄 progress %1").arg(verbose);
        const QString prompt = QStringLiteral("PROMPT: the founder's company %1").arg(verbose);
        ConsoleCapture capture;
        printConsoleLine(line);
        AiConsole::printLine(prompt);
        EXPECT_EQ(capture.text().contains(line), verbose);
        EXPECT_EQ(capture.text().contains(prompt), verbose);
        EXPECT_TRUE(waitFor([&] { return viewerShows(line); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(viewerShows(prompt));
    }
}

} // namespace
