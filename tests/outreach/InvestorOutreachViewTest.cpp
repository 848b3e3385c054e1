// The board screen offscreen: the empty guide, the columns with their counts, the start
// button's two steps (prepared behind the browser warning, taken back by its cancel), and the
// cards as the founder handles them with the mouse: a click opens the detail sheet or the
// LinkedIn link, a drag moves the card into another column.
#include "OutreachFixture.h"
#include "ScreenAudit.h"

#include "EmbeddedBackend.h"
#include "features/outreach/BoardCardList.h"
#include "features/outreach/BoardColumnFit.h"
#include "features/outreach/BoardColumnModel.h"
#include "features/outreach/BoardColumns.h"
#include "features/outreach/InvestorCardDelegate.h"
#include "features/outreach/InvestorOutreachView.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/detail/ContactStatus.h"
#include "features/detail/InvestorDetailView.h"
#include "features/outreach/KanbanColumn.h"
#include "features/outreach/MutualConnectionRow.h"
#include "features/outreach/OutreachAddresses.h"
#include "features/outreach/OverlappingPhotos.h"
#include "platform/AppSettings.h"
#include "services/auth/AuthService.h"
#include "services/automation/PythonBridgeService.h"
#include "services/runs/RunCenter.h"
#include "support/LocalHttpServer.h"
#include "support/RunTask.h"
#include "ui/Icons.h"
#include "ui/NoticeStrip.h"
#include "ui/PillButton.h"
#include "ui/SheetPresenter.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QListView>
#include <QPainter>
#include <QAbstractScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// Sets up the whole screen on a signed-out backend with a script bridge in temporary folders. Each
// test signs up its founder, adds rows and loads the model itself, then works on the widgets.
class BoardScreenTest : public OutreachFixture
{
protected:
    void SetUp() override
    {
        OutreachFixture::SetUp();
        PythonBridgeService::Config config;
        config.scriptsSource = folders.filePath(QStringLiteral("scripts"));
        config.agentFolder = folders.filePath(QStringLiteral("agent"));
        bridge = std::make_unique<PythonBridgeService>(config);
        // Created bare and then made a child of the view, which deletes it. The view needs it in
        // its constructor, so the parent can be set only afterwards.
        model = new InvestorOutreachViewModel(bridge.get(), &RunCenter::shared());
        view = std::make_unique<InvestorOutreachView>(model);
        model->setParent(view.get());
        view->resize(1400, 800);
    }
    // The view goes first and takes the model with it; the model points to the bridge, so the
    // bridge must still exist at that moment.
    void TearDown() override
    {
        view.reset();
        bridge.reset();
        OutreachFixture::TearDown();
    }
    // The page now on top of the screen's stacked widget; its object name tells the empty guide
    // from the board.
    QWidget *currentContent() const { return view->findChild<QStackedWidget *>()->currentWidget(); }

    QTemporaryDir folders;
    std::unique_ptr<PythonBridgeService> bridge;
    // Not owned here: it is deleted with the view and must not be used after view.reset().
    InvestorOutreachViewModel *model = nullptr;
    std::unique_ptr<InvestorOutreachView> view;
};

} // namespace

// With a founder but no rows, the load succeeds and the screen changes to its guide.
TEST_F(BoardScreenTest, AnEmptyBoardShowsOnlyTheGuide)
{
    signUpFounder();
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    EXPECT_EQ(currentContent()->objectName(), QStringLiteral("outreachEmptyGuide"));
    // No mode tabs and no start button while there is nobody to contact.
    EXPECT_FALSE(view->findChild<PillButton *>(QStringLiteral("outreachActionButton"))->isVisibleTo(view.get()));
}

// The scripts open no browser: "Start Outreach" starts the agent at once, with no warning about
// closing one, and the same button stops it.
TEST_F(BoardScreenTest, ColumnsCountTheirCardsAndStartRunsWithoutABrowserWarning)
{
    signUpFounder();
    // Two rows without a stage and one marked Won, so both a filled first column and a later one
    // are counted.
    addBoardRows({QJsonObject{}, QJsonObject{{QStringLiteral("contacted"), QStringLiteral("Won")}}, QJsonObject{}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    EXPECT_EQ(currentContent()->objectName(), QStringLiteral("outreachBoard"));
    const auto counts = view->findChildren<QLabel *>(QStringLiteral("kanbanColumnCount"));
    QStringList shown;
    for (const QLabel *count : counts)
        shown.append(count->text());
    // Counts come in column order: rows without a stage fall into the first column, and Won is the
    // sixth of the seven.
    EXPECT_EQ(shown, (QStringList{"2", "0", "0", "0", "0", "1", "0"}));

    auto *action = view->findChild<PillButton *>(QStringLiteral("outreachActionButton"));
    EXPECT_EQ(action->text(), QStringLiteral("Start Outreach"));
    action->click();
    // Looked up right after the click, before any event can take a warning away again.
    EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("browserCloseWarning")), nullptr);
    EXPECT_TRUE(model->isShowingProgressUI());
    EXPECT_EQ(action->text(), QStringLiteral("Stop Processing"));
    action->click();
    // Stopping may need the event loop before the progress goes, so the button's title is read
    // only after that.
    ASSERT_TRUE(waitFor([&] { return !model->isShowingProgressUI(); }));
    EXPECT_EQ(action->text(), QStringLiteral("Start Outreach"));
    EXPECT_FALSE(model->isShowingProgressUI());
    EXPECT_FALSE(RunCenter::shared().outreachProgress().isEstimating());

    // The same button serves both modes; only its title follows the chosen type.
    view->selectOutreachType(OutreachType::Warm);
    EXPECT_EQ(action->text(), QStringLiteral("Find Mutual Contacts"));
}

// However wide the window, the board shows whole columns: none is cut at its right edge, and the
// ones beyond lie a scroll away.
TEST_F(BoardScreenTest, TheBoardShowsWholeColumnsAtEveryWidth)
{
    signUpFounder();
    addBoardRows({QJsonObject{}, QJsonObject{{QStringLiteral("contacted"), QStringLiteral("Diligence")}}});
    view->show();
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    auto *board = view->findChild<QAbstractScrollArea *>(QStringLiteral("outreachBoard"));
    ASSERT_NE(board, nullptr);
    // The columns cut at the board's right edge, and how many show whole.
    const auto cutAndWhole = [&] {
        // Places are compared in the viewport's own coordinates, where the visible part starts at
        // 0 whatever the scroll position.
        const QRect shown = board->viewport()->rect();
        QStringList cut;
        int whole = 0;
        for (KanbanColumn *column : view->findChildren<KanbanColumn *>()) {
            const QRect place(column->mapTo(board->viewport(), QPoint(0, 0)), column->size());
            // A cut column overlaps the visible part without lying wholly inside it. In a viewport
            // 900 wide, which covers 0 to 899, a column at 700 to 1000 is cut, while one at 950 to
            // 1200 is simply out of sight and does not count.
            if (place.intersects(shown) && !shown.contains(place))
                cut.append(QStringLiteral("%1 at %2..%3 of %4").arg(column->objectName()).arg(place.left()).arg(place.right()).arg(shown.width()));
            whole += shown.contains(place) ? 1 : 0;
        }
        return std::pair{cut, whole};
    };
    for (const int width : {900, 1180, 1400, 1440, 1600, 2400}) {
        SCOPED_TRACE(width);
        view->resize(width, 800);
        // The columns take their new widths through the layout, which may need the event loop, so
        // the check waits. On failure it prints the places of the cut columns.
        EXPECT_TRUE(waitFor([&] { return cutAndWhole().first.isEmpty(); })) << cutAndWhole().first.join(QStringLiteral("; ")).toStdString();
        // Keeps the check above from passing on a board that shows no column at all.
        EXPECT_GE(cutAndWhole().second, 1);
        // Whole columns must not be bought by squeezing them: none may become narrower than the
        // limit the fitting works with.
        for (KanbanColumn *column : view->findChildren<KanbanColumn *>())
            EXPECT_GE(column->width(), BoardColumnFit::narrowestColumn);
    }
}

// A run that ends without work closes the progress section, so its reason has to stay somewhere
// else: in the outcome label.
TEST_F(BoardScreenTest, ARunThatDoesNotStartSaysWhyOnTheBoard)
{
    signUpFounder();
    // Everybody has had a request already: a cold run has nobody to contact.
    addBoardRows({QJsonObject{{QStringLiteral("outreach_status"), QStringLiteral("connection request sent")}}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    view->show();
    auto *action = view->findChild<PillButton *>(QStringLiteral("outreachActionButton"));
    auto *outcome = view->findChild<QLabel *>(QStringLiteral("outreachRunOutcome"));
    // Hidden before the first run, so that the label seen later must come from the click.
    EXPECT_FALSE(outcome->isVisible());
    action->click();
    ASSERT_TRUE(waitFor([&] { return !model->isShowingProgressUI(); }));
    EXPECT_TRUE(outcome->isVisible());
    EXPECT_EQ(outcome->text(), QStringLiteral("No eligible investors found"));
    EXPECT_FALSE(view->findChild<QWidget *>(QStringLiteral("outreachProgressSection"))->isVisible());
    EXPECT_EQ(action->text(), QStringLiteral("Start Outreach"));

    // The next start that ends the same way says so again, once.
    action->click();
    ASSERT_TRUE(waitFor([&] { return !model->isShowingProgressUI(); }));
    EXPECT_TRUE(outcome->isVisible());
    EXPECT_EQ(outcome->text(), QStringLiteral("No eligible investors found"));
}

// Opening the mutual contacts summary tidies up left-over board progress. This test holds a
// research run at the same time to show that the tidying stops at the board's own state.
TEST_F(BoardScreenTest, OpeningTheSummaryWhileAnotherRunGoesOnKeepsItsProgress)
{
    signUpFounder();
    addBoardRows({QJsonObject{}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    view->show();
    // Research started on another screen holds the research and its progress ticks.
    QObject research;
    // The address of this local object stands for the run's owner, and the same address is needed
    // to end the run below.
    ASSERT_TRUE(RunCenter::shared().beginRun(RunKind::LongListResearch, &research));
    ProcessingStateManager &state = RunCenter::shared().researchProgress();
    // Puts the shared research progress in the state of a working run, both ticking and
    // processing, without starting a script.
    state.startEstimatedProgress(4);
    state.setIsProcessing(true);

    // The summary button belongs to the warm mode, so that tab is chosen first.
    QTest::mouseClick(view->findChild<QWidget *>(QStringLiteral("warmOutreachTab")), Qt::LeftButton);
    QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("mutualsSummaryButton")), Qt::LeftButton);
    auto *sheet = view->findChild<SheetPresenter *>();
    ASSERT_TRUE(waitFor([&] { return sheet->isPresented(); }));
    EXPECT_TRUE(state.isProcessing());
    EXPECT_TRUE(state.isEstimating());
    // Closed so that the next click opens the sheet anew, which is when the tidying happens.
    sheet->setPresented(false);

    // The board's own progress, left over with no board run going, goes to rest when the summary
    // opens; the research's stays as its run has it.
    ProcessingStateManager &board = RunCenter::shared().outreachProgress();
    // No outreach run was begun, so this ticking belongs to nobody and is what the opening has to
    // stop.
    board.startEstimatedProgress(4);
    QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("mutualsSummaryButton")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return sheet->isPresented(); }));
    EXPECT_FALSE(board.isEstimating());
    EXPECT_TRUE(state.isEstimating());
    sheet->setPresented(false);
    // RunCenter is shared by the whole test program; a run or progress left here would be seen by
    // the tests that follow.
    RunCenter::shared().endRun(&research);
    state.reset();
}

// A card's tag is its contact status, shown only where it adds to the column the card stands
// in: the board's stage ("contacted") and the contact status ("outreach_status") are stored
// apart, and a card never says the opposite of its column nor repeats it.
TEST_F(BoardScreenTest, ACardsTagNeverContradictsItsColumn)
{
    // One pairing of stored stage and stored contact status, with the tag they must lead to.
    struct Case
    {
        const char *name;
        const char *column; // the stage stored
        const char *contact; // the contact status stored
        const char *tag;     // what the card says beside its column; empty for no tag
    };
    // The tag shows when it tells more than the column. "replied" in Diligence does and is shown;
    // "not contacted" in Contacted would contradict the column and is left out; "Pitched" is the
    // name of a stage, so it is no tag in any column.
    const Case cases[] = {
        {"a request sent, the stage not moved", "ToBeContacted", "connection request sent", ""},
        {"a request sent, the stage moved", "Contacted", "connection request sent", "Connection Request Sent"},
        {"a reply while diligence goes on", "Diligence", "replied", "Replied"},
        {"not contacted, to be contacted", "ToBeContacted", "Not_contacted", ""},
        {"not contacted, but contacted by other means", "Contacted", "not contacted", ""},
        {"archived before any contact", "ToBeContacted", "archived", "Archived"},
        {"a stage stored as the contact status, its own column", "Pitched", "Pitched", ""},
        {"a stage stored as the contact status, another column", "Won", "Pitched", ""},
    };
    signUpFounder();
    // Each card is named by its case's place in the table.
    const auto cardName = [&cases](const Case &c) { return QStringLiteral("Investor %1").arg(&c - cases + 1); };
    // The two values go into separate fields of one row, since the rule under test is about what
    // happens when they disagree.
    QList<QJsonObject> rows;
    for (const Case &c : cases) {
        rows.append(QJsonObject{{QStringLiteral("name"), cardName(c)},
                                {QStringLiteral("contacted"), QString::fromLatin1(c.column)},
                                {QStringLiteral("outreach_status"), QString::fromLatin1(c.contact)}});
    }
    addBoardRows(rows);
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    // Only what is painted can be read back, so the window is made large to give the columns and
    // their cards room.
    view->resize(2400, 1400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Showing the screen loads the board again, and the cards should be read after that load.
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));

    // Every tag the cards can paint, the words of a contact status or of a stage.
    QStringList tagWords;
    // The words a tag could show are collected from the same tables the program uses, so other
    // text on a card, such as its name, is not mistaken for a tag.
    for (const ContactStatus::Option &option : ContactStatus::options())
        tagWords.append(option.displayText);
    for (const BoardColumn &column : BoardColumns::all())
        tagWords.append(column.title);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The column is found by the stage stored, so a card standing in the wrong column fails at
        // the name check below.
        auto *column = view->findChild<KanbanColumn *>(QStringLiteral("kanbanColumn_") + QLatin1String(c.column));
        ASSERT_NE(column, nullptr);
        BoardCardList *list = column->list();
        // Gives each text painted in the list together with the area it covers, since the cards
        // are drawn by a delegate and have no child widgets to look into.
        const QList<screens::PaintedText> painted = screens::paintedTexts(list->viewport());
        const auto name = std::find_if(painted.cbegin(), painted.cend(), [&](const screens::PaintedText &text) { return text.text == cardName(c); });
        ASSERT_NE(name, painted.cend()) << "no card in its column";
        // Stays empty unless a row encloses the name. The rectangle is needed because columns hold
        // several cards, three of them in ToBeContacted, and a neighbour's tag must not be counted
        // here.
        QRect card;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QRect place = list->visualRect(list->model()->index(row, 0));
            if (place.contains(name->area.center().toPoint()))
                card = place;
        }
        QStringList tags;
        for (const screens::PaintedText &text : painted) {
            // A text belongs to the card when its middle lies inside the card's rectangle.
            if (card.contains(text.area.center().toPoint()) && tagWords.contains(text.text))
                tags.append(text.text);
        }
        // Joining catches a second tag as well: "Replied | Diligence" would not equal "Replied".
        // No tags give an empty string, which is what the cases without a tag expect.
        EXPECT_EQ(tags.join(QStringLiteral(" | ")).toStdString(), std::string(c.tag));
    }
}

// Both clicks land on the same card; only the place decides between opening the link and opening
// the sheet.
TEST_F(BoardScreenTest, AClickOnACardOpensItsSheetAndOneOnItsLinkedInMarkOnlyTheLink)
{
    signUpFounder();
    addBoardRows({QJsonObject{{QStringLiteral("name"), QStringLiteral("Ada Quill")}}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    ASSERT_EQ(model->investors().size(), 1);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The first column found is the one for investors without a stage, where the only card stands.
    BoardCardList *list = view->findChild<KanbanColumn *>()->list();
    QList<QUrl> opened;
    // Replaces the opening of links with a recorder, so no browser starts and the address can be
    // checked.
    view->findChild<InvestorCardDelegate *>()->setLinkOpener([&](const QUrl &url) { opened.append(url); });
    const QRect item = list->visualRect(list->model()->index(0, 0));
    // Asks the delegate's own geometry for the mark, so the click follows the drawing when the
    // card's layout changes.
    const QRect mark = InvestorCardDelegate::linkRect(InvestorCardDelegate::cardRect(item), model->investors().first(), list->font());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, mark.center());
    EXPECT_EQ(opened, (QList<QUrl>{OutreachAddresses::linkedIn(model->investors().first().linkedinProfileUrl)}));
    EXPECT_EQ(view->findChild<InvestorDetailView *>(), nullptr);
    // Neither a sheet nor a selection: the click on the link must not also count as one on the
    // card.
    EXPECT_FALSE(view->selectedInvestor().has_value());

    // Near the bottom of the card, away from the link's mark.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(item.center().x(), item.bottom() - 30));
    // Still the one address from before, so the second click opened no link.
    EXPECT_EQ(opened.size(), 1);
    auto *sheet = view->findChild<InvestorDetailView *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(view->selectedInvestor()->name, QStringLiteral("Ada Quill"));
    // Closing the sheet must also clear the selection; otherwise the view would go on naming an
    // investor nobody is looking at.
    sheet->dismissSheet();
    EXPECT_FALSE(view->selectedInvestor().has_value());
}

TEST_F(BoardScreenTest, DraggingACardIntoAnotherColumnMarksTheTargetWritesTheStatusAndMovesTheCard)
{
    signUpFounder();
    // Two cards to drag from and one already in the target, so that landing on a card and landing
    // after the last one can be told apart.
    const QStringList ids = addBoardRows({QJsonObject{}, QJsonObject{}, QJsonObject{{QStringLiteral("contacted"), QStringLiteral("Contacted")}}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Showing the board loads it again: the drag starts once that load has landed.
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    const auto columns = view->findChildren<KanbanColumn *>();
    BoardCardList *source = columns.at(0)->list();
    BoardCardList *target = columns.at(1)->list();
    ASSERT_EQ(source->model()->rowCount(), 2);
    // Taken before the drag, because row 0 names another card once this one has left.
    const QString dragged = source->model()->index(0, 0).data(BoardColumnModel::InvestorIdRole).toString();
    // Points of the target column, in the source list's coordinates: the pointer stays with
    // the list that took the press while the button is held.
    const auto inSource = [&](const QPoint &targetPoint) { return source->viewport()->mapFromGlobal(target->viewport()->mapToGlobal(targetPoint)); };
    const QRect targetCard = target->visualRect(target->model()->index(0, 0));
    // A point halfway down the zone below the last card. A card let go there goes to the end of
    // the column.
    const QPoint endZone(targetCard.center().x(), targetCard.bottom() + BoardCardList::endZoneHeight / 2);

    const QPoint press = source->visualRect(source->model()->index(0, 0)).center() + QPoint(0, 30);
    QTest::mousePress(source->viewport(), Qt::LeftButton, {}, press);
    // One pixel is less than the distance that turns a press into a drag.
    QTest::mouseMove(source->viewport(), press + QPoint(1, 0));
    EXPECT_FALSE(source->draggingRow().has_value()) << "a move inside the drag distance is still a click";
    QTest::mouseMove(source->viewport(), press + QPoint(QApplication::startDragDistance() + 4, 0));
    EXPECT_EQ(source->draggingRow(), 0);

    // Over a card, that card's row is the target; below the cards, the end zone is. The two marks
    // exclude each other.
    QTest::mouseMove(source->viewport(), inSource(targetCard.center()));
    EXPECT_EQ(target->targetRow(), 0);
    EXPECT_FALSE(target->isEndZoneTargeted());
    QTest::mouseMove(source->viewport(), inSource(endZone));
    EXPECT_FALSE(target->targetRow().has_value());
    EXPECT_TRUE(target->isEndZoneTargeted());
    // The source gets all the mouse events, yet the mark belongs to the column under the pointer.
    EXPECT_FALSE(source->isEndZoneTargeted());

    // The marks go at once with the release, while the card itself moves only when the write has
    // come back.
    QTest::mouseRelease(source->viewport(), Qt::LeftButton, {}, inSource(endZone));
    EXPECT_FALSE(target->isEndZoneTargeted());
    ASSERT_TRUE(waitFor([&] { return target->model()->rowCount() == 2; }));
    // Row 1 is the end of what is now a column of two, as the end zone promised.
    EXPECT_EQ(target->model()->index(1, 0).data(BoardColumnModel::InvestorIdRole).toString(), dragged);
    EXPECT_EQ(source->model()->rowCount(), 1);
    EXPECT_EQ(storedRow(QStringLiteral("linkedin_profiles"), dragged).value(QStringLiteral("contacted")).toString(), QStringLiteral("Contacted"));
    EXPECT_EQ(view->findChild<InvestorDetailView *>(), nullptr) << "a drag is no click";
    // The picked-up look lasts only a moment.
    EXPECT_TRUE(waitFor([&] { return !source->draggingRow().has_value(); }));
}

namespace {

// The founder's hand on one card: pressed in its column, carried past the drag distance, moved
// and let go with the button held, all through the list that took the press.
struct CardHand
{
    // The list that took the press. It gets the later moves and the release too, wherever the
    // pointer is, as Qt does while a button is held.
    BoardCardList *source;
    // Turns a screen point into this list's coordinates; the result may lie far outside the list.
    QPoint at(const QPoint &global) const { return source->viewport()->mapFromGlobal(global); }
    // Presses and then moves past the drag distance in one go, so on return the card is being
    // carried and a release no longer counts as a click.
    void pick(int row)
    {
        const QPoint press = source->visualRect(source->model()->index(row, 0)).center() + QPoint(0, 30);
        QTest::mousePress(source->viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(source->viewport(), press + QPoint(QApplication::startDragDistance() + 4, 0));
    }
    // Takes a screen point, so that callers can aim at any column, the sidebar or the board's
    // edge.
    void move(const QPoint &global) const { QTest::mouseMove(source->viewport(), at(global)); }
    void release(const QPoint &global) const { QTest::mouseRelease(source->viewport(), Qt::LeftButton, {}, at(global)); }
};

// Screen position of the middle of a column's list. With few cards in the column this lies below
// the last one, which is why the tests expect the end zone to be marked there.
QPoint listCentre(const KanbanColumn *column)
{
    return column->list()->viewport()->mapToGlobal(column->list()->viewport()->rect().center());
}

// The board's parts a drag is carried over.
struct BoardParts
{
    // In the order the board creates them, from To Be Contacted to Lost; the cases pick columns by
    // their place.
    QList<KanbanColumn *> columns;
    QScrollArea *board;
    QWidget *sidebar;
};

} // namespace

// The board beside a sidebar, as the shell shows it, narrower than its seven columns: a card goes
// only into a column the founder can see, the board scrolls while the pointer rests near its
// edge, the card's picture follows the pointer, and Escape or a release elsewhere puts it back.
TEST_F(BoardScreenTest, ACardGoesOnlyIntoAVisibleColumnAndTheBoardScrollsTowardsHiddenOnes)
{
    // One drag: where it starts, how it is carried, and the stage that must be stored at the end.
    struct Case
    {
        const char *label;
        QString startColumn;
        int scrolledBy; // how far the founder scrolled the board before the drag
        // Moves the card (its hand, the board's columns, the sidebar); returns where it is let go.
        std::function<QPoint(CardHand &, const BoardParts &)> carry;
        QString storedColumn;
    };
    // Each case starts in a column that the earlier ones leave empty: the first keeps its card in
    // Diligence, and the second takes its card out of ToBeContacted to Lost. Row 0 is therefore
    // the case's own card; a new case must keep to this.
    const QList<Case> cases{
        {"let go over the sidebar, above a column scrolled out of the board", QStringLiteral("Diligence"), 700,
         [](CardHand &hand, const BoardParts &parts) {
             const QList<KanbanColumn *> &columns = parts.columns;
             const QPoint overSidebar = parts.sidebar->mapToGlobal(QPoint(100, 300));
             // Confirms the trap is set: scrolled by 700, the Contacted column's geometry does lie
             // under this point, although the board does not show it there. Going by geometry
             // alone would wrongly accept the drop.
             EXPECT_TRUE(columns.at(1)->geometry().contains(columns.at(1)->parentWidget()->mapFromGlobal(overSidebar)))
                 << "the hidden Contacted column lies under the sidebar";
             hand.move(overSidebar);
             for (const KanbanColumn *column : columns)
                 EXPECT_FALSE(column->list()->isEndZoneTargeted() || column->list()->targetRow()) << "nothing is marked";
             return overSidebar;
         },
         QStringLiteral("Diligence")},
        {"carried to the board's right edge until the Lost column shows", QStringLiteral("ToBeContacted"), 0,
         [](CardHand &hand, const BoardParts &parts) {
             const QList<KanbanColumn *> &columns = parts.columns;
             QScrollBar *scroll = parts.board->horizontalScrollBar();
             QWidget *viewport = parts.board->viewport();
             // Twenty pixels inside the right edge, near enough for the board to start scrolling
             // by itself.
             const QPoint nearEdge = viewport->mapToGlobal(QPoint(viewport->width() - 20, 300));
             hand.move(nearEdge);
             QWidget *picture = hand.source->dragPicture();
             // The picture's geometry is relative to its own parent, so the screen point is mapped
             // there before the two are compared.
             EXPECT_TRUE(picture && picture->geometry().contains(picture->parentWidget()->mapFromGlobal(nearEdge)))
                 << "the card's picture is under the pointer";
             // The pointer rests: no further move is sent, and the scrolling has to go on without
             // one until the end is reached.
             EXPECT_TRUE(waitFor([&] { return scroll->value() == scroll->maximum(); }));
             // The last column's position on the screen is taken only now, after the scrolling has
             // brought it into view.
             hand.move(listCentre(columns.last()));
             EXPECT_TRUE(columns.last()->list()->isEndZoneTargeted());
             return listCentre(columns.last());
         },
         QStringLiteral("Lost")},
        {"put back with Escape, then let go over another column", QStringLiteral("ToBeContacted"), 0,
         [](CardHand &hand, const BoardParts &parts) {
             const QList<KanbanColumn *> &columns = parts.columns;
             hand.move(listCentre(columns.at(1)));
             EXPECT_TRUE(columns.at(1)->list()->isEndZoneTargeted());
             EXPECT_NE(hand.source->dragPicture(), nullptr);
             // Sent to the window and not to the list, since Escape has to work wherever the focus
             // is during a drag.
             QTest::keyClick(parts.sidebar->window(), Qt::Key_Escape);
             EXPECT_FALSE(columns.at(1)->list()->isEndZoneTargeted());
             EXPECT_EQ(hand.source->dragPicture(), nullptr);
             hand.move(listCentre(columns.at(2)));
             EXPECT_FALSE(columns.at(2)->list()->isEndZoneTargeted()) << "the put-back card is no longer carried";
             // Lets go over a column that would normally take the card, so a drop that still
             // worked after Escape would show in the stored stage.
             return listCentre(columns.at(1));
         },
         QStringLiteral("ToBeContacted")},
    };
    signUpFounder();
    QWidget shell;
    auto *row = new QHBoxLayout(&shell);
    row->setContentsMargins(0, 0, 0, 0);
    auto *sidebar = new QWidget(&shell);
    sidebar->setFixedWidth(250);
    row->addWidget(sidebar);
    // Adding the view to the layout makes the shell its parent.
    row->addWidget(view.get());
    // The shell would delete its child view, which the fixture's unique_ptr owns too. Declared
    // after the shell, this guard runs before the shell is destroyed, also when an ASSERT ends the
    // test early.
    const auto giveBack = qScopeGuard([&] { view->setParent(nullptr); });
    // 1250 less the sidebar's 250 leaves 1000 for the board, too little for its seven columns.
    shell.resize(1250, 800);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    // Collected once, after the window is up, and used for all cases.
    const BoardParts parts{view->findChildren<KanbanColumn *>(), view->findChild<QScrollArea *>(QStringLiteral("outreachBoard")), sidebar};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        const QString id = addBoardRow(QJsonObject{{QStringLiteral("contacted"), test.startColumn}});
        ASSERT_TRUE(runVoidTask(model->loadInvestors()));
        // Set after the load and before the pick, so the drag begins with the board where the case
        // wants it.
        parts.board->horizontalScrollBar()->setValue(test.scrolledBy);
        const auto start = std::find_if(parts.columns.cbegin(), parts.columns.cend(),
                                        [&](KanbanColumn *column) { return column->model()->column().key == test.startColumn; });
        ASSERT_NE(start, parts.columns.cend());
        CardHand hand{(*start)->list()};
        hand.pick(0);
        ASSERT_TRUE(hand.source->dragPicture());
        // The carry runs first, as the argument of release, and answers the point where the button
        // is let go.
        hand.release(test.carry(hand, parts));
        EXPECT_EQ(hand.source->dragPicture(), nullptr);
        const auto stored = [&] { return storedRow(QStringLiteral("linkedin_profiles"), id).value(QStringLiteral("contacted")).toString(); };
        // For a card that stays, the stored value is right from the start and this passes at once.
        // The reload and second check below give a write that should not have happened time to
        // show.
        EXPECT_TRUE(waitFor([&] { return stored() == test.storedColumn; }));
        ASSERT_TRUE(runVoidTask(model->loadInvestors()));
        EXPECT_EQ(stored(), test.storedColumn);
        EXPECT_EQ(view->findChild<InvestorDetailView *>(), nullptr) << "no drag is a click";
        for (const KanbanColumn *column : parts.columns)
            EXPECT_FALSE(column->list()->isEndZoneTargeted() || column->list()->targetRow()) << column->model()->column().key.toStdString();
    }
}

// A drag cut short before its release comes back to the board (the warm run's summary sheet
// opening over it, the window losing the focus) puts the card back: nothing stays carried, plain
// moves drag nothing, and the next drag moves only its own card.
TEST_F(BoardScreenTest, ADragCutShortBeforeItsReleasePutsTheCardBackAndTheNextDragMovesOnlyItsOwnCard)
{
    // A second window for the focus to go to; it stays hidden until its case needs it.
    QWidget other;
    other.resize(300, 200);
    struct Case
    {
        const char *label;
        // Interrupts the drag in a way that keeps the release from the list.
        std::function<void()> cut;
        // Brings the board back to the front, active and ready for the next drag.
        std::function<void()> restore;
    };
    const QList<Case> cases{
        {"the summary sheet opens, as at the end of a warm run",
         [this] {
             // Opens the sheet straight through the model, with no warm run behind it.
             model->setShowSummaryPopup(true);
             auto *sheet = view->findChild<SheetPresenter *>();
             ASSERT_TRUE(waitFor([&] { return sheet->isPresented(); }));
             // The founder lets go over the sheet.
             QTest::mouseRelease(sheet->dialog(), Qt::LeftButton, {}, sheet->dialog()->rect().center());
         },
         [this] {
             auto *sheet = view->findChild<SheetPresenter *>();
             sheet->setPresented(false);
             ASSERT_TRUE(waitFor([&] { return !sheet->isPresented(); }));
             view->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
         }},
        {"another window takes the focus",
         [&other] {
             // Only losing the focus cuts this drag: no release is sent at all.
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         },
         [this, &other] {
             other.hide();
             view->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
         }},
    };
    signUpFounder();
    view->show();
    // Waits for the window to be active and not merely exposed, because the second case is about
    // losing that state.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        // Two cards, one for the drag that is cut and one for the drag that follows.
        const QStringList ids = addBoardRows({QJsonObject{}, QJsonObject{}});
        ASSERT_TRUE(runVoidTask(model->loadInvestors()));
        const auto columns = view->findChildren<KanbanColumn *>();
        KanbanColumn *target = columns.at(1);
        CardHand hand{columns.at(0)->list()};
        const QString first = hand.source->model()->index(0, 0).data(BoardColumnModel::InvestorIdRole).toString();
        hand.pick(0);
        hand.move(listCentre(target));
        // Proves that a drag is under way with a target marked, so there is something for the cut
        // to undo.
        ASSERT_TRUE(target->list()->isEndZoneTargeted());
        ASSERT_NE(hand.source->dragPicture(), nullptr);

        // An ASSERT inside the lambda only leaves the lambda. This wrapper ends the test as well,
        // so it does not go on from a half-made state.
        ASSERT_NO_FATAL_FAILURE(test.cut());
        EXPECT_EQ(hand.source->dragPicture(), nullptr) << "the card is no longer carried";
        EXPECT_FALSE(target->list()->isEndZoneTargeted());
        ASSERT_NO_FATAL_FAILURE(test.restore());
        // The pointer moves on with the button up: it drags nothing.
        QTest::mouseMove(hand.source->viewport(), hand.at(listCentre(target)));
        EXPECT_EQ(hand.source->dragPicture(), nullptr);
        EXPECT_FALSE(target->list()->isEndZoneTargeted());

        // The other card. If anything of the first drag were left, this release could move the
        // wrong one or both.
        const QString moved = hand.source->model()->index(1, 0).data(BoardColumnModel::InvestorIdRole).toString();
        hand.pick(1);
        hand.move(listCentre(target));
        hand.release(listCentre(target));
        const auto stored = [&](const QString &id) { return storedRow(QStringLiteral("linkedin_profiles"), id).value(QStringLiteral("contacted")).toString(); };
        // Waits for the second card's write first; with that stored, the check on the first card
        // is no longer too early.
        ASSERT_TRUE(waitFor([&] { return stored(moved) == target->model()->column().key; }));
        EXPECT_NE(stored(first), target->model()->column().key) << "the card of the cut drag stays where it was";
        ASSERT_TRUE(runVoidTask(model->loadInvestors()));
        EXPECT_EQ(hand.source->model()->index(0, 0).data(BoardColumnModel::InvestorIdRole).toString(), first);
        // The next case starts from an empty board.
        for (const QString &id : ids)
            ASSERT_TRUE(runTask(AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles")).deleteRows().eq(QStringLiteral("id"), id).execute()).value());
    }
}

// Let go over a column's title or count, a card goes to the top of that column; the title and the
// place before the first card are marked while the card is over it.
TEST_F(BoardScreenTest, ACardLetGoOverAColumnsTitleGoesToTheColumnsTopAndTheTitleIsMarkedMeanwhile)
{
    signUpFounder();
    addBoardRows({QJsonObject{}, QJsonObject{}, QJsonObject{{QStringLiteral("contacted"), QStringLiteral("Contacted")}}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    const auto columns = view->findChildren<KanbanColumn *>();
    KanbanColumn *target = columns.at(1);
    CardHand hand{columns.at(0)->list()};
    // The target starts with one card and gains one each round, so the expected count is kept
    // alongside.
    int cards = 1;
    // Object names of the header's parts: the count first, then the title. Either has to work as a
    // place to let go.
    for (const char *part : {"kanbanColumnCount", "kanbanColumnTitle"}) {
        SCOPED_TRACE(part);
        QWidget *over = target->header()->findChild<QWidget *>(QString::fromLatin1(part));
        ASSERT_NE(over, nullptr);
        const QPoint point = over->mapToGlobal(over->rect().center());
        // Read anew each round, because the card that was at row 0 has moved to the target in the
        // round before.
        const QString dragged = hand.source->model()->index(0, 0).data(BoardColumnModel::InvestorIdRole).toString();
        hand.pick(0);
        hand.move(point);
        EXPECT_TRUE(target->isHeaderTargeted());
        EXPECT_EQ(target->list()->targetRow(), 0) << "the place before the first card is marked too";
        // Leaves for another column and comes back, to show that the header's mark is taken off
        // during the drag and not just at its end.
        hand.move(listCentre(columns.at(2)));
        EXPECT_FALSE(target->isHeaderTargeted()) << "the mark follows the pointer";
        hand.move(point);
        hand.release(point);
        EXPECT_FALSE(target->isHeaderTargeted());
        ++cards;
        ASSERT_TRUE(waitFor([&] { return target->model()->rowCount() == cards; }));
        // In the second round this puts the new card above the one dropped in the first, so the
        // top is meant each time and not a fixed place among old cards.
        EXPECT_EQ(target->model()->index(0, 0).data(BoardColumnModel::InvestorIdRole).toString(), dragged) << "on top";
        EXPECT_EQ(storedRow(QStringLiteral("linkedin_profiles"), dragged).value(QStringLiteral("contacted")).toString(), QStringLiteral("Contacted"));
    }
}

// A move the backend does not take leaves the card where it was and says why on the board, with
// what to do; the next move that works takes the line away.
TEST_F(BoardScreenTest, AMoveThatIsNotSavedSaysWhyOnTheBoardAndWhatToDo)
{
    // One way for a move to fail, how to undo it, and the words the founder must read.
    struct Case
    {
        const char *label;
        // Called after the board was loaded, so the card is still on show when its move fails.
        std::function<void(const QString &id)> refuse;
        std::function<void()> restore;
        QString words;
    };
    EmbeddedBackend *backend = AuthService::shared().embeddedBackend();
    // Noted while the backend runs, so it can be started again at the port the program already
    // talks to.
    const quint16 port = backend->port();
    const QList<Case> cases{
        {"the backend cannot be reached", [backend](const QString &) { backend->stop(); },
         [backend, port] { ASSERT_TRUE(backend->start(AppSettings::shared().dataDirectory(), port)); },
         QStringLiteral("Dorizozo's built-in server did not answer. The card stays in To Be Contacted. Quit Dorizozo and open it again, then drag it again.")},
        {"the investor was removed meanwhile",
         [](const QString &id) {
             // Deletes the row behind the board's back: the model still shows the card, but the
             // write finds no row.
             ASSERT_TRUE(runTask(AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles")).deleteRows().eq(QStringLiteral("id"), id).execute()).value());
         },
         [] {}, QStringLiteral("this investor is no longer on your board. The board has been loaded again.")},
    };
    signUpFounder();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        const QString id = addBoardRow(QJsonObject{{QStringLiteral("name"), QStringLiteral("Ada Quill")}});
        ASSERT_TRUE(runVoidTask(model->loadInvestors()));
        const auto columns = view->findChildren<KanbanColumn *>();
        CardHand hand{columns.at(0)->list()};
        auto *notice = view->findChild<NoticeStrip *>(QStringLiteral("boardMoveFailure"));
        ASSERT_NE(notice, nullptr);
        // Holds in the second round too, because the working move at the end of the first took the
        // notice away.
        EXPECT_FALSE(notice->isVisible());
        ASSERT_NO_FATAL_FAILURE(test.refuse(id));
        hand.pick(0);
        hand.release(listCentre(columns.at(1)));
        // The outcome is kept and asserted only after the restore. Asserting here would leave the
        // test with the backend stopped.
        const bool said = waitFor([&] { return notice->isVisible(); });
        ASSERT_NO_FATAL_FAILURE(test.restore());
        ASSERT_TRUE(said);
        // The message opens with the investor and the target column and closes with the reason and
        // advice, so both ends are checked.
        EXPECT_TRUE(notice->message().startsWith(QStringLiteral("“Ada Quill” was not moved to Contacted: "))) << notice->message().toStdString();
        EXPECT_TRUE(notice->message().endsWith(test.words)) << notice->message().toStdString();
        EXPECT_EQ(columns.at(1)->model()->rowCount(), 0) << "the card did not move";
        // A removed investor makes the board load itself again; the next row is added once that is
        // over.
        ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));

        const QString next = addBoardRow(QJsonObject{});
        ASSERT_TRUE(runVoidTask(model->loadInvestors()));
        // In the first case the refused card is still in this column beside the new one, so row 0
        // may be either. The wait below therefore accepts whichever of the two rows was moved.
        hand.pick(0);
        hand.release(listCentre(columns.at(2)));
        EXPECT_TRUE(waitFor([&] { return !notice->isVisible(); })) << "the move that worked is the latest word";
        ASSERT_TRUE(waitFor([&] { return storedRow(QStringLiteral("linkedin_profiles"), next).value(QStringLiteral("contacted")).toString() == u"Next Step Call"
                                         || storedRow(QStringLiteral("linkedin_profiles"), id).value(QStringLiteral("contacted")).toString() == u"Next Step Call"; }));
        // The answer is not checked: in the second case one of the two rows is gone already.
        for (const QString &row : {id, next})
            runTask(AuthService::shared().supabase()->from(QStringLiteral("linkedin_profiles")).deleteRows().eq(QStringLiteral("id"), row).execute());
        ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    }
}

namespace {

// A plain 40 by 40 picture, encoded in memory, for the local server to hand out.
QByteArray pngOf(const QColor &colour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Adds up the differences of the three channels and allows less than 24, which absorbs small
// changes from scaling and smoothing. (255, 0, 0) and (250, 8, 8) differ by 21 and match; (245, 8,
// 8) differs by 26 and does not.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
}

// Whether the picture, laid over the background colour, appears anywhere in the image.
bool showsPicture(const QImage &image, const QImage &picture, const QColor &background)
{
    // A grabbed widget has no transparency left, so the picture is first laid on the widget's
    // colour to look as it does there.
    QImage laid(picture.size(), QImage::Format_RGB32);
    laid.fill(background);
    // The painter is a temporary and ends with this statement, so the drawing is finished before
    // the pixels are read.
    QPainter(&laid).drawImage(0, 0, picture);
    const QImage shown = image.convertToFormat(QImage::Format_RGB32);
    // Tries every position at which the picture fits whole, the last one flush with the edge: 14
    // rows in an image of 20 give tops 0 to 6. A picture larger than the image gives no position,
    // and the answer is false.
    for (int top = 0; top + laid.height() <= shown.height(); ++top) {
        for (int left = 0; left + laid.width() <= shown.width(); ++left) {
            bool same = true;
            // Leaves a position at its first differing pixel, which keeps the search quick despite
            // its four loops.
            for (int y = 0; y < laid.height() && same; ++y)
                for (int x = 0; x < laid.width() && same; ++x)
                    same = near(shown.pixelColor(left + x, top + y), laid.pixelColor(x, y));
            if (same)
                return true;
        }
    }
    return false;
}

} // namespace

// The summary button's three photos overlap from the right, each drawn over the one before; a
// photo that does not load shows the person symbol in its place.
TEST_F(BoardScreenTest, TheSummaryPhotosOverlapFromTheRightWithASymbolForOneThatFails)
{
    // Serves two pictures in clear colours and answers 404 to other paths, which makes the third
    // photo fail.
    LocalHttpServer server([](const RecordedRequest &request) {
        if (request.path == "/red.png")
            return CannedResponse{200, pngOf(Qt::red), "image/png"};
        if (request.path == "/blue.png")
            return CannedResponse{200, pngOf(Qt::blue), "image/png"};
        return CannedResponse{404, "gone"};
    });
    OverlappingPhotos photos({server.url(QStringLiteral("/red.png")), server.url(QStringLiteral("/blue.png")), server.url(QStringLiteral("/gone.png"))});
    // The failed photo never gets a picture to wait for, so the number of requests shows that it
    // was asked for too.
    ASSERT_TRUE(waitFor([&] { return !photos.photoAt(0).isNull() && !photos.photoAt(1).isNull() && server.requests().size() == 3; }));
    const QImage drawn = photos.grab().toImage();
    const int middle = OverlappingPhotos::photoSize / 2;
    // The probes lie 14 pixels apart at 50, 36, 22 and 8, going from the first photo on the right
    // to the third on the left.
    EXPECT_TRUE(near(drawn.pixelColor(50, middle), Qt::red)) << "the first photo, rightmost, where nothing covers it";
    EXPECT_TRUE(near(drawn.pixelColor(36, middle), Qt::blue)) << "the second, over the first";
    // At 22 the third lies over the second and at 8 it stands alone. Neither red nor blue may
    // show, whatever the symbol itself looks like.
    for (const int x : {8, 22}) {
        const QColor third = drawn.pixelColor(x, middle);
        EXPECT_FALSE(near(third, Qt::red) || near(third, Qt::blue)) << "the third, the symbol over the second, at " << x;
    }
}

// The start button carries the agent icon before its title; a running outreach's Stop does not.
TEST_F(BoardScreenTest, TheStartButtonCarriesTheAgentIcon)
{
    signUpFounder();
    addBoardRows({QJsonObject{}});
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    view->show();
    auto *action = view->findChild<PillButton *>(QStringLiteral("outreachActionButton"));
    // Read while the button offers the start, so the icon is drawn in the size and colours it has
    // in that state.
    const PillButton::Style style = action->pillStyle();
    // The icon is a square as high as the title's letters.
    const QSize iconSize(style.fontPixelSize, style.fontPixelSize);
    const QImage icon = Icons::pixmap(QStringLiteral("Agent_icon"), iconSize, style.text, 1.0).toImage();
    // Counts the pixels that are more than half opaque. An empty icon would be found on any
    // stretch of plain button colour, and the search below would prove nothing.
    int inked = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            inked += qAlpha(icon.pixel(x, y)) > 128;
    ASSERT_GT(inked, 20) << "the icon has a drawing";

    EXPECT_EQ(action->text(), QStringLiteral("Start Outreach"));
    EXPECT_TRUE(showsPicture(action->grab().toImage(), icon, style.fill));
    // Only prepares the run, which is enough to turn the button into its Stop.
    model->prepareForOutreach(OutreachType::Cold);
    EXPECT_EQ(action->text(), QStringLiteral("Stop Processing"));
    EXPECT_FALSE(showsPicture(action->grab().toImage(), icon, style.fill));
    // Takes back the prepared run, whose progress lives in the shared RunCenter.
    model->resetProgressState();
}

// Names and messages come from LinkedIn and the scripts: they show as typed, never as markup.
TEST_F(BoardScreenTest, ScrapedNamesAndScriptMessagesShowAsPlainText)
{
    // Holds tags, an image reference and an entity, so any reading as markup would visibly change
    // the text.
    const QString markup = QStringLiteral("<b>Eve</b> <img src=\"file:///etc/hosts\"> &amp; Co");
    MutualConnectionProfile person;
    person.name = markup;
    person.position = markup;
    MutualConnectionRow row(person, false);
    // Set on the shared progress and not on the view, so the text takes the way a script's message
    // takes to the label.
    RunCenter::shared().outreachProgress().setProgressMessage(QStringLiteral("Error: ") + markup);
    const QList<QLabel *> labels{row.findChild<QLabel *>(QStringLiteral("mutualConnectionName")),
                                 view->findChild<QLabel *>(QStringLiteral("outreachProgressMessage"))};
    for (const QLabel *label : labels) {
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->objectName().toStdString());
        // A QLabel guesses by default whether its text is rich, so the plain format has to be set
        // explicitly. Comparing the text alone would miss this, since text() answers the source in
        // either format.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // The end is compared because the progress message carries "Error: " in front of the
        // markup.
        EXPECT_TRUE(label->text().endsWith(markup));
    }
}
