// The session's run records: one research run and one outreach run at a time, a record ends
// with its run object, an outcome waits until a screen of its flow takes it, and a sign-out stops
// every run and keeps nothing of the account that went.
#include "services/runs/RunCenter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

// Research and outreach each have one place, shared by different kinds of run: a long list run
// keeps out a shortlist rerun, and a warm run keeps out a cold one. Bulk matching takes neither
// place.
TEST(RunCenterTest, OneResearchRunAndOneOutreachRunAtATimeBesideRunsOfOtherKinds)
{
    RunCenter center;
    // Plain objects will do as runners, because the centre tells runs apart by their object.
    // Declared after the centre, they are destroyed before it, so runs still open at the end of
    // the test close while the centre exists.
    QObject longList, shortlist, matching, board, workflowStepThree;

    RunRecord *research = center.beginRun(RunKind::LongListResearch, &longList);
    ASSERT_NE(research, nullptr);
    EXPECT_EQ(center.beginRun(RunKind::LongListResearch, &longList), research) << "the runner gets its record back";
    EXPECT_EQ(center.beginRun(RunKind::ShortlistRerun, &shortlist), nullptr) << "a second research run is refused";
    ASSERT_NE(center.beginRun(RunKind::BulkMatching, &matching), nullptr);
    RunRecord *warm = center.beginRun(RunKind::WarmOutreach, &board);
    ASSERT_NE(warm, nullptr) << "outreach runs beside research";
    EXPECT_EQ(center.beginRun(RunKind::WarmOutreach, &board), warm);
    // One script drives the founder's LinkedIn account at a time, whichever kind and screen.
    EXPECT_EQ(center.beginRun(RunKind::ColdOutreach, &workflowStepThree), nullptr) << "a second outreach run is refused";

    EXPECT_EQ(center.researchHolder(), &longList);
    EXPECT_EQ(center.runIn(RunFlow::Search)->runner(), &matching);
    EXPECT_EQ(center.runIn(RunFlow::Outreach), warm);
    // Seven calls to beginRun leave three records: the two repeats and the two refusals added
    // none.
    EXPECT_EQ(center.runs().size(), 3);

    // A run is ended by naming its runner. The flag goes with the record, so the rerun refused
    // above is now accepted.
    center.endRun(&longList);
    EXPECT_FALSE(center.isResearchHeld());
    EXPECT_NE(center.beginRun(RunKind::ShortlistRerun, &shortlist), nullptr);
    center.endRun(&board);
    ASSERT_NE(center.beginRun(RunKind::ColdOutreach, &workflowStepThree), nullptr);
    EXPECT_EQ(center.runOf(RunKind::ColdOutreach)->flow(), RunFlow::Outreach);
}

TEST(RunCenterTest, ResearchAndBoardRunsShareTheirProgressEveryOtherRunHasItsOwn)
{
    RunCenter center;
    QObject research, cold, deck, inbox;
    // Addresses are compared, because equal contents would not show whether two runs report to the
    // same object.
    EXPECT_EQ(&center.beginRun(RunKind::WorkflowResearch, &research)->progress(), &center.researchProgress());
    EXPECT_EQ(&center.beginRun(RunKind::ColdOutreach, &cold)->progress(), &center.outreachProgress());
    ProcessingStateManager &deckProgress = center.beginRun(RunKind::DeckReview, &deck)->progress();
    ProcessingStateManager &inboxProgress = center.beginRun(RunKind::InboxAgents, &inbox)->progress();
    EXPECT_NE(&deckProgress, &inboxProgress);
    EXPECT_NE(&deckProgress, &center.researchProgress());
    EXPECT_NE(&deckProgress, &center.outreachProgress());
}

TEST(RunCenterTest, ARunObjectThatGoesEndsItsRecordAndLetsTheResearchGo)
{
    RunCenter center;
    QSignalSpy ended(&center, &RunCenter::runEnded);
    auto screenModel = std::make_unique<QObject>();
    ASSERT_NE(center.beginRun(RunKind::ShortlistResearch, screenModel.get()), nullptr);

    // No endRun() here: destroying the runner has to close the record by itself, and before
    // reset() returns, since no event loop runs ahead of the checks.
    screenModel.reset();

    EXPECT_FALSE(center.isResearchHeld());
    EXPECT_TRUE(center.runs().isEmpty());
    ASSERT_EQ(ended.size(), 1);
    // The signal carries the flow, so a listener can tell which screen is concerned although the
    // record has already left runs().
    EXPECT_EQ(ended.first().at(0).value<RunFlow>(), RunFlow::Shortlist);
    EXPECT_FALSE(center.hasOutcome(RunFlow::Shortlist)) << "a run that said nothing leaves nothing to show";
}

TEST(RunCenterTest, ARunObjectThatGoesMidRunLeavesNoProgressRunning)
{
    RunCenter center;
    auto research = std::make_unique<QObject>();
    auto cold = std::make_unique<QObject>();
    // The flag is set through the record and read below through the centre. This shared progress
    // outlives the run, so a flag left on would show work going on with no runner left to clear
    // it.
    center.beginRun(RunKind::LongListResearch, research.get())->progress().setIsProcessing(true);
    center.beginRun(RunKind::ColdOutreach, cold.get())->progress().setIsProcessing(true);

    research.reset();
    EXPECT_FALSE(center.researchProgress().isProcessing());
    EXPECT_TRUE(center.outreachProgress().isProcessing()) << "the cold run goes on";

    cold.reset();
    EXPECT_FALSE(center.outreachProgress().isProcessing());
    // A warm run after a cold one: the place is freed for either kind, not just for the kind that
    // held it.
    QObject warm;
    EXPECT_NE(center.beginRun(RunKind::WarmOutreach, &warm), nullptr) << "the account is free again";
}

TEST(RunCenterTest, AnOutcomeWaitsForTheFirstScreenOfItsFlowOnly)
{
    RunCenter center;
    QObject matching, deck;
    center.beginRun(RunKind::BulkMatching, &matching);
    center.beginRun(RunKind::DeckReview, &deck);

    // The outcome is filed under the flow of the run's kind, here Search for bulk matching, which
    // is where takeOutcome() looks for it below.
    center.endRun(&matching, RunOutcome{RunEnd::Stopped, QStringLiteral("Matching stopped: 40 of 1000 matched.")});
    center.endRun(&deck);

    EXPECT_FALSE(center.hasOutcome(RunFlow::PitchDeck)) << "a review whose screen showed its end keeps none";
    // Taking an outcome also removes it, whereas hasOutcome() only looks.
    const std::optional<RunOutcome> shown = center.takeOutcome(RunFlow::Search);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->end, RunEnd::Stopped);
    EXPECT_EQ(shown->message, QStringLiteral("Matching stopped: 40 of 1000 matched."));
    EXPECT_FALSE(center.takeOutcome(RunFlow::Search)) << "a second screen does not show it again";
}

TEST(RunCenterTest, ASignOutStopsEveryRunOnceAndKeepsNoOutcomeOfTheAccountThatWent)
{
    RunCenter center;
    QObject research, board, earlier;
    int researchStops = 0;
    // This callback counts but does not end the run, so the record is still open at the second
    // endSession() and would show a repeated stop as a count of 2.
    center.beginRun(RunKind::LongListResearch, &research, [&] { ++researchStops; });
    // The board's run ends at once when stopped, while the centre is still asking the others.
    center.beginRun(RunKind::WarmOutreach, &board,
                    [&] { center.endRun(&board, RunOutcome{RunEnd::Stopped, QStringLiteral("Stopped")}); });
    // Already over before the sign-out, with its outcome still waiting to be taken.
    center.beginRun(RunKind::InboxAgents, &earlier);
    center.endRun(&earlier, RunOutcome{RunEnd::Failed, QStringLiteral("The inbox could not be read.")});

    // The board's callback calls endRun() from inside this call, so a record disappears while the
    // centre is going through its runs; the walk has to withstand that.
    center.endSession();
    center.endSession();

    EXPECT_EQ(researchStops, 1);
    EXPECT_TRUE(center.runOf(RunKind::LongListResearch)->isStopRequested());
    EXPECT_EQ(center.runOf(RunKind::WarmOutreach), nullptr);
    // The research run reports only after the sign-out, and its outcome must be dropped although
    // the record was still open.
    center.endRun(&research, RunOutcome{RunEnd::Stopped, QStringLiteral("Processing stopped by user")});
    // One flow for each moment an outcome can arrive: after the sign-out, during it and before it.
    for (RunFlow flow : {RunFlow::LongList, RunFlow::Outreach, RunFlow::Inbox})
        EXPECT_FALSE(center.hasOutcome(flow));
}

// A run made of parts (the workflow's batches, with its checks between them) keeps one record and
// the research flag from its first part to its end: no other research starts between its parts,
// its Stop reaches the part going on and the run, and its end waits for a part still ending.
TEST(RunCenterTest, ARunInPartsHoldsItsRecordAndTheFlagBetweenItsParts)
{
    RunCenter center;
    // Counts how often the flag changes hands over the whole test, so a flicker between two parts
    // would show up at the end.
    QSignalSpy held(&center, &RunCenter::researchHeldChanged);
    QObject workflow, longList, otherRun;
    int runStops = 0;
    int partStops = 0;
    RunRecord *record = center.beginRun(RunKind::WorkflowResearch, &workflow, [&] { ++runStops; });
    ASSERT_NE(record, nullptr);

    for (int batch = 0; batch < 2; ++batch) {
        auto part = std::make_unique<QObject>();
        // A part gets the run's own record instead of a new one, and the record can be found from
        // the part as well.
        EXPECT_EQ(center.beginPart(record, part.get(), [&] { ++partStops; }), record);
        EXPECT_EQ(center.recordOf(part.get()), record);
        EXPECT_EQ(center.beginPart(record, &otherRun, {}), nullptr) << "one part at a time";
        center.researchProgress().setIsProcessing(true);
        // The first part ends through endRun(), the second by being destroyed; both must detach
        // the part and leave the run open.
        if (batch == 0)
            center.endRun(part.get());
        else
            part.reset();
        EXPECT_EQ(record->part(), nullptr);
        EXPECT_EQ(center.researchRecord(), record) << "the run holds its record between its parts";
        EXPECT_TRUE(center.researchProgress().isProcessing()) << "a part that goes leaves the progress to the run";
        EXPECT_EQ(center.beginRun(RunKind::LongListResearch, &longList), nullptr) << "no other research between the parts";
    }

    auto last = std::make_unique<QObject>();
    center.beginPart(record, last.get(), [&] { ++partStops; });
    // One stop reaches both callbacks. A partStops of 1 also shows that the two earlier parts'
    // callbacks are no longer called.
    record->requestStop();
    EXPECT_EQ(partStops, 1);
    EXPECT_EQ(runStops, 1);
    // The run's own object lets go first, with a part still attached, so the record passes to that
    // part, which becomes its runner.
    center.endRun(&workflow);
    EXPECT_EQ(center.researchRecord(), record) << "the part still ending keeps the record";
    EXPECT_EQ(record->runner(), last.get());
    EXPECT_EQ(center.beginPart(record, &otherRun, {}), nullptr) << "a run that has let go takes no part";
    // With the last part gone nothing holds the record: the flag is released, and the progress
    // switched on in the loop is cleared at last.
    last.reset();
    EXPECT_FALSE(center.isResearchHeld());
    EXPECT_FALSE(center.researchProgress().isProcessing());
    // Neither the change of parts nor the handover to the last one may emit the signal; a listener
    // sees one unbroken hold.
    ASSERT_EQ(held.size(), 2) << "taken once, let go once";
    EXPECT_TRUE(held.at(0).at(0).toBool());
    EXPECT_FALSE(held.at(1).at(0).toBool());
}
