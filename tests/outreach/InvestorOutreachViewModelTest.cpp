// The board's model on the embedded backend: loading past the row cap, moves that are written
// before they show (and only to the founder's own rows), drops on a column, and the run paths
// that start no script.
#include "OutreachFixture.h"

#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "platform/NotificationCenter.h"
#include "services/automation/PythonBridgeService.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"

#include <QMimeData>
#include <QTemporaryDir>

namespace {

// Ids in the order the model holds them, so that comparing two lists checks the order of the cards
// as well as which ones are there.
QStringList boardIds(const InvestorOutreachViewModel &model)
{
    QStringList ids;
    for (const InvestorProfile &investor : model.investors())
        ids.append(investor.id);
    return ids;
}

// A bridge on folders of its own that never finds an environment: the board's paths that start
// no script must not reach it.
class BoardViewModelTest : public OutreachFixture
{
protected:
    // The base fixture is set up first, and the bridge before the model, which receives it as a
    // plain pointer.
    void SetUp() override
    {
        OutreachFixture::SetUp();
        PythonBridgeService::Config config;
        // Both paths are only named inside the temporary folder; nothing is put there.
        config.scriptsSource = folders.filePath(QStringLiteral("scripts"));
        config.agentFolder = folders.filePath(QStringLiteral("agent"));
        bridge = std::make_unique<PythonBridgeService>(config);
        model = std::make_unique<InvestorOutreachViewModel>(bridge.get(), &RunCenter::shared());
    }
    // Undoes SetUp in reverse, so the model is gone before the bridge it points to.
    void TearDown() override
    {
        model.reset();
        bridge.reset();
        OutreachFixture::TearDown();
    }

    QTemporaryDir folders;
    std::unique_ptr<PythonBridgeService> bridge;
    std::unique_ptr<InvestorOutreachViewModel> model;
};

} // namespace

// Writes 1008 rows, of which the last three are marked to stay off the board. Exactly 1005 must
// load: fewer would mean the loading stopped at a cap, more that a marked row came through.
TEST_F(BoardViewModelTest, LoadsEveryMarkedRowPastTheRowCap)
{
    signUpFounder();
    // Empty objects add plain rows. They take places 0 to 1004, so the three marked rows below
    // stand at 1005, 1006 and 1007 in ids.
    QList<QJsonObject> rows(1005, QJsonObject{});
    rows.append(QJsonObject{{QStringLiteral("archived"), true}});
    rows.append(QJsonObject{{QStringLiteral("contact"), false}});
    rows.append(QJsonObject{{QStringLiteral("feedback"), QStringLiteral("Bad Match")}});
    const QStringList ids = addBoardRows(rows);

    // The model counts as loading before its first load, and ends that state when the load is
    // done.
    EXPECT_TRUE(model->isLoading());
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->investors().size(), 1005);
    const QStringList loaded = boardIds(*model);
    EXPECT_FALSE(loaded.contains(ids.at(1005)));
    EXPECT_FALSE(loaded.contains(ids.at(1006)));
    EXPECT_FALSE(loaded.contains(ids.at(1007)));
}

// Nobody signs up here. The load still runs to its end, stops showing as loading, and leaves its
// reason in loadFailure.
TEST_F(BoardViewModelTest, LoadWithoutAUserKeepsTheBoardAndSaysWhy)
{
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    EXPECT_EQ(model->loadFailure().toStdString(), "Your board could not be loaded: you are signed out. Sign in again, then press Retry.");
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(model->investors().isEmpty());
}

TEST_F(BoardViewModelTest, MovesAreWrittenFirstAndOnlyToTheFoundersOwnRows)
{
    const QString founder = signUpFounder();
    const QStringList ids = addBoardRows({QJsonObject{}, QJsonObject{}, QJsonObject{{QStringLiteral("contacted"), QStringLiteral("Won")}}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    // Takes the order from the model rather than from the ids as added, so the test does not
    // depend on how equal rows are sorted.
    QStringList expected = boardIds(*model);
    ASSERT_EQ(expected.size(), 3);
    // A move without a target position goes to the end: whatever place the card has, it is taken
    // out of the expected list and appended.
    const QString moved = ids.at(0);
    expected.removeOne(moved);
    expected.append(moved);

    EXPECT_EQ(runTask(model->updateInvestorStatus(moved, QStringLiteral("Pitched"), std::nullopt)), true);
    EXPECT_EQ(storedRow(QStringLiteral("linkedin_profiles"), moved).value(QStringLiteral("contacted")).toString(), QStringLiteral("Pitched"));
    EXPECT_EQ(boardIds(*model), expected);

    // Another founder holding this board cannot write to it: no row back, nothing moves.
    signOut();
    // The model still holds the first founder's cards, while the session now belongs to somebody
    // else.
    signUpFounder();
    // Position 0 would bring the card to the front, so an unchanged order shows that the refused
    // write moved nothing.
    EXPECT_EQ(runTask(model->updateInvestorStatus(ids.at(1), QStringLiteral("Lost"), 0)), false);
    EXPECT_EQ(boardIds(*model), expected);
    EXPECT_EQ(model->investors().at(expected.indexOf(ids.at(1))).status, QStringLiteral("ToBeContacted"));
    signOut();
    // The row is read as its owner again. Its "contacted" is still no string, so "Lost" never
    // reached the store, and the card's ToBeContacted is what the board shows for a row without a
    // stage.
    signInAgain(founder);
    EXPECT_FALSE(storedRow(QStringLiteral("linkedin_profiles"), ids.at(1)).value(QStringLiteral("contacted")).isString());
}

TEST_F(BoardViewModelTest, ADropOnAColumnWritesItsStatusBeforeTheCardItLandsOn)
{
    signUpFounder();
    const QStringList ids = addBoardRows({QJsonObject{{QStringLiteral("contacted"), QStringLiteral("Contacted")}},
                                          QJsonObject{{QStringLiteral("contacted"), QStringLiteral("Contacted")}}, QJsonObject{}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    // Column 1 is the Contacted column, as its two rows show. It is a view on the same model, not
    // a list of its own.
    BoardColumnModel contacted(model.get(), BoardColumns::all().at(1));
    ASSERT_EQ(contacted.rowCount(), 2);

    QMimeData empty;
    // A drop carries the investor's id as plain text; without text there is nothing to move.
    EXPECT_FALSE(contacted.canDropMimeData(&empty, Qt::CopyAction, -1, -1, {}));
    QMimeData card;
    card.setText(ids.at(2));
    // Row and column of -1 with a valid parent is how Qt reports a drop right on an item. Landing
    // on the card at row 1 puts the new card at row 1 and pushes that one down.
    ASSERT_TRUE(contacted.dropMimeData(&card, Qt::CopyAction, -1, -1, contacted.index(1)));
    // The drop is accepted before the write has finished, so the third card shows up only later.
    ASSERT_TRUE(waitFor([&] { return contacted.rowCount() == 3; }));
    EXPECT_EQ(contacted.investorAt(1).id, ids.at(2));
    EXPECT_EQ(storedRow(QStringLiteral("linkedin_profiles"), ids.at(2)).value(QStringLiteral("contacted")).toString(), QStringLiteral("Contacted"));
}

TEST_F(BoardViewModelTest, RunsThatStartNoScriptLeaveTheProgressAtRest)
{
    signUpFounder();
    // The one investor has had a request already, which leaves a cold run with nobody to contact.
    addBoardRows({QJsonObject{{QStringLiteral("outreach_status"), QStringLiteral("connection request sent")}}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    ProcessingStateManager &state = RunCenter::shared().outreachProgress();

    // Preparing alone shows the progress and starts the refresh timer. Executing then finds no
    // work and has to take both back.
    model->prepareForOutreach(OutreachType::Cold);
    EXPECT_TRUE(model->isShowingProgressUI());
    EXPECT_TRUE(model->isRefreshTimerActive());
    EXPECT_EQ(state.progressMessage(), QStringLiteral("Initiating..."));
    ASSERT_TRUE(runVoidTask(model->executePendingOutreach()));
    EXPECT_FALSE(model->isShowingProgressUI());
    EXPECT_FALSE(model->isRefreshTimerActive());
    EXPECT_FALSE(state.isProcessing());
    EXPECT_FALSE(state.isEstimating());

    // A stop while the browser warning is open: confirming afterwards starts nothing.
    model->prepareForOutreach(OutreachType::Warm);
    // Drops the pending run. The execute after it must find nothing to start, and must leave the
    // cancel message standing.
    model->stopProcessing();
    ASSERT_TRUE(runVoidTask(model->executePendingOutreach()));
    EXPECT_EQ(state.progressMessage(), QStringLiteral("Process cancelled by user"));
    EXPECT_FALSE(model->isRefreshTimerActive());
    EXPECT_FALSE(state.isEstimating());
}

// The progress notification is shared, so lines can arrive while the board has no run of its own.
// Neither an ERROR nor a FINISHED may then overwrite the message already there.
TEST_F(BoardViewModelTest, OtherRunsProgressLinesLeaveTheBoardAlone)
{
    signUpFounder();
    ProcessingStateManager &state = RunCenter::shared().outreachProgress();
    state.setProgressMessage(QStringLiteral("Researching 2 of 5"));
    NotificationCenter::shared().post(PythonBridgeService::AutomationProgress,
                                      {{QStringLiteral("phase"), QStringLiteral("ERROR")}, {QStringLiteral("message"), QStringLiteral("boom")}});
    NotificationCenter::shared().post(PythonBridgeService::AutomationProgress, {{QStringLiteral("phase"), QStringLiteral("FINISHED")}});
    EXPECT_EQ(state.progressMessage(), QStringLiteral("Researching 2 of 5"));

    // Appearing with no child running clears what is left of an earlier run.
    model->appear();
    EXPECT_EQ(state.progressMessage(), QStringLiteral("Ready"));
    EXPECT_FALSE(model->isShowingProgressUI());
}
