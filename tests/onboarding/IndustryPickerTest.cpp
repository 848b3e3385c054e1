/*
 * Exercises the industry picker at three levels: the picker's own rules, the popover that shows
 * them, and the form field that opens the popover. Ticks live in the view model's filter tree and
 * reach the profile's industry text only on Apply or Clear; closing in another way restores the
 * tree from the stored text. At most five different names may be ticked. The widget tests use real
 * windows and mouse clicks, and wait for layout, painting and closing because Qt does these
 * through its event loop.
 */
#include "features/onboarding/IndustryCategoryButton.h"
#include "features/onboarding/IndustryPicker.h"
#include "features/onboarding/IndustryPickerPopover.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "models/IndustryTable.h"
#include "support/FreshTyping.h"
#include "support/PaintCounter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A small tree: three groups, the name "Shared" in two of them.
class IndustryPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto leaves = [](const QStringList &names) {
            QList<HierarchicalFilter> nodes;
            for (const QString &name : names)
                nodes.append(HierarchicalFilter(name, false));
            return nodes;
        };
        // Tests address groups by index: 0 is Alpha, 1 Beta, 2 Gamma. The sizes matter for the
        // limit of five, since Alpha's three and Beta's four cannot all be ticked. Gamma holds a
        // name with commas in it, to test how a stored list is split again.
        m_model.setIndustryFilters({
            HierarchicalFilter(QStringLiteral("Alpha"), false, leaves({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("Shared")})),
            HierarchicalFilter(QStringLiteral("Beta"), false, leaves({QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B4")})),
            HierarchicalFilter(QStringLiteral("Gamma"), false,
                               leaves({QStringLiteral("Heating, Ventilation, and Air Conditioning"), QStringLiteral("Shared")})),
        });
    }

    FreshTyping m_typing;
    OnboardingViewModel m_model;
    // Declared after the model it is given a pointer to: members are built in this order and
    // destroyed in reverse, so the model outlives the picker.
    IndustryPicker m_picker{&m_model};
};

// Ticking industries far down a long group keeps the list where the founder scrolled it, and
// only the ticked row is drawn again.
TEST_F(IndustryPickerTest, ThePopoverKeepsItsListsPlaceAndRepaintsOnlyTheTickedRow)
{
    // Forty rows are more than the list can show at once. The padded numbers make each row's
    // object name unique and easy to look up.
    QList<HierarchicalFilter> industries;
    for (int index = 0; index < 40; ++index)
        industries.append(HierarchicalFilter(QStringLiteral("Industry %1").arg(index, 2, 10, QLatin1Char('0')), false));
    m_model.setIndustryFilters({HierarchicalFilter(QStringLiteral("Long"), false, industries)});
    IndustryPickerPopover popover(QStringLiteral("Industries"), &m_picker);
    popover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    QTest::mouseClick(popover.findChild<QPushButton *>(QStringLiteral("industryGroup_Long")), Qt::LeftButton);
    auto *list = popover.findChild<QScrollArea *>(QStringLiteral("industryList"));
    ASSERT_TRUE(list && list->isVisible());
    QList<QPushButton *> rows;
    for (const HierarchicalFilter &industry : industries)
        rows.append(list->findChild<QPushButton *>(QStringLiteral("industry_") + industry.name));
    // Checked before any row is used, because a failed lookup would be dereferenced below.
    ASSERT_FALSE(rows.contains(nullptr));
    // Rows get their positions from the event loop after the group opens. Scrolling earlier would
    // work from positions that are not final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.last()->y() > list->viewport()->height(); })) << "the rows are laid out";
    list->ensureWidgetVisible(rows.at(38));
    // The position that both clicks below must leave unchanged. It has to be above 0, or a list
    // that jumped back to the top would go unnoticed.
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    QHash<QObject *, int> paints;
    PaintCounter counter(paints);
    // The filter sees the paint events of each row, so paints ends up holding the rows drawn since
    // it was last cleared.
    for (QPushButton *row : rows)
        row->installEventFilter(&counter);
    for (const int ticked : {36, 38}) {
        // Delivers paints still pending from the scroll or the previous click, so they are not
        // blamed on the next one.
        QCoreApplication::processEvents();
        // The row clicked before gives the focus to this one: it is drawn again for that.
        QWidget *focusedBefore = QApplication::focusWidget();
        paints.clear();
        QTest::mouseClick(rows.at(ticked), Qt::LeftButton);
        // Qt queues repaints, so the counts mean nothing until the events have run.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_picker.tree().at(0).children->at(ticked).isSelected);
        EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
        // The same pointer must be found under the name. A rebuilt list would show the right tick
        // but lose its widgets and their focus.
        EXPECT_EQ(list->findChild<QPushButton *>(QStringLiteral("industry_") + industries.at(ticked).name), rows.at(ticked))
            << "the rows are kept, not built again";
        QList<QObject *> repainted = paints.keys();
        // The ticked row and the one losing focus have good reason to repaint; whatever is left is
        // unwanted work.
        repainted.removeAll(rows.at(ticked));
        repainted.removeAll(focusedBefore);
        EXPECT_TRUE(repainted.isEmpty()) << repainted.size() << " other rows drawn again";
    }
}

TEST_F(IndustryPickerTest, RefusesASixthIndustryAndShakesButAlwaysDeselects)
{
    QSignalSpy shakes(&m_picker, &IndustryPicker::shakeHeader);
    // Three ticks in Beta and two in Alpha reach the limit of five, so the tick on B4 is the
    // sixth.
    for (int child : {0, 1, 2})
        m_picker.toggleChild(1, child);
    m_picker.toggleChild(0, 0);
    m_picker.toggleChild(0, 1);
    ASSERT_EQ(m_picker.selectedCount(), 5);
    m_picker.toggleChild(1, 3);
    EXPECT_FALSE(m_model.industryFilters()[1].children->at(3).isSelected);
    // A refusal is reported twice over, as a signal and as a running count of attempts, and the
    // tree stays as it was.
    EXPECT_EQ(shakes.size(), 1);
    EXPECT_EQ(m_picker.shakeHeaderAttempts(), 1);
    // Unticking is allowed at the limit. It leaves A2 alone in Alpha, so that group becomes
    // partial.
    m_picker.toggleChild(0, 0);
    EXPECT_EQ(m_picker.selectedCount(), 4);
    EXPECT_EQ(m_picker.selectionState(0), IndustryPicker::GroupSelectionState::partial);
}

TEST_F(IndustryPickerTest, SelectAllStopsAtTheLimitAndLeavesWhatItSelected)
{
    QSignalSpy shakes(&m_picker, &IndustryPicker::shakeHeader);
    m_picker.toggleAllChildren(0);
    ASSERT_EQ(m_picker.selectedCount(), 3);
    // Alpha has used three places, so only two of Beta's four industries fit. They stay ticked,
    // and the header shakes once for the whole attempt.
    m_picker.toggleAllChildren(1);
    EXPECT_EQ(m_picker.selectedCount(), 5);
    EXPECT_EQ(m_picker.selectionState(1), IndustryPicker::GroupSelectionState::partial);
    EXPECT_FALSE(m_picker.allChildrenSelected(1));
    EXPECT_EQ(shakes.size(), 1);
    // A partly ticked group is still asked to select the rest. With no place left nothing changes
    // but the shake count; the existing ticks are not removed.
    m_picker.toggleAllChildren(1);
    EXPECT_EQ(m_picker.selectedCount(), 5);
    EXPECT_EQ(shakes.size(), 2);
    // Alpha is fully ticked, so the same call now clears it.
    m_picker.toggleAllChildren(0);
    EXPECT_EQ(m_picker.selectionState(0), IndustryPicker::GroupSelectionState::none);
}

TEST_F(IndustryPickerTest, ANameTickedInTwoGroupsIsListedAndCountedOnce)
{
    // Three ticks but two names: "Shared" is ticked in Gamma and in Alpha, and the limit counts
    // names.
    m_picker.toggleChild(2, 0);
    m_picker.toggleChild(2, 1);
    m_picker.toggleChild(0, 2);
    EXPECT_EQ(m_picker.selectedCount(), 2);
    m_picker.applyFilters();
    // The text follows the order of the tree and not of the clicks: "Shared" was ticked last but
    // comes first through Alpha.
    EXPECT_EQ(m_model.profile().industry, QStringLiteral("Shared, Heating, Ventilation, and Air Conditioning"));
    // Names may contain the separator themselves. Cutting at each comma would give four parts
    // here, so splitNames() has to recognise whole industry names.
    EXPECT_EQ(IndustryTable::splitNames(m_model.profile().industry),
              QStringList({QStringLiteral("Shared"), QStringLiteral("Heating, Ventilation, and Air Conditioning")}));
}

// A presentation that ends without Apply takes its ticks back: the tree, and with it the field's
// text, shows the stored industry again.
TEST_F(IndustryPickerTest, ClosingWithoutApplyKeepsTheStoredIndustryAndTakesTheTicksBack)
{
    QSignalSpy closes(&m_picker, &IndustryPicker::closeRequested);
    // begin() and end() bracket one presentation of the picker. This first one applies, which
    // leaves "A1" stored for the second to return to.
    m_picker.begin();
    m_picker.toggleChild(0, 0);
    m_picker.applyFilters();
    m_picker.end();
    ASSERT_EQ(m_model.profile().industry, QStringLiteral("A1"));
    m_picker.begin();
    m_picker.toggleChild(1, 0);
    // close() only asks for closing through the signal; the unsaved tick on B1 is taken back by
    // the time end() has run.
    m_picker.close();
    m_picker.end();
    EXPECT_EQ(m_model.profile().industry, QStringLiteral("A1"));
    EXPECT_EQ(m_picker.selectedIndustriesText(), QStringLiteral("A1"));
    // One request came from applyFilters() and one from close(), so Apply closes the popover as
    // well.
    EXPECT_EQ(closes.size(), 2);
}

// The founder ticks an industry in the field's popover and closes it one way or another: the
// field shows exactly what is stored, which is what the form's check reads.
TEST_F(IndustryPickerTest, TheFieldShowsWhatIsStoredHoweverThePopoverCloses)
{
    QWidget window;
    window.resize(420, 120);
    // The window owns the field. The field gets the model only, so this test does not go through
    // the fixture's m_picker.
    auto *field = new IndustryCategoryButton(QStringLiteral("Industry"), &m_model, &window);
    field->setGeometry(20, 20, 360, 44);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *summary = field->findChild<QLabel *>(QStringLiteral("industrySummary"));
    ASSERT_NE(summary, nullptr);
    struct Case
    {
        const char *how;
        std::function<void(QWidget *)> close;
        bool applied;
    };
    // Apply has to come last. The other cases expect nothing to be stored, and once "A1" is
    // stored, the click on that row would untick it.
    const Case cases[] = {
        {"Escape", [](QWidget *popup) { QTest::keyClick(popup, Qt::Key_Escape); }, false},
        {"its close button", [](QWidget *popup) { QTest::mouseClick(popup->findChild<QWidget *>(QStringLiteral("industryPickerClose")), Qt::LeftButton); }, false},
        {"a click outside", [](QWidget *popup) { QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20)); }, false},
        {"Apply", [](QWidget *popup) { QTest::mouseClick(popup->findChild<QWidget *>(QStringLiteral("industryPickerApply")), Qt::LeftButton); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        QTest::mouseClick(field, Qt::LeftButton);
        // The popover is a window of its own, so it is found as the active popup and not among the
        // field's children.
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("industryGroup_Alpha")), Qt::LeftButton);
        QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("industry_A1")), Qt::LeftButton);
        // The summary follows the tree while the popover is open, before anything is stored. That
        // is why closing without Apply must undo the tick.
        EXPECT_EQ(summary->text(), QStringLiteral("A1")) << "the tick shows at once";
        c.close(popup);
        // Waits for the popup to be gone, so the checks see the restored state and the next case
        // can open a new one.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_EQ(m_model.profile().industry, c.applied ? QStringLiteral("A1") : QString());
        EXPECT_EQ(summary->text(), c.applied ? QStringLiteral("A1") : QStringLiteral("Select industry"));
    }
}

// Opening a group makes the popover taller after it was placed beside its field: it grows as far
// as the room on its side of the field goes and never over the field; with less room its lists
// give way and scroll, and Apply stays on the screen.
TEST_F(IndustryPickerTest, ThePopoverGrowsBesideItsFieldAndScrollsWhatDoesNotFit)
{
    m_model.setIndustryFilters(OnboardingViewModel::defaultIndustryTree());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // With about 580 pixels on the chosen side, the closed popover of some 530 fits but the grown
    // one of some 630 does not. The high-middle case reaches the same room below the field by also
    // subtracting the field's height of 44.
    struct Case
    {
        const char *where;
        int fieldTop;      // from the top of the available area
        bool roomForAll;   // the grown popover fits beside the field
    };
    // The closed popover is about 530 pixels tall and a group's list adds about 100.
    const Case cases[] = {
        {"low on the screen: above, grown whole", available.height() - 100, true},
        {"low-middle: above, with less room than it wants", 580, false},
        {"high on the screen: below, grown whole", 20, true},
        {"high-middle: below, with less room than it wants", available.height() - 44 - 580, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        QWidget window;
        // The field sits 20 pixels down inside its window, so the window is placed 20 higher for
        // the field's top to land on fieldTop.
        window.setGeometry(available.left(), available.top() + c.fieldTop - 20, 420, 100);
        auto *field = new IndustryCategoryButton(QStringLiteral("Industry"), &m_model, &window);
        field->setGeometry(20, 20, 360, 44);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // In screen coordinates, because the popup is a separate window and the two rectangles are
        // compared directly.
        const QRect fieldArea(field->mapToGlobal(QPoint(0, 0)), field->size());
        QTest::mouseClick(field, Qt::LeftButton);
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // The side is read from where the popup really opened, and the room is measured on that
        // side. QRect's bottom() is the last row inside the rectangle, so the difference of two
        // bottoms is exactly the number of rows below the field.
        const bool above = popup->geometry().bottom() < fieldArea.top();
        const int room = above ? fieldArea.top() - available.top() : available.bottom() - fieldArea.bottom();
        // Taken before a group is opened, as the baseline for having grown.
        const int closedHeight = popup->height();
        const QList<QPushButton *> groups = popup->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^industryGroup_")));
        ASSERT_FALSE(groups.isEmpty());
        QTest::mouseClick(groups.constFirst(), Qt::LeftButton);
        auto *list = popup->findChild<QScrollArea *>(QStringLiteral("industryList"));
        ASSERT_NE(list, nullptr);
        // Until the frame has taken the size its content now asks for.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return list->isVisible() && popup->height() > closedHeight && popup->height() >= popup->sizeHint().boundedTo(popup->maximumSize()).height();
        })) << "the group's list makes it taller";
        EXPECT_FALSE(popup->geometry().intersects(fieldArea)) << "it stays beside the field";
        EXPECT_TRUE(available.contains(popup->geometry()));
        if (c.roomForAll) {
            EXPECT_LT(popup->height(), room);
        } else {
            // Equality shows that the popover uses all of its room before the list starts to
            // scroll; being merely smaller would also pass for one that never grew enough.
            EXPECT_EQ(popup->height(), room) << "as tall as its room";
            EXPECT_TRUE(QTest::qWaitFor([list] { return list->verticalScrollBar()->maximum() > 0; })) << "the list scrolls what does not fit";
        }
        auto *apply = popup->findChild<QWidget *>(QStringLiteral("industryPickerApply"));
        // The list has to give up the height, not the footer: Apply must remain reachable in every
        // case.
        EXPECT_TRUE(available.contains(QRect(apply->mapToGlobal(QPoint(0, 0)), apply->size())));
        // Closed before the window leaves scope, so the next pass does not take this popup for its
        // own.
        QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    }
}

// Every group and every industry of the real taxonomy shows its whole name: a row cut short
// ends in an ellipsis and keeps its name for a tooltip only.
TEST_F(IndustryPickerTest, EveryGroupAndIndustryShowsItsWholeName)
{
    m_model.setIndustryFilters(OnboardingViewModel::defaultIndustryTree());
    IndustryPickerPopover popover(QStringLiteral("Industry"), &m_picker);
    popover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    const QList<QPushButton *> groups = popover.findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^industryGroup_")));
    // Without this an empty search would let the loops below pass without checking a name.
    ASSERT_FALSE(groups.isEmpty());
    QStringList groupNames;
    for (const QPushButton *group : groups) {
        // A row sets a tooltip only when its name is cut, so an empty one stands for a name shown
        // whole.
        EXPECT_TRUE(group->toolTip().isEmpty()) << "cut: " << group->toolTip().toStdString();
        groupNames.append(group->objectName());
    }
    // Groups are looked up by name before each click, so the loop does not depend on button
    // pointers staying valid while lists open and change.
    for (const QString &name : groupNames) {
        QTest::mouseClick(popover.findChild<QPushButton *>(name), Qt::LeftButton);
        auto *list = popover.findChild<QScrollArea *>(QStringLiteral("industryList"));
        ASSERT_NE(list, nullptr);
        // The search starts from the list itself, so it covers the industries now on show and not
        // the group buttons.
        for (const QPushButton *industry : list->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^industry_"))))
            EXPECT_TRUE(industry->toolTip().isEmpty()) << name.toStdString() << " cuts " << industry->toolTip().toStdString();
    }
}

TEST_F(IndustryPickerTest, ClearDeselectsEveryGroupAndStoresNothing)
{
    m_picker.toggleChild(0, 0);
    m_picker.toggleChild(1, 0);
    m_picker.toggleParent(1);
    m_picker.applyFilters();
    // Clearing takes effect at once: the profile's industry is empty without another
    // applyFilters().
    m_picker.clearAll();
    EXPECT_EQ(m_picker.selectedCount(), 0);
    EXPECT_TRUE(m_model.profile().industry.isEmpty());
    EXPECT_EQ(m_picker.selectedIndustriesText(), QStringLiteral("Select industry"));
    // A new presentation starts with no group open, although toggleParent(1) was called earlier.
    m_picker.begin();
    EXPECT_FALSE(m_picker.selectedParent().has_value());
}

} // namespace
