#include "features/onboarding/IndustryPicker.h"
#include "features/onboarding/IndustryPickerPopover.h"
#include "features/onboarding/OnboardingViewModel.h"
#include "models/IndustryTable.h"
#include "support/PaintCounter.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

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
        m_model.setIndustryFilters({
            HierarchicalFilter(QStringLiteral("Alpha"), false, leaves({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("Shared")})),
            HierarchicalFilter(QStringLiteral("Beta"), false, leaves({QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B4")})),
            HierarchicalFilter(QStringLiteral("Gamma"), false,
                               leaves({QStringLiteral("Heating, Ventilation, and Air Conditioning"), QStringLiteral("Shared")})),
        });
    }

    OnboardingViewModel m_model;
    IndustryPicker m_picker{&m_model};
};

// Ticking industries far down a long group keeps the list where the founder scrolled it, and
// only the ticked row is drawn again.
TEST_F(IndustryPickerTest, ThePopoverKeepsItsListsPlaceAndRepaintsOnlyTheTickedRow)
{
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
    ASSERT_FALSE(rows.contains(nullptr));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.last()->y() > list->viewport()->height(); })) << "the rows are laid out";
    list->ensureWidgetVisible(rows.at(38));
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    QHash<QObject *, int> paints;
    PaintCounter counter(paints);
    for (QPushButton *row : rows)
        row->installEventFilter(&counter);
    for (const int ticked : {36, 38}) {
        QCoreApplication::processEvents();
        // The row clicked before gives the focus to this one: it is drawn again for that.
        QWidget *focusedBefore = QApplication::focusWidget();
        paints.clear();
        QTest::mouseClick(rows.at(ticked), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_picker.tree().at(0).children->at(ticked).isSelected);
        EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(list->findChild<QPushButton *>(QStringLiteral("industry_") + industries.at(ticked).name), rows.at(ticked))
            << "the rows are kept, not built again";
        QList<QObject *> repainted = paints.keys();
        repainted.removeAll(rows.at(ticked));
        repainted.removeAll(focusedBefore);
        EXPECT_TRUE(repainted.isEmpty()) << repainted.size() << " other rows drawn again";
    }
}

TEST_F(IndustryPickerTest, RefusesASixthIndustryAndShakesButAlwaysDeselects)
{
    QSignalSpy shakes(&m_picker, &IndustryPicker::shakeHeader);
    for (int child : {0, 1, 2})
        m_picker.toggleChild(1, child);
    m_picker.toggleChild(0, 0);
    m_picker.toggleChild(0, 1);
    ASSERT_EQ(m_picker.selectedCount(), 5);
    m_picker.toggleChild(1, 3);
    EXPECT_FALSE(m_model.industryFilters()[1].children->at(3).isSelected);
    EXPECT_EQ(shakes.size(), 1);
    EXPECT_EQ(m_picker.shakeHeaderAttempts(), 1);
    m_picker.toggleChild(0, 0);
    EXPECT_EQ(m_picker.selectedCount(), 4);
    EXPECT_EQ(m_picker.selectionState(0), IndustryPicker::GroupSelectionState::partial);
}

TEST_F(IndustryPickerTest, SelectAllStopsAtTheLimitAndLeavesWhatItSelected)
{
    QSignalSpy shakes(&m_picker, &IndustryPicker::shakeHeader);
    m_picker.toggleAllChildren(0);
    ASSERT_EQ(m_picker.selectedCount(), 3);
    m_picker.toggleAllChildren(1);
    EXPECT_EQ(m_picker.selectedCount(), 5);
    EXPECT_EQ(m_picker.selectionState(1), IndustryPicker::GroupSelectionState::partial);
    EXPECT_FALSE(m_picker.allChildrenSelected(1));
    EXPECT_EQ(shakes.size(), 1);
    m_picker.toggleAllChildren(1);
    EXPECT_EQ(m_picker.selectedCount(), 5);
    EXPECT_EQ(shakes.size(), 2);
    m_picker.toggleAllChildren(0);
    EXPECT_EQ(m_picker.selectionState(0), IndustryPicker::GroupSelectionState::none);
}

TEST_F(IndustryPickerTest, ANameTickedInTwoGroupsIsListedAndCountedOnce)
{
    m_picker.toggleChild(2, 0);
    m_picker.toggleChild(2, 1);
    m_picker.toggleChild(0, 2);
    EXPECT_EQ(m_picker.selectedCount(), 2);
    m_picker.applyFilters();
    EXPECT_EQ(m_model.profile().industry, QStringLiteral("Shared, Heating, Ventilation, and Air Conditioning"));
    EXPECT_EQ(IndustryTable::splitNames(m_model.profile().industry),
              QStringList({QStringLiteral("Shared"), QStringLiteral("Heating, Ventilation, and Air Conditioning")}));
}

TEST_F(IndustryPickerTest, ClosingWithoutApplyKeepsTheStoredIndustry)
{
    QSignalSpy closes(&m_picker, &IndustryPicker::closeRequested);
    m_picker.toggleChild(0, 0);
    m_picker.applyFilters();
    ASSERT_EQ(m_model.profile().industry, QStringLiteral("A1"));
    m_picker.toggleChild(1, 0);
    m_picker.close();
    EXPECT_EQ(m_model.profile().industry, QStringLiteral("A1"));
    EXPECT_EQ(m_picker.selectedIndustriesText(), QStringLiteral("A1, B1"));
    EXPECT_EQ(closes.size(), 2);
}

TEST_F(IndustryPickerTest, ClearDeselectsEveryGroupAndStoresNothing)
{
    m_picker.toggleChild(0, 0);
    m_picker.toggleChild(1, 0);
    m_picker.toggleParent(1);
    m_picker.applyFilters();
    m_picker.clearAll();
    EXPECT_EQ(m_picker.selectedCount(), 0);
    EXPECT_TRUE(m_model.profile().industry.isEmpty());
    EXPECT_EQ(m_picker.selectedIndustriesText(), QStringLiteral("Select industry"));
    m_picker.begin();
    EXPECT_FALSE(m_picker.selectedParent().has_value());
}

} // namespace
