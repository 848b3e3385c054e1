/*
 * Pins down the numbers that bound a research run: how a founder's batch size and daily limit are
 * read from text, how the view model weighs its counts against them, and when the day's count goes
 * back to zero. The first test works on plain values; the others drive a view model through its
 * setters and awaited tasks, with a signed-up founder where the account matters. Two tests also
 * read process-wide state: the last reset date in the shared ResearchQueueStore, and the phase
 * text in the progress RunCenter keeps for research.
 */
#include "ResearchFixture.h"

#include "models/ResearchLimits.h"
#include "platform/Clock.h"
#include "services/auth/AuthService.h"
#include "services/research/ResearchQueueStore.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

TEST(ResearchLimitsTest, SettingsAreWholeNumbersOrTheDefaultsAndNeverBelowOne)
{
    struct Case
    {
        std::optional<QString> text;
        std::optional<qint64> read;
    };
    // A leading sign is accepted, but nothing is trimmed or cut short: a space, a newline or a
    // trailing word voids the whole text. The last case has twenty digits, more than a qint64
    // holds, and must read as no number instead of a clamped or wrapped one.
    const QList<Case> cases = {{QStringLiteral("25"), 25},
                               {QStringLiteral("+25"), 25},
                               {QStringLiteral("-3"), -3},
                               {QStringLiteral("0"), 0},
                               {QStringLiteral(" 25"), std::nullopt},
                               {QStringLiteral("25\n"), std::nullopt},
                               {QStringLiteral("25 profiles"), std::nullopt},
                               {QStringLiteral("25.0"), std::nullopt},
                               {QStringLiteral("1,000"), std::nullopt},
                               {QStringLiteral("+"), std::nullopt},
                               {QString(), std::nullopt},
                               {std::nullopt, std::nullopt},
                               {QStringLiteral("99999999999999999999"), std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(ResearchLimits::wholeDecimal(c.text), c.read) << c.text.value_or(QStringLiteral("<none>")).toStdString();

    Profile profile;
    // "0" is a whole number, so it is kept as configured and raised to 1 when batchSize() is
    // asked; "lots" is not one, so dailyLimit() answers with the default of 100.
    profile.batchSize = QStringLiteral("0");
    profile.dailyLimit = QStringLiteral("lots");
    const ResearchLimits limits = ResearchLimits::fromProfile(profile);
    EXPECT_EQ(limits.configuredBatchSize, 0);
    EXPECT_EQ(limits.batchSize(), 1);
    EXPECT_EQ(limits.dailyLimit(), 100);
}

class RunLimitsTest : public ResearchFixture
{
};

TEST_F(RunLimitsTest, TheLimitCheckAnswersEachCombinationOfCountsAndTheContinueChoice)
{
    struct Case
    {
        qint64 batchCount;
        qint64 dailyCount;
        bool continueAnyway;
        bool allowed;
        std::optional<QString> reason;
        // -1 here and in remainingDaily means the check must leave that value as it was.
        qint64 remainingInBatch;
        qint64 remainingDaily;
    };
    signUpFounder();
    writeFounderRow({{"batch_size", "5"}, {"daily_limit", "8"}});
    const auto viewModel = makeViewModel();
    // With limits 5 and 8, counts 2 and 9 leave 5 - 2 = 3 in the batch, while 8 - 9 is shown as 0,
    // not -1. Continuing anyway lifts the daily limit but not a full batch, as the second case
    // shows.
    const QList<Case> cases = {
        {0, 0, false, true, std::nullopt, 5, 8},
        {5, 0, true, false, QStringLiteral("Batch limit reached"), -1, -1},
        {2, 8, false, false, QStringLiteral("DailyLimitWarning"), -1, -1},
        {2, 9, true, true, std::nullopt, 3, 0},
        {4, 7, false, true, std::nullopt, 1, 1},
    };
    for (const Case &c : cases) {
        viewModel->setCurrentBatchCount(c.batchCount);
        viewModel->setDailyProcessedCount(c.dailyCount);
        viewModel->setContinueProcessing(c.continueAnyway);
        // Read after the setters and before the check, so a refused case compares only what the
        // check itself changed.
        const qint64 batchBefore = viewModel->remainingInBatch();
        const qint64 dailyBefore = viewModel->remainingDailyLimit();
        const auto check = runTask(viewModel->checkProcessingLimits());
        ASSERT_TRUE(check.has_value());
        EXPECT_EQ(check->allowed, c.allowed) << c.batchCount << "/" << c.dailyCount;
        EXPECT_EQ(check->reason, c.reason) << c.batchCount << "/" << c.dailyCount;
        EXPECT_EQ(viewModel->remainingInBatch(), c.remainingInBatch < 0 ? batchBefore : c.remainingInBatch);
        EXPECT_EQ(viewModel->remainingDailyLimit(), c.remainingDaily < 0 ? dailyBefore : c.remainingDaily);
    }

    // Without an account the check still completes and gives its refusal as a reason.
    runTask(AuthService::shared().signOut());
    const auto signedOut = runTask(viewModel->checkProcessingLimits());
    EXPECT_EQ(signedOut->reason, QStringLiteral("Profile not found"));
}

TEST_F(RunLimitsTest, TheDailyCounterResetsOncePerLocalDayForEachAccount)
{
    // The two times are 61 seconds apart but on different dates, so the reset has to go by the
    // calendar day and not by hours elapsed.
    const QDateTime lateEvening(QDate(2026, 12, 16), QTime(23, 59, 0));
    const QDateTime justAfterMidnight(QDate(2026, 12, 17), QTime(0, 0, 1));
    signUpFounder();
    writeFounderRow({{"investors_researched_today", 7}});
    Clock::setFixedNow(lateEvening);
    const auto viewModel = makeViewModel();
    viewModel->setDailyProcessedCount(7);
    ASSERT_TRUE(runVoidTask(viewModel->resetDailyCounterIfNeeded()));
    EXPECT_EQ(viewModel->dailyProcessedCount(), 0);
    // The store keeps the start of the day, not the 23:59 at which the reset happened.
    EXPECT_EQ(ResearchQueueStore::shared().lastCounterResetDate(), QDate(2026, 12, 16).startOfDay());

    viewModel->setDailyProcessedCount(4);
    ASSERT_TRUE(runVoidTask(viewModel->resetDailyCounterIfNeeded()));
    EXPECT_EQ(viewModel->dailyProcessedCount(), 4) << "already reset today";

    // A second account on the same machine and day still gets its own reset.
    signUpFounder();
    // The clock has not moved, so a check by date alone would leave the 3 standing.
    viewModel->setDailyProcessedCount(3);
    ASSERT_TRUE(runVoidTask(viewModel->resetDailyCounterIfNeeded()));
    EXPECT_EQ(viewModel->dailyProcessedCount(), 0);

    Clock::setFixedNow(justAfterMidnight);
    viewModel->setDailyProcessedCount(5);
    ASSERT_TRUE(runVoidTask(viewModel->resetDailyCounterIfNeeded()));
    EXPECT_EQ(viewModel->dailyProcessedCount(), 0) << "a new day";
    EXPECT_EQ(ResearchQueueStore::shared().lastCounterResetDate(), QDate(2026, 12, 17).startOfDay());

    runTask(AuthService::shared().signOut());
    viewModel->setDailyProcessedCount(2);
    ASSERT_TRUE(runVoidTask(viewModel->resetDailyCounterIfNeeded()));
    EXPECT_EQ(viewModel->dailyProcessedCount(), 2) << "signed out: nothing to reset";
}

TEST_F(RunLimitsTest, StartUpMessagesRotateEveryTenSecondsAndWrapAround)
{
    const auto viewModel = makeViewModel();
    ProcessingStateManager &state = RunCenter::shared().researchProgress();
    viewModel->startInitializationMessages();
    EXPECT_EQ(state.currentPhase(), CSVUploadViewModel::initializationMessages().first());
    ASSERT_TRUE(viewModel->isMessageTimerRunning());
    // Waiting for a second step shows that the timer repeats; >= allows for a step that passes
    // between two polls.
    ASSERT_TRUE(waitFor([&] { return viewModel->initializationMessageIndex() >= 2; }));
    EXPECT_EQ(state.currentPhase(), CSVUploadViewModel::initializationMessages().at(viewModel->initializationMessageIndex()));

    viewModel->stopProcessing();
    EXPECT_FALSE(viewModel->isMessageTimerRunning());
    const qint64 stoppedAt = viewModel->initializationMessageIndex();
    // Called directly, without the timer, to show that the method itself refuses to move once
    // processing has stopped.
    viewModel->advanceInitializationMessage();
    EXPECT_EQ(viewModel->initializationMessageIndex(), stoppedAt) << "not initialising: nothing moves";

    viewModel->startInitializationMessages();
    // Dismissal does not end the initialising state as stopProcessing() does, so the steps by hand
    // still count. From 0, nineteen steps reach index 19 and the twentieth wraps round to 0.
    viewModel->prepareForDismissal();
    for (int step = 0; step < 19; ++step)
        viewModel->advanceInitializationMessage();
    EXPECT_EQ(viewModel->initializationMessageIndex(), 19);
    viewModel->advanceInitializationMessage();
    EXPECT_EQ(viewModel->initializationMessageIndex(), 0);
    EXPECT_EQ(state.currentPhase(), QStringLiteral("🤖 Running AI core systems..."));
}
