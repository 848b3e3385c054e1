/*
 * Starts real child processes and checks that ProcessRegistry ends them, both one at a time
 * through stop() and all together through stopAllAndWait(). The delay factor is shared by the
 * process, so each test shortens it first and restores it last.
 */
#include "platform/DelayScale.h"
#include "platform/ProcessRegistry.h"
#include "support/RunTask.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A shell that ignores SIGTERM and says when it is ready.
std::unique_ptr<QProcess> stubbornChild()
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; sleep 30 & wait; sleep 30")});
    process->waitForStarted();
    // Waits for "ready", which is printed after the trap is set. A SIGTERM sent earlier would end
    // the shell, and no kill would be needed.
    process->waitForReadyRead(5000);
    ProcessRegistry::shared().track(process.get());
    return process;
}

} // namespace

TEST(ProcessRegistry, StopEscalatesToKillAfterTheGracePeriod)
{
    DelayScale::setFactor(0.01);
    auto process = stubbornChild();
    EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().contains(process.get()));
    QElapsedTimer elapsed;
    elapsed.start();
    ProcessRegistry::stop(process.get(), 5s);
    EXPECT_TRUE(waitFor([&] { return process->state() == QProcess::NotRunning; }, 30s));
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    // On Unix, QProcess gives the signal number as the exit code of a crashed child; 9 is SIGKILL.
    EXPECT_EQ(process->exitCode(), 9);
    // The grace period of 5 s times 0.01 is 50 ms; the bound leaves 10 ms for timer inaccuracy.
    EXPECT_GE(elapsed.elapsed(), 40);
    DelayScale::setFactor(1.0);
}

TEST(ProcessRegistry, QuittingEndsEveryRegisteredChild)
{
    DelayScale::setFactor(0.01);
    auto first = stubbornChild();
    auto second = std::make_unique<QProcess>();
    second->start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(second->waitForStarted());
    ProcessRegistry::shared().track(second.get());
    ProcessRegistry::shared().stopAllAndWait(5s);
    // Checked without waiting, because stopAllAndWait() may return only after the children have
    // ended.
    EXPECT_EQ(first->state(), QProcess::NotRunning);
    EXPECT_EQ(second->state(), QProcess::NotRunning);
    EXPECT_TRUE(ProcessRegistry::shared().runningProcesses().isEmpty());
    DelayScale::setFactor(1.0);
}
