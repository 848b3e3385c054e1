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
// goes nowhere at all.
TEST_F(ConsoleOutputTest, StandardOutputAndTheAiServicesLinesNeedVerboseMode)
{
    const struct
    {
        bool verbose;
        bool onStandardOutput;
        bool aiLineKept;
    } cases[] = {{false, false, false}, {true, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.verbose ? "verbose" : "quiet");
        ConsoleOutput::setVerbose(c.verbose);
        const QString line = QStringLiteral("🔄 progress %1").arg(c.verbose);
        const QString prompt = QStringLiteral("PROMPT: the founder's company %1").arg(c.verbose);
        ConsoleCapture capture;
        printConsoleLine(line);
        AiConsole::printLine(prompt);
        EXPECT_EQ(capture.text().contains(line), c.onStandardOutput);
        EXPECT_EQ(capture.text().contains(prompt), c.onStandardOutput && c.aiLineKept);
        EXPECT_TRUE(waitFor([&] { return viewerShows(line); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(viewerShows(prompt), c.aiLineKept);
    }
}

} // namespace
