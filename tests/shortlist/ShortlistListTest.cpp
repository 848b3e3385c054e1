// The shortlist's list as the founder uses it: it keeps its place through refreshes, a contact
// toggle and an expanded row; a row opens the detail sheet; the queue popup removes a row and
// clears the queue; the score popover applies its choice.
#include "ShortlistFixture.h"

#include "features/detail/InvestorDetailView.h"
#include "features/detail/InvestorDetailViewModel.h"
#include "features/shortlist/InvestorRowView.h"
#include "features/shortlist/InvestorTableList.h"
#include "features/shortlist/InvestorTableScoreFilterHeader.h"
#include "features/shortlist/InvestorTableScoreFilterPopover.h"
#include "features/shortlist/InvestorTableView.h"
#include "features/shortlist/InvestorTableViewModel.h"
#include "features/shortlist/ProcessingQueueRowView.h"
#include "features/shortlist/ShortlistColumns.h"
#include "features/shortlist/ShortlistTableModel.h"
#include "features/shortlist/SkipResearchRows.h"
#include "platform/AnalyticsClient.h"
#include "services/auth/AuthService.h"
#include "services/research/ProcessingQueueManager.h"
#include "services/research/ResearchQueueStore.h"
#include "support/RunTask.h"
#include "ui/OverlayHost.h"
#include "ui/SegmentedControl.h"

#include <QApplication>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// One sentence three times over, so that a row's reason holds more text than the collapsed row
// shows. The expand step depends on it: it waits for the row to grow taller, which a short reason
// would not make it do.
const QString longReason = QStringLiteral("Backs fintech at seed and leads rounds across Europe, writes first cheques, sits on boards "
                                          "and helps founders hire their first sales team. ")
                               .repeated(3);

class ShortlistListTest : public ShortlistFixture
{
protected:
    // The view goes first, while what the base fixture set up for it is still there; only then
    // does the base take its part down.
    void TearDown() override
    {
        screen.reset();
        ShortlistFixture::TearDown();
    }

    // Builds the view, shows it and waits until its view model has finished loading. The tests put
    // profiles and queue entries in place before calling this, so the first load already finds
    // them. It returns a reference, which rules out ASSERT here: after a timeout the failure is
    // recorded and the caller still gets the screen.
    InvestorTableView &showScreen(int width = 1400)
    {
        screen = std::make_unique<InvestorTableView>();
        screen->resize(width, 900);
        screen->show();
        EXPECT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading(); }));
        return *screen;
    }
    QListView *list() const { return screen->table()->listView(); }
    // Null if the list ever shows another kind of model; the casts and row numbers below count on
    // the list using the shortlist model directly, with no proxy in between.
    ShortlistTableModel *rows() const { return qobject_cast<ShortlistTableModel *>(list()->model()); }
    // The row under the viewport's top left corner, even when it is partly scrolled off. Where no
    // row lies there the index is invalid and this gives -1, which the scrolling loops read as
    // "not far enough yet".
    int firstVisibleRow() const { return list()->indexAt(QPoint(1, 1)).row(); }
    // The row as the delegate draws it: the selection column and the cells, whatever the list's width.
    QRect drawnRow(int row) const
    {
        // Only the position and the height come from the list; the width is the sum of the
        // columns, because hit testing has to use the same rectangle as the drawing.
        const QRect cell = list()->visualRect(rows()->index(row));
        return QRect(cell.topLeft(), QSize(ShortlistColumns::columns().rowWidth(), cell.height()));
    }
    // A point of the row, inside the list's viewport, where a click lands on this part of the row.
    std::optional<QPoint> pointOn(int row, InvestorRowView::Hit part) const
    {
        // Probes the row on a 3 pixel grid and asks the row view's own hit test about each point,
        // so the tests hold no copy of the layout. The first match from the top left wins.
        const QRect drawn = drawnRow(row);
        const Investor &investor = rows()->investorAt(row);
        // The hit test needs to know whether the row is open, so the state is read afresh on each
        // call: the second Expand click in a test is aimed at the opened row.
        const bool expanded = rows()->isExpanded(investor.supabaseId());
        for (int y = drawn.top() + 2; y < drawn.bottom(); y += 3)
            for (int x = drawn.left() + 2; x < std::min(drawn.right(), list()->viewport()->width() - 2); x += 3)
                if (InvestorRowView::hitTest(drawn, investor, expanded, QPoint(x, y)) == part)
                    return QPoint(x, y);
        // Reached when the part is not drawn on this row or lies beyond the right edge of the
        // viewport, where the scan stops.
        return std::nullopt;
    }
    // The ASSERT leaves only this helper, not the calling test. A caller that clicks a missing
    // part goes on, and its next wait then fails as well.
    void clickOn(int row, InvestorRowView::Hit part)
    {
        const std::optional<QPoint> point = pointOn(row, part);
        ASSERT_TRUE(point) << "no such part in sight on row " << row;
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, *point);
    }
    // Counts how often the name stands in the events file. The quotes around it keep a longer
    // event name that merely contains this one from being counted. The file keeps the events of
    // earlier steps, so callers compare a count from before with one from after.
    static int loggedEvents(const QString &name)
    {
        QFile file(AnalyticsClient::shared().eventsFilePath());
        // A file that cannot be opened, for one because nothing was logged yet, counts as no
        // events.
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count(QStringLiteral("\"%1\"").arg(name).toUtf8()));
    }
    // Finds a visible widget by its object name, either as a window of its own or inside one, so
    // callers need not know how a popover is hosted. Hidden widgets of that name do not count.
    static QWidget *shownTopLevel(const QString &objectName)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == objectName && widget->isVisible())
                return widget;
            if (auto *child = widget->findChild<QWidget *>(objectName); child && child->isVisible())
                return child;
        }
        return nullptr;
    }
    // Clicks the queue's status button as the founder would and waits for the popup. It returns a
    // value, so failures are recorded with EXPECT and callers must check the result for null
    // before using it.
    OverlayHost *openQueuePopup()
    {
        auto *status = screen->findChild<QPushButton *>(QStringLiteral("queueStatusButton"));
        EXPECT_TRUE(status && status->isVisible());
        if (!status)
            return nullptr;
        QTest::mouseClick(status, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return screen->processingQueuePopup() && screen->processingQueuePopup()->isVisible(); }));
        return screen->processingQueuePopup();
    }

    // The detail sheet the screen shows, if any.
    InvestorDetailView *shownDetailSheet() const
    {
        // Closed sheets can still be children of the screen until they are deleted, so being
        // visible is what tells the open one apart.
        for (InvestorDetailView *shown : screen->findChildren<InvestorDetailView *>())
            if (shown->isVisible())
                return shown;
        return nullptr;
    }
    // The score popover, opened from the column's filter button; null when it did not open.
    InvestorTableScoreFilterPopover *openScorePopover()
    {
        auto *header = screen->findChild<InvestorTableScoreFilterHeader *>();
        EXPECT_NE(header, nullptr);
        if (!header)
            return nullptr;
        QTest::mouseClick(header->findChild<QPushButton *>(QStringLiteral("filterButton")), Qt::LeftButton);
        InvestorTableScoreFilterPopover *popover = nullptr;
        // The predicate also stores what it finds: each poll looks the popover up again, and the
        // last result is what the method returns, null after a timeout.
        EXPECT_TRUE(waitFor([&] {
            popover = qobject_cast<InvestorTableScoreFilterPopover *>(shownTopLevel(QStringLiteral("InvestorTableScoreFilterPopover")));
            return popover != nullptr;
        }));
        return popover;
    }
    // The score popover's sort order chosen (0 highest first, 1 lowest first) and applied.
    void applyScoreOrder(int segment)
    {
        // A missing popover ends this helper only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test too. Nothing is waited for after Apply: callers
        // read the new order at once, so applying has to sort a short list before the click
        // returns.
        InvestorTableScoreFilterPopover *popover = openScorePopover();
        ASSERT_NE(popover, nullptr);
        auto *order = popover->findChild<SegmentedControl *>(QStringLiteral("scoreSortOrder"));
        QTest::mouseClick(order, Qt::LeftButton, Qt::NoModifier, order->segmentRect(segment).center());
        QTest::mouseClick(popover->findChild<QPushButton *>(QStringLiteral("scoreApplyButton")), Qt::LeftButton);
    }
    // The names in the order of the screen's filtered list. The verdict test uses a position in
    // this list as a row number of the table, which holds as long as no queued placeholder rows
    // stand among the investors.
    QStringList shownNames() const
    {
        QStringList names;
        for (const Investor &investor : screen->filteredInvestors())
            names.append(investor.name);
        return names;
    }

    // Null until showScreen, and owned here so that TearDown decides when it goes. The helpers
    // above use it unchecked, so showScreen has to come first.
    std::unique_ptr<InvestorTableView> screen;
};

// Watches the table model with signal spies while the scroll position is held against three
// disturbances in turn: queue refreshes, a contact click, and a row opened and closed again.
TEST_F(ShortlistListTest, TheListKeepsItsPlaceThroughQueueRefreshesAContactToggleAndAnExpandedRow)
{
    signUpFounder();
    QList<QJsonObject> profiles;
    // Numbers are padded to four digits, as in "Investor 0007", so that order by name is also
    // order by number: without the zeros, 10 would sort before 9.
    for (int index = 0; index < 2500; ++index)
        profiles.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Investor %1").arg(index, 4, 10, QLatin1Char('0'))},
                                    {QStringLiteral("reason"), longReason}});
    addProfiles(profiles);
    // A queue the founder once had and emptied: its counts are checked every (shortened) 3 s.
    ResearchQueueStore::shared().replaceAll({});
    showScreen(1800);
    ASSERT_TRUE(waitFor([&] { return screen->filteredInvestors().size() == 2500; }));

    QScrollBar *bar = list()->verticalScrollBar();
    // Pages down by clicking the scroll bar's groove at nine tenths of its height. Row 500 of 2500
    // is about a fifth of the way, so the handle is still well above that point when the loop
    // ends. The cap of 1000 clicks turns a bar that does not move into a failed assertion instead
    // of an endless loop.
    for (int clicks = 0; firstVisibleRow() <= 500 && clicks < 1000; ++clicks)
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() * 9 / 10));
    const int first = firstVisibleRow();
    ASSERT_GT(first, 500);
    // Kept beside the first row: the row shows that the same investor stays on top, the value that
    // the bar itself has not moved.
    const int offset = bar->value();

    // The spies start only now, after loading and scrolling, so whatever they count was caused by
    // the steps below.
    QSignalSpy resets(rows(), &QAbstractItemModel::modelReset);
    QSignalSpy relayouts(rows(), &QAbstractItemModel::layoutChanged);
    QSignalSpy changes(rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy insertions(rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy refreshes(screen->processingQueue(), &ProcessingQueueManager::stateChanged);
    // Three refreshes have to pass first; otherwise the zero below could simply mean that nothing
    // had been refreshed yet.
    ASSERT_TRUE(waitFor([&] { return refreshes.size() >= 3; }));
    // Refreshes that change nothing tell the list nothing.
    EXPECT_EQ(resets.size() + relayouts.size() + changes.size() + insertions.size() + removals.size(), 0);
    EXPECT_EQ(firstVisibleRow(), first);
    EXPECT_EQ(bar->value(), offset);

    // The top row may be cut off by the viewport's edge, so the click goes to the row after it.
    const int contacted = first + 1;
    clickOn(contacted, InvestorRowView::Hit::Contact);
    ASSERT_TRUE(waitFor([&] { return rows()->investorAt(contacted).reachedOut; }));
    // The row may announce that its data changed, but the model must not be reset: a reset makes a
    // view drop its state, and with it the founder's place.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(firstVisibleRow(), first);
    EXPECT_EQ(bar->value(), offset);

    // Expanding changes that row's height only.
    const int expanded = first + 2;
    const int collapsedHeight = list()->visualRect(rows()->index(expanded)).height();
    // Measured to show that heights are kept row by row: the neighbour must stay as it was while
    // this row grows.
    const int neighbourHeight = list()->visualRect(rows()->index(expanded + 1)).height();
    clickOn(expanded, InvestorRowView::Hit::Expand);
    ASSERT_TRUE(waitFor([&] { return list()->visualRect(rows()->index(expanded)).height() > collapsedHeight; }));
    EXPECT_EQ(list()->visualRect(rows()->index(expanded + 1)).height(), neighbourHeight);
    EXPECT_EQ(firstVisibleRow(), first);
    EXPECT_EQ(bar->value(), offset);
    clickOn(expanded, InvestorRowView::Hit::Expand);
    // Waits for exactly the old height, so closing has to undo all that opening added.
    ASSERT_TRUE(waitFor([&] { return list()->visualRect(rows()->index(expanded)).height() == collapsedHeight; }));
    EXPECT_EQ(firstVisibleRow(), first);
}

// A shortlist too long to sort and measure at once is worked out on a worker: every row shows,
// the search narrows it and widens it again, and a contact toggle changes its row in place.
TEST_F(ShortlistListTest, ALongShortlistIsWorkedOutOnAWorkerAndKeepsItsPlace)
{
    signUpFounder();
    // Taken from the constant itself, so the list stays just past the limit if that limit is
    // changed.
    const int count = ShortlistInputs::longShortlist + 20;
    QList<QJsonObject> profiles;
    for (int index = 0; index < count; ++index)
        profiles.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Investor %1").arg(index, 5, 10, QLatin1Char('0'))}});
    addProfiles(profiles);
    showScreen();
    // showScreen waits only for the load, and the sorted rows may arrive after it. Both the
    // screen's list and the table's model have to be full before rows are read by number.
    ASSERT_TRUE(waitFor([&] { return screen->filteredInvestors().size() == count && rows()->investors().size() == count; }, std::chrono::seconds(60)));
    EXPECT_EQ(rows()->investorAt(0).name, QStringLiteral("Investor 00000"));
    EXPECT_EQ(rows()->investorAt(count - 1).name, QStringLiteral("Investor %1").arg(count - 1, 5, 10, QLatin1Char('0')));

    auto *search = screen->findChild<QLineEdit *>(QStringLiteral("shortlistSearchField"));
    ASSERT_NE(search, nullptr);
    // Typed in lower case, so the search also has to ignore case. With five digits, "0001" leaves
    // one digit free: 00010 to 00019 match, which makes the ten rows expected below.
    QTest::keyClicks(search, QStringLiteral("investor 0001"));
    ASSERT_TRUE(waitFor([&] { return rows()->investors().size() == 10; }, std::chrono::seconds(60)));
    EXPECT_EQ(screen->filteredInvestors().size(), 10);
    search->clear();
    // Clearing the field has to bring back all the rows, not just search again within the ten.
    ASSERT_TRUE(waitFor([&] { return rows()->investors().size() == count; }, std::chrono::seconds(60)));

    QScrollBar *bar = list()->verticalScrollBar();
    // The same paging as in the test above; more than 50 rows down is enough here to notice a jump
    // back to the top.
    for (int clicks = 0; firstVisibleRow() <= 50 && clicks < 1000; ++clicks)
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() * 9 / 10));
    const int first = firstVisibleRow();
    ASSERT_GT(first, 50);
    const int offset = bar->value();
    QSignalSpy resets(rows(), &QAbstractItemModel::modelReset);
    const int contacted = first + 1;
    // Read before the click, so the wait below sees a real change whichever value the row starts
    // with.
    const bool before = rows()->investorAt(contacted).reachedOut;
    clickOn(contacted, InvestorRowView::Hit::Contact);
    ASSERT_TRUE(waitFor([&] { return rows()->investorAt(contacted).reachedOut != before; }, std::chrono::seconds(60)));
    // Even for a list that is sorted on a worker, one changed contact must not replace the whole
    // model.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(firstVisibleRow(), first);
    EXPECT_EQ(bar->value(), offset);
}

// A row opens the investor's detail sheet; of the three ways to close it, only the close control
// counts as closing it on purpose.
TEST_F(ShortlistListTest, ARowOpensTheDetailSheetAndOnlyItsCloseControlLogsTheClose)
{
    signUpFounder();
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("Ada Lovelace")}}});
    showScreen();
    ASSERT_TRUE(waitFor([&] { return screen->filteredInvestors().size() == 1; }));

    enum class Close { Escape, Backdrop, CloseControl };
    const struct
    {
        // `logged` is how many close events this way of closing adds. One screen and one row serve
        // all three cases, so each round has to leave no sheet behind.
        Close how;
        const char *name;
        int logged;
    } cases[] = {{Close::Escape, "Escape", 0}, {Close::Backdrop, "backdrop", 0}, {Close::CloseControl, "close control", 1}};
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const int before = loggedEvents(QStringLiteral("investor_detail_closed"));
        clickOn(0, InvestorRowView::Hit::Select);
        // The screen deletes the sheet after it closes, at a moment the test does not control. The
        // guarded pointer turns null then, where a plain one would dangle.
        QPointer<InvestorDetailView> sheet;
        ASSERT_TRUE(waitFor([&] { return (sheet = shownDetailSheet()) != nullptr; }));
        EXPECT_EQ(sheet->viewModel()->investor().name, QStringLiteral("Ada Lovelace"));
        // The sheet's direct parent is the layer that dims the screen; the backdrop click has to
        // go to that layer and not to the sheet.
        auto *overlay = qobject_cast<OverlayHost *>(sheet->parentWidget());
        ASSERT_NE(overlay, nullptr);
        switch (testCase.how) {
        case Close::Escape:
            QTest::keyClick(sheet, Qt::Key_Escape);
            break;
        case Close::Backdrop:
            // A point near the overlay's corner, away from the sheet in its middle.
            QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
            break;
        case Close::CloseControl:
            QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("investorDetailCloseButton")), Qt::LeftButton);
            break;
        }
        // Either outcome counts as closed, since the sheet may be hidden first and deleted later,
        // or be gone by the first poll.
        ASSERT_TRUE(waitFor([&] { return !sheet || !sheet->isVisible(); }));
        // The difference leaves out events of earlier rounds. It is read as soon as the sheet is
        // out of sight, so the event has to be logged by then.
        EXPECT_EQ(loggedEvents(QStringLiteral("investor_detail_closed")) - before, testCase.logged);
        // Hidden is not enough for the next round: the sheet has to be destroyed. QTest's own wait
        // also delivers deferred deletions, which a sheet released with deleteLater needs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet; }));
    }
}

// The detail sheet gives a verdict only for a score: an investor not scored yet reads how to score
// them, with no verdict and no score row.
TEST_F(ShortlistListTest, TheDetailSheetGivesAVerdictOnlyForAScore)
{
    signUpFounder();
    // One profile with no score at all, one at 0.4 and one at 0.8: the three cases the sheet has
    // to word differently.
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("Ana Unscored")}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Bo Low")}, {QStringLiteral("final_similarity_score"), 0.4}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Cy High")}, {QStringLiteral("final_similarity_score"), 0.8}}});
    showScreen();
    ASSERT_TRUE(waitFor([&] { return screen->filteredInvestors().size() == 3; }));

    const struct
    {
        const char *name;
        // No value stands for an investor without a score, for whom the verdict label must not
        // exist.
        std::optional<QString> verdict;
    } cases[] = {{"Ana Unscored", std::nullopt}, {"Bo Low", QStringLiteral("Consider Carefully")}, {"Cy High", QStringLiteral("Contact")}};
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Looked up by name, so the test does not depend on how scored and unscored rows are
        // sorted. A missing name gives -1, which the next line stops.
        const int row = int(shownNames().indexOf(QString::fromUtf8(testCase.name)));
        ASSERT_GE(row, 0);
        clickOn(row, InvestorRowView::Hit::Select);
        QPointer<InvestorDetailView> sheet;
        ASSERT_TRUE(waitFor([&] { return (sheet = shownDetailSheet()) != nullptr; }));
        EXPECT_EQ(sheet->viewModel()->investor().name, QString::fromUtf8(testCase.name));
        auto *verdict = sheet->findChild<QLabel *>(QStringLiteral("recommendationText"));
        auto *notScored = sheet->findChild<QLabel *>(QStringLiteral("notScoredText"));
        if (testCase.verdict) {
            ASSERT_NE(verdict, nullptr);
            EXPECT_EQ(verdict->text(), *testCase.verdict);
            // The two labels exclude each other, and the one that does not apply must not be
            // created at all; a hidden label would fail here.
            EXPECT_EQ(notScored, nullptr);
        } else {
            EXPECT_EQ(verdict, nullptr);
            ASSERT_NE(notScored, nullptr);
            EXPECT_TRUE(notScored->isVisible());
            EXPECT_EQ(notScored->text(), QStringLiteral("Not scored yet: run Find Matches to score this investor."));
            EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("scoreRow")), nullptr);
        }
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("investorDetailCloseButton")), Qt::LeftButton);
        // The sheet must be destroyed before the next investor is opened, so that the next lookup
        // can only find the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet; }));
    }
}

TEST_F(ShortlistListTest, TheQueuePopupsBinRemovesThatLinkOnly)
{
    signUpFounder();
    const QStringList links = {QStringLiteral("https://www.linkedin.com/in/first"), QStringLiteral("https://www.linkedin.com/in/second"),
                               QStringLiteral("https://www.linkedin.com/in/third")};
    QList<InvestorData> queued;
    for (const QString &link : links)
        queued.append(InvestorData::pending(link));
    ResearchQueueStore::shared().replaceAll(queued);
    showScreen();
    OverlayHost *popup = openQueuePopup();
    ASSERT_NE(popup, nullptr);
    auto *queueList = popup->findChild<QListView *>(QStringLiteral("queuedInvestorList"));
    ASSERT_TRUE(queueList && queueList->isVisible());
    ASSERT_EQ(queueList->model()->rowCount(), 3);

    const QRect second = queueList->visualRect(queueList->model()->index(1, 0));
    // The row view supplies the bin's rectangle for this row, so the click follows the drawn
    // layout. Index 1 is the middle link, which leaves a neighbour on either side to prove that
    // only one is removed.
    QTest::mouseClick(queueList->viewport(), Qt::LeftButton, Qt::NoModifier, ProcessingQueueRowView::removeRect(second).center());
    QStringList left;
    // The store is read right after the click with no wait, so the removal there has to be
    // immediate; only the popup's list is given time to follow. The first and third links must
    // remain, in that order.
    for (const InvestorData &entry : ResearchQueueStore::shared().entries())
        left.append(entry.linkedinLink);
    EXPECT_EQ(left, (QStringList{links.at(0), links.at(2)}));
    EXPECT_TRUE(waitFor([&] { return queueList->model()->rowCount() == 2; }));
}

TEST_F(ShortlistListTest, ClearQueueAndStopEmptiesTheQueueOfUnresearchedLinks)
{
    signUpFounder();
    ResearchQueueStore::shared().replaceAll({InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/waiting")),
                                             InvestorData::pending(QStringLiteral("https://www.linkedin.com/in/also-waiting"))});
    showScreen();
    OverlayHost *popup = openQueuePopup();
    ASSERT_NE(popup, nullptr);

    QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("clearQueueButton")), Qt::LeftButton);
    // The store, the message and the processing flag must all be right as soon as the click
    // returns. Only the popup's closing is waited for, and it may end up either hidden or deleted.
    EXPECT_TRUE(ResearchQueueStore::shared().entries().isEmpty());
    EXPECT_EQ(screen->processingQueue()->statusMessage(), QStringLiteral("Stopped"));
    EXPECT_FALSE(screen->processingQueue()->isProcessing());
    EXPECT_TRUE(waitFor([&] { return !screen->processingQueuePopup() || !screen->processingQueuePopup()->isVisible(); }));
}

// People imported with the founder's own messages keep their stored stand-in score but show none:
// "Your messages" in place of a fit, a reason that says what they are, no score on the detail
// sheet, and, sorted by fit either way, they come after every scored row, by name.
TEST_F(ShortlistListTest, RowsWithTheFoundersOwnMessagesShowNoFitAndSortApart)
{
    signUpFounder();
    // The rows the import without research stores.
    const auto ownMessages = [](const QString &name) {
        return SkipResearchRows::profileInsert(AuthService::shared().currentUser()->id.toLower(), QStringLiteral("https://www.linkedin.com/in/") + name.toLower().remove(QLatin1Char(' ')),
                                               name, QStringLiteral("Hi"), QStringLiteral("Coffee?"));
    };
    // Added neither by name nor by score, so the order they were added in cannot pass for a sorted
    // one.
    addProfiles({ownMessages(QStringLiteral("Cy Own")), QJsonObject{{QStringLiteral("name"), QStringLiteral("High")}, {QStringLiteral("final_similarity_score"), 0.9}},
                 ownMessages(QStringLiteral("Ana Own")), QJsonObject{{QStringLiteral("name"), QStringLiteral("Low")}, {QStringLiteral("final_similarity_score"), 0.2}}});
    showScreen();
    ASSERT_TRUE(waitFor([&] { return screen->filteredInvestors().size() == 4; }));

    // Highest first gives 0.9, then 0.2, then the two unscored people by name. Their stored 0.99
    // would put them at the top if the sort used it.
    ASSERT_NO_FATAL_FAILURE(applyScoreOrder(0));
    EXPECT_EQ(shownNames(), (QStringList{"High", "Low", "Ana Own", "Cy Own"}));
    ASSERT_NO_FATAL_FAILURE(applyScoreOrder(1));
    // Only the scored pair turns round; the people with own messages stay last and keep their
    // order from Ana to Cy.
    EXPECT_EQ(shownNames(), (QStringList{"Low", "High", "Ana Own", "Cy Own"}));

    // The third row after either sort, behind the two scored ones.
    const int own = 2;
    const Investor &investor = rows()->investorAt(own);
    ASSERT_EQ(investor.name, QStringLiteral("Ana Own"));
    EXPECT_EQ(investor.finalSimilarityScore(), 0.99) << "the stored score is kept";
    EXPECT_EQ(InvestorRowView::fitContent(investor), InvestorRowView::FitContent::OwnMessages);
    EXPECT_EQ(InvestorRowView::reasonText(investor),
              QStringLiteral("You imported this person with your own messages, so they were not researched or scored."));
    // Row 0 is now Low, a scored investor, which shows that the other content is tied to the kind
    // of row and not to the whole list.
    EXPECT_EQ(InvestorRowView::fitContent(rows()->investorAt(0)), InvestorRowView::FitContent::Score);

    clickOn(own, InvestorRowView::Hit::Select);
    QPointer<InvestorDetailView> sheet;
    ASSERT_TRUE(waitFor([&] { return (sheet = shownDetailSheet()) != nullptr; }));
    EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("scoreRow")), nullptr);
    auto *label = sheet->findChild<QLabel *>(QStringLiteral("ownMessagesLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Your messages"));
    // Gathers the text of each label on the sheet. Joined, it is searched for the stored marker
    // even inside a longer text; the list itself is then searched for a label that says exactly
    // the readable sentence.
    QStringList texts;
    for (const QLabel *shown : sheet->findChildren<QLabel *>())
        texts.append(shown->text());
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(Investor::ownMessagesReason)) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("You imported this person with your own messages, so they were not researched or scored.")));
}

TEST_F(ShortlistListTest, TheScorePopoverAppliesItsSortAndThreshold)
{
    signUpFounder();
    addProfiles({QJsonObject{{QStringLiteral("name"), QStringLiteral("High")}, {QStringLiteral("final_similarity_score"), 0.9}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Middle")}, {QStringLiteral("final_similarity_score"), 0.6}},
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Low")}, {QStringLiteral("final_similarity_score"), 0.2}}});
    showScreen();
    ASSERT_TRUE(waitFor([&] { return screen->filteredInvestors().size() == 3; }));

    InvestorTableScoreFilterPopover *popover = openScorePopover();
    ASSERT_NE(popover, nullptr);
    auto *order = popover->findChild<SegmentedControl *>(QStringLiteral("scoreSortOrder"));
    // Segment 1 is lowest first, which the view model must report as Ascending once applied.
    QTest::mouseClick(order, Qt::LeftButton, Qt::NoModifier, order->segmentRect(1).center());
    QTest::mouseClick(popover->findChild<QWidget *>(QStringLiteral("scoreThresholdSwitch")), Qt::LeftButton);
    auto *mode = popover->findChild<SegmentedControl *>(QStringLiteral("scoreFilterMode"));
    // The mode control shows only after the threshold switch is turned on, so it cannot be clicked
    // before that.
    ASSERT_TRUE(waitFor([&] { return mode->isVisible(); }));
    QTest::mouseClick(mode, Qt::LeftButton, Qt::NoModifier, mode->segmentRect(0).center());
    // Nothing changes before Apply.
    EXPECT_FALSE(screen->viewModel()->isScoreSortActive());
    EXPECT_EQ(screen->filteredInvestors().size(), 3);

    QTest::mouseClick(popover->findChild<QPushButton *>(QStringLiteral("scoreApplyButton")), Qt::LeftButton);
    EXPECT_TRUE(screen->viewModel()->isScoreSortActive());
    EXPECT_EQ(screen->viewModel()->scoreSortOrder(), InvestorTableViewModel::ScoreSortOrder::Ascending);
    EXPECT_EQ(screen->viewModel()->scoreFilterMode(), InvestorTableViewModel::ScoreFilterMode::GreaterThan);
    ASSERT_TRUE(screen->viewModel()->scoreFilterThreshold());
    // The test leaves the popover's own starting threshold as it is and reads it back, so the
    // expected rows are worked out from the value really applied.
    const double threshold = *screen->viewModel()->scoreFilterThreshold();
    QStringList shown;
    for (const Investor &investor : screen->filteredInvestors())
        shown.append(investor.name);
    // Lowest first, from the threshold up.
    QStringList expected;
    // Listed in rising score order, the order the table must have. A threshold of 0.5, for
    // example, would leave Middle and High; a score equal to the threshold stays in.
    for (const auto &[name, score] : {std::pair{"Low", 0.2}, {"Middle", 0.6}, {"High", 0.9}})
        if (score >= threshold)
            expected.append(QString::fromLatin1(name));
    EXPECT_EQ(shown, expected);
    // Without this the comparison above would also pass for a threshold of 0.2 or lower, where
    // nothing is filtered out.
    EXPECT_LT(shown.size(), 3) << "the threshold leaves some rows out";
}

} // namespace
