// The shortlist end to end: links typed into "Add Investors" join the research queue, a batch of
// the processing queue researches them after the browser warning (the real research script on a
// demo source folder, writing to the embedded backend) and the researched investors show; rows of
// a CSV that skips research show at once, and the row actions (contact, rerun, delete) reach the
// backend.
#include "ResearchRunFixture.h"

#include "DemoInvestorGenerator.h"
#include "features/shortlist/InvestorRowView.h"
#include "features/shortlist/InvestorTableHeaderRow.h"
#include "features/shortlist/InvestorTableImports.h"
#include "features/shortlist/InvestorTableList.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ShortlistColumns.h"
#include "features/shortlist/ShortlistTableModel.h"
#include "services/auth/AuthService.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/runs/RunCenter.h"
#include "services/research/ResearchQueueStore.h"
#include "services/research/ShortlistedPeople.h"
#include "support/FileDialogs.h"
#include "support/RunTask.h"
#include "ui/NoticeStrip.h"
#include "ui/OverlayHost.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace shortlist_research_end_to_end {

// Finds the button by name and clicks it through its own click(), which does nothing on a disabled
// button; hence the check that it is visible and enabled. A null parent fails with the button's
// name instead of crashing. The assertions leave this helper only, not the test.
void clickButton(QWidget *parent, const QString &name)
{
    auto *button = parent ? parent->findChild<QAbstractButton *>(name) : nullptr;
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString();
    button->click();
}

// Takes null as "not shown", so a wait can poll a popup before the screen has one.
bool presented(OverlayHost *popup)
{
    return popup && popup->isPresented();
}

// The link is taken by value because a coroutine outlives the call that starts it: the copy lives
// in its frame, where a reference could dangle once it is suspended. single() asks for exactly one
// row, so a link with no row comes back as an error.
QCoro::Task<BackendResult<QueryResponse>> storedShortlistRow(QString link)
{
    BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("profile_url"), link).single();
    co_return co_await query.execute();
}

// The founder's row of this profile link, as the backend holds it.
QJsonObject storedRowOf(const QString &link)
{
    // Blocks until the query is answered. If it fails, the failure is recorded and an empty object
    // returned, whose fields then read as an empty string or false.
    const auto answer = runTask(storedShortlistRow(link));
    EXPECT_TRUE(answer && answer->ok()) << link.toStdString();
    return answer && answer->ok() ? answer->value().object() : QJsonObject();
}

// Compares links as exact text and returns null when no row matches. The pointer is for use at
// once, since a refresh may replace the list behind it; the tests therefore look the investor up
// again after each wait.
const Investor *shownInvestor(const InvestorTableView &screen, const QString &link)
{
    for (const Investor &investor : screen.filteredInvestors()) {
        if (investor.linkedInUrl == link)
            return &investor;
    }
    return nullptr;
}

// A click on the contact tag of this investor's row, where the founder clicks it.
void clickContactTag(InvestorTableView &screen, const QString &link)
{
    QListView *list = screen.table()->listView();
    auto *rows = qobject_cast<ShortlistTableModel *>(list->model());
    ASSERT_NE(rows, nullptr);
    for (int row = 0; row < rows->rowCount(); ++row) {
        // The kind has to be tested first: queued placeholder rows share the table, and only an
        // investor row has an investor to ask for.
        if (rows->kind(row) != ShortlistTableModel::RowKind::Investor || rows->investorAt(row).linkedInUrl != link)
            continue;
        const QRect cell = list->visualRect(rows->index(row));
        // As wide as the columns together, not as the list, so that the contact tag's rectangle is
        // worked out from the same shape as the drawn row.
        const QRect drawn(cell.topLeft(), QSize(ShortlistColumns::columns().rowWidth(), cell.height()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, InvestorRowView::contactRect(drawn).center());
        return;
    }
    // Reached only when the loop found no such row; a click returns before this.
    FAIL() << "no row shows " << link.toStdString();
}

// Ticks the investor's row and picks the selection menu's action that starts with `text`.
void runSelectionAction(InvestorTableView &screen, const QString &link, const QString &text)
{
    const Investor *investor = shownInvestor(screen, link);
    ASSERT_NE(investor, nullptr) << link.toStdString();
    // Replaces the whole selection with this one investor, so the action cannot touch other rows.
    screen.viewModel()->setSelectedInvestors({investor->supabaseId()});
    InvestorTableHeaderRow *header = screen.table()->headerRow();
    // The menu is rebuilt by hand because it is never opened here, and its actions have to match
    // the selection just made.
    header->rebuildSelectionMenu();
    for (QAction *action : header->selectionMenu()->actions()) {
        // Matched by its beginning, so whatever follows in the label does not matter. Triggering a
        // disabled action would do nothing, so being enabled is asserted first.
        if (action->text().startsWith(text)) {
            ASSERT_TRUE(action->isEnabled()) << text.toStdString();
            action->trigger();
            return;
        }
    }
    FAIL() << "no action " << text.toStdString();
}

} // namespace shortlist_research_end_to_end

using namespace shortlist_research_end_to_end;

// Adds the common way to start a queue's research. Tests that need to check the steps in between
// walk through them on their own.
class ShortlistResearchEndToEndTest : public ResearchRunFixture
{
protected:
    // The shortlist shown, its queue's research started from the queue's popup.
    void startQueueResearch(InvestorTableView &screen)
    {
        // The queue gets the fixture's bridge before anything can start a batch. The method
        // returns once the start button is clicked, not once the research runs, so callers wait
        // for the sign of progress they need.
        screen.processingQueue()->setAutomationBridge(&bridge->bridge());
        screen.resize(1400, 900);
        screen.show();
        ASSERT_TRUE(waitFor([&] { return !screen.viewModel()->isLoading(); }));
        clickButton(&screen, QStringLiteral("queueStatusButton"));
        ASSERT_TRUE(waitFor([&] { return presented(screen.processingQueuePopup()); }));
        clickButton(screen.processingQueuePopup(), QStringLiteral("startResearchButton"));
    }
};

TEST_F(ShortlistResearchEndToEndTest, TypedLinksAreQueuedResearchedAfterTheWarningAndShown)
{
    // With a batch size of 2, the three links take more than one batch, 2 and then 1, though
    // research is started by a single click. The daily limit of 10 stays clear of the four people
    // researched in all.
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("2")}, {QStringLiteral("daily_limit"), QStringLiteral("10")}});
    // The fourth is queued once the first run has ended.
    const QStringList sourced = demoSourceLinks(4);
    const QStringList links = sourced.mid(0, 3);
    QStringList names;
    // The names the demo source gives the first three people. Only links are typed in, so these
    // names can reach the screen through research alone.
    for (const QJsonObject &investor : DemoInvestorGenerator().generate(4).mid(0, 3))
        names.append(investor.value(QStringLiteral("name")).toString());

    InvestorTableView screen;
    screen.processingQueue()->setAutomationBridge(&bridge->bridge());
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(waitFor([&] { return !screen.viewModel()->isLoading(); }));
    EXPECT_TRUE(screen.filteredInvestors().isEmpty());

    clickButton(&screen, QStringLiteral("addInvestorsButton"));
    ASSERT_TRUE(presented(screen.addInvestorsTriagePopup()));
    clickButton(screen.addInvestorsTriagePopup(), QStringLiteral("addLinkedInLinksOption"));
    ASSERT_TRUE(waitFor([&] { return presented(screen.manualLinkedInEntryPopup()); }));
    OverlayHost *entry = screen.manualLinkedInEntryPopup();
    auto *field = entry->findChild<QLineEdit *>(QStringLiteral("linkedInUrlField"));
    ASSERT_NE(field, nullptr);
    // Typing appends to what the field holds, so each added link has to leave it empty; otherwise
    // the next link would be joined to the last.
    for (const QString &link : links) {
        QTest::keyClicks(field, link);
        clickButton(entry, QStringLiteral("addUrlButton"));
        EXPECT_TRUE(field->text().isEmpty()) << link.toStdString();
    }
    // The links gathered in the popup join the research queue only with this click, and have to
    // arrive there in the order they were typed.
    clickButton(entry, QStringLiteral("addToQueueButton"));
    ASSERT_TRUE(waitFor([&] { return presented(screen.processingQueuePopup()); }));
    EXPECT_EQ(queuedLinks(), links);
    EXPECT_FALSE(screen.processingQueue()->isProcessing()) << "research waits for the founder";

    clickButton(screen.processingQueuePopup(), QStringLiteral("startResearchButton"));
    // The batch's view model appears once the start has been accepted; until then the checks on
    // the finished run would have nothing to wait for.
    ASSERT_TRUE(waitFor([&] { return screen.processingQueue()->batchViewModel() != nullptr; }));

    // Three things have to hold together. The rows alone could all be shown while the run is still
    // closing down, and the next run can start only once the queue has stopped and the shared
    // research hold is free.
    ASSERT_TRUE(waitFor(
        [&] {
            return screen.filteredInvestors().size() == links.size() && !screen.processingQueue()->isProcessing()
                && !RunCenter::shared().isResearchHeld();
        },
        180s))
        << screen.filteredInvestors().size() << " shown; queue: " << screen.processingQueue()->statusMessage().toStdString();
    QStringList shownNames;
    QStringList shownLinks;
    for (const Investor &investor : screen.filteredInvestors()) {
        shownNames.append(investor.name);
        shownLinks.append(investor.linkedInUrl);
    }
    // Compared without order, since this test is about who arrives and not about how the table
    // sorts them.
    EXPECT_THAT(shownNames, ::testing::UnorderedElementsAreArray(names));
    EXPECT_THAT(shownLinks, ::testing::UnorderedElementsAreArray(links));
    EXPECT_EQ(researchedToday(), 3);
    const auto *notice = screen.findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"));
    ASSERT_TRUE(notice);
    // The line may appear a little after the last row, so it is waited for; its tone is read only
    // once the text is right.
    EXPECT_TRUE(waitFor([&] { return notice->isVisible() && notice->message() == u"Research finished: 3 investors researched."; }))
        << "the run ends in words: " << notice->message().toStdString();
    EXPECT_EQ(notice->tone(), NoticeStrip::Tone::Done) << "a finished run is no warning";
    // The store is emptied by a later sync and not by the run itself, so the links may stay in it
    // for a moment after the research ends.
    ASSERT_TRUE(waitFor([] { return ResearchQueueStore::shared().entries().isEmpty(); })) << "the sync takes researched links out of the queue";

    // The next run: while it runs, the line of the last one is gone; its own end says its count.
    clickButton(&screen, QStringLiteral("addInvestorsButton"));
    ASSERT_TRUE(presented(screen.addInvestorsTriagePopup()));
    clickButton(screen.addInvestorsTriagePopup(), QStringLiteral("addLinkedInLinksOption"));
    ASSERT_TRUE(waitFor([&] { return presented(screen.manualLinkedInEntryPopup()); }));
    QTest::keyClicks(screen.manualLinkedInEntryPopup()->findChild<QLineEdit *>(QStringLiteral("linkedInUrlField")), sourced.at(3));
    clickButton(screen.manualLinkedInEntryPopup(), QStringLiteral("addUrlButton"));
    clickButton(screen.manualLinkedInEntryPopup(), QStringLiteral("addToQueueButton"));
    ASSERT_TRUE(waitFor([&] { return presented(screen.processingQueuePopup()); }));
    clickButton(screen.processingQueuePopup(), QStringLiteral("startResearchButton"));
    // The run has to be under way before the old line is checked, because it is the new run that
    // takes it away.
    ASSERT_TRUE(waitFor([&] { return screen.processingQueue()->isProcessing(); }));
    EXPECT_FALSE(notice->isVisible()) << "the line spoke of the run before";
    // The count is that of this run, 1, not the day's total of 4, and the wording changes to the
    // singular.
    EXPECT_TRUE(waitFor([&] { return notice->isVisible() && notice->message() == u"Research finished: 1 investor researched."; }, 180s))
        << notice->message().toStdString();
    EXPECT_EQ(notice->tone(), NoticeStrip::Tone::Done);
}

TEST_F(ShortlistResearchEndToEndTest, ASkipResearchImportShowsAtOnceAndItsRowsAreMarkedRerunAndDeleted)
{
    writeFounderRow({});
    const QStringList links = demoSourceLinks(3);
    // The name the demo source has for the second link, index 1. The rerun further down has to put
    // it in place of "Typed name 1".
    const QString researchedName = DemoInvestorGenerator().generate(2).at(1).value(QStringLiteral("name")).toString();
    // The connect note is quoted and holds both a comma and a line break. A reader that split at
    // each of them would find more than four columns and more than three rows.
    QByteArray csv = "LinkedIn,Name,Connect note,Cold note\r\n";
    for (int index = 0; index < links.size(); ++index)
        csv += links.at(index).toUtf8() + ",Typed name " + QByteArray::number(index) + ",\"Hi,\r\nglad to meet\",Cold note\r\n";
    const QUrl file = writeCsv(QStringLiteral("messages.csv"), csv);

    InvestorTableView screen;
    screen.processingQueue()->setAutomationBridge(&bridge->bridge());
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(waitFor([&] { return !screen.viewModel()->isLoading(); }));

    clickButton(&screen, QStringLiteral("addInvestorsButton"));
    ASSERT_TRUE(presented(screen.addInvestorsTriagePopup()));
    clickButton(screen.addInvestorsTriagePopup(), QStringLiteral("uploadCsvOption"));
    QFileDialog *dialog = FileDialogs::waitForActive();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("shortlistFileImporter"));
    FileDialogs::accept(dialog, file.toLocalFile());
    ASSERT_TRUE(waitFor([&] { return presented(screen.columnSelector()); }));
    OverlayHost *chooser = screen.columnSelector();
    // Switched on before the columns are chosen, so that the import takes the messages from the
    // file and sends nobody to research.
    clickButton(chooser, QStringLiteral("skipResearchToggle"));
    // The chooser asks for one column at a time, and each choice has to be confirmed. The file's
    // columns stand in the order of the questions, link, name, connect note, cold note, so step 2
    // picks column 2. The fourth confirmation starts the import.
    for (int column = 0; column < 4; ++column) {
        clickButton(chooser, QStringLiteral("columnRow_%1").arg(column));
        clickButton(chooser, QStringLiteral("confirmButton"));
    }
    ASSERT_TRUE(waitFor([&] { return screen.filteredInvestors().size() == links.size(); }));
    const auto *notice = screen.findChild<NoticeStrip *>(QStringLiteral("shortlistImportNotice"));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->message(), u"Added 3 people to your shortlist with your messages.");
    for (const QString &link : links) {
        ASSERT_NE(shownInvestor(screen, link), nullptr) << link.toStdString();
        // The stored reason is the marker by which these rows are later told apart from researched
        // ones.
        EXPECT_EQ(storedRowOf(link).value(QStringLiteral("reason")).toString(), ShortlistedPeople::researchDoneByUser);
    }
    EXPECT_EQ(shownInvestor(screen, links[0])->name, QStringLiteral("Typed name 0"));
    // An empty queue and a day's count of 0 together show that the import neither queued nor
    // researched anyone.
    EXPECT_TRUE(queuedLinks().isEmpty()) << "nothing was sent to research";
    EXPECT_EQ(researchedToday(), 0);

    // Contact: imported rows come marked for contact; each click on the tag is written and shown.
    EXPECT_TRUE(shownInvestor(screen, links[0])->reachedOut);
    // The first click turns the mark off and the second turns it on again. The row ends as it
    // began, which the check after the rerun relies on.
    for (const bool contact : {false, true}) {
        clickContactTag(screen, links[0]);
        // Each poll asks the backend anew, so this passes only once the change is stored; the next
        // line then waits for the screen to show it.
        ASSERT_TRUE(waitFor([&] { return storedRowOf(links[0]).value(QStringLiteral("contact")).toBool() == contact; })) << contact;
        ASSERT_TRUE(waitFor([&] { return shownInvestor(screen, links[0])->reachedOut == contact; })) << contact;
    }

    // Rerun: the research pipeline (which reads today's count from the founder's row) replaces
    // the typed-in row's research, counts it for the day and shows it.
    runSelectionAction(screen, links[1], QStringLiteral("Rerun Investor Research"));
    // Waiting first for the hold to be taken matters: it is still free right after the click, so
    // the wait for its release would otherwise pass before the rerun had begun.
    ASSERT_TRUE(waitFor([&] { return RunCenter::shared().isResearchHeld(); }));
    ASSERT_TRUE(waitFor([&] { return !RunCenter::shared().isResearchHeld(); }, 120s));
    EXPECT_FALSE(screen.viewModel()->error().has_value()) << screen.viewModel()->error().value_or(QString()).toStdString();
    // The finished rerun leaves no row ticked, so the delete below starts from a clean selection.
    EXPECT_TRUE(screen.viewModel()->selectedInvestors().isEmpty());
    ASSERT_TRUE(waitFor([&] { return researchedToday() == 1; })) << screen.processingQueue()->statusMessage().toStdString();
    ASSERT_TRUE(waitFor([&] { return shownInvestor(screen, links[1]) && shownInvestor(screen, links[1])->name == researchedName; }));
    // The marker has to be gone from the stored row too, or the person would still count as
    // imported without research.
    EXPECT_NE(storedRowOf(links[1]).value(QStringLiteral("reason")).toString(), ShortlistedPeople::researchDoneByUser);
    ASSERT_NE(shownInvestor(screen, links[1]), nullptr);
    EXPECT_EQ(shownInvestor(screen, links[1])->name, researchedName);
    EXPECT_TRUE(shownInvestor(screen, links[0])->reachedOut) << "a rerun of one row leaves the others alone";

    // Delete: the row is archived, leaves the list and stays out after a reload.
    runSelectionAction(screen, links[2], QStringLiteral("Delete Selected"));
    ASSERT_TRUE(waitFor([&] { return shownInvestor(screen, links[2]) == nullptr; }));
    // The row can still be read from the backend, so deleting only marks it; a row really removed
    // would make this lookup fail.
    EXPECT_TRUE(storedRowOf(links[2]).value(QStringLiteral("archived")).toBool());
    // Loads the list afresh from the backend, which shows that the row is left out there and was
    // not merely dropped from the screen. Two of the three rows remain.
    ASSERT_TRUE(runVoidTask(screen.viewModel()->loadInvestors()));
    EXPECT_EQ(screen.filteredInvestors().size(), 2);
    EXPECT_EQ(shownInvestor(screen, links[2]), nullptr);
}

// A queue longer than the table merges row by row shows as placeholder rows while its batch runs:
// the refreshes that change nothing tell the list nothing, and a queued person researched
// meanwhile leaves the rows without the table being reset or the others reordered.
TEST_F(ShortlistResearchEndToEndTest, ALongQueueShowsAsRowsWhileItsBatchRunsAndLosesOnlyTheResearched)
{
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("2")}, {QStringLiteral("daily_limit"), QStringLiteral("10")}});
    // The batch has to keep running while the list is watched, so this test puts its own script in
    // place of the usual one; the last line checks that the queue is still at work.
    ASSERT_NO_FATAL_FAILURE(useResearchScript(QStringLiteral("research_until_stopped.py")));
    QStringList links;
    // Forty past the longest queue the table merges row by row, so the queue is still over that
    // limit after one person has left it.
    for (qsizetype index = 0; index < ShortlistTableModel::longestMergedQueue + 40; ++index)
        links.append(QStringLiteral("https://www.linkedin.com/in/long-queue-%1").arg(index));
    queue(links);

    InvestorTableView screen;
    ASSERT_NO_FATAL_FAILURE(startQueueResearch(screen));
    // The batch's view model can be there before its script is, so the wait also asks for the
    // running process.
    ASSERT_TRUE(waitFor([&] { return screen.processingQueue()->batchViewModel() && screen.processingQueue()->batchViewModel()->currentProcess(); }, 120s))
        << screen.processingQueue()->statusMessage().toStdString();

    auto *rows = qobject_cast<ShortlistTableModel *>(screen.table()->listView()->model());
    ASSERT_NE(rows, nullptr);
    // Reads the model anew on each call, so the waits below compare what the table holds at that
    // moment, order included.
    auto shownQueue = [rows] { return linksOf(rows->queued()); };
    ASSERT_TRUE(waitFor([&] { return shownQueue() == links; }, 60s)) << rows->queued().size() << " queued rows";
    EXPECT_EQ(rows->kind(0), ShortlistTableModel::RowKind::Queued);

    // Set up only after the whole queue is shown, so the insertions that filled the table are not
    // counted.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy insertions(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy refreshes(screen.processingQueue(), &ProcessingQueueManager::stateChanged);
    // Several refreshes have to pass before the counts mean anything; with none, zero changes
    // would prove nothing.
    ASSERT_TRUE(waitFor([&] { return refreshes.size() >= 3; }, 60s));
    EXPECT_EQ(resets.size() + changes.size() + insertions.size() + removals.size(), 0) << "refreshes that change nothing tell the list nothing";

    // One queued person is researched by another way: the next count leaves that row out.
    const QString researched = links.at(links.size() / 2);
    addResearchedRow(researched, {{QStringLiteral("reason"), QStringLiteral("Backs lab tools")}});
    QStringList expected = links;
    expected.removeOne(researched);
    // The same links in the same order with one left out. Rows may be removed to get there, but
    // the model must not be reset.
    ASSERT_TRUE(waitFor([&] { return shownQueue() == expected; }, 60s)) << rows->queued().size() << " queued rows";
    EXPECT_EQ(resets.size(), 0);
    EXPECT_TRUE(screen.processingQueue()->isProcessing());
}

// A batch of the queue whose profiles all fail for one reason the script knows: the queue's line
// says that reason and the step that mends it, and each queued row says that its research failed
// and why.
TEST_F(ShortlistResearchEndToEndTest, ABatchWhoseProfilesAllFailSaysWhyOnTheQueueLineAndOnEachRow)
{
    writeFounderRow({{QStringLiteral("batch_size"), QStringLiteral("5")}, {QStringLiteral("daily_limit"), QStringLiteral("10")}});
    // Each round gets its own source folder, queue and screen, so a reason left over from one case
    // cannot satisfy the next.
    for (const FailingRun &test : failingRuns()) {
        SCOPED_TRACE(test.name);
        useSourceFolder(test.sourceFolder);
        // Links whose research failed stay in the queue, as the rows checked below show, so the
        // last round's have to be cleared first.
        ResearchQueueStore::shared().clear();
        queue(test.links);
        InvestorTableView screen;
        ASSERT_NO_FATAL_FAILURE(startQueueResearch(screen));
        // The problem text is filled in once the batch has failed, so its presence ends the wait
        // without tying it to any one reason.
        ASSERT_TRUE(waitFor([&] { return !screen.processingQueue()->batchProblem().isEmpty(); }, 120s))
            << screen.processingQueue()->statusMessage().toStdString();
        // The run has to be fully over before the texts are read and before the next round starts
        // another.
        EXPECT_TRUE(waitForRunToSettle());

        auto *line = screen.processingQueuePopup()->findChild<QLabel *>(QStringLiteral("queueStatusLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QStringLiteral("Research failed: ") + test.runReason());
        auto *rows = screen.processingQueuePopup()->findChild<QListView *>(QStringLiteral("queuedInvestorList"));
        ASSERT_NE(rows, nullptr);
        // Joins each row's link with its tooltip, so a single comparison covers the number of
        // rows, their order, and that each reason stands beside its own link.
        QStringList shown;
        for (int row = 0; row < rows->model()->rowCount(); ++row)
            shown.append(rows->model()->index(row, 0).data().toString() + QStringLiteral(" | ")
                         + rows->model()->index(row, 0).data(Qt::ToolTipRole).toString());
        QStringList expected;
        // The rows carry rowReason and the line above them runReason: the two texts are separate,
        // and each is checked in its own place.
        for (const QString &link : test.links)
            expected.append(link + QStringLiteral(" | Research failed: ") + test.rowReason());
        EXPECT_EQ(shown, expected);
    }
}
