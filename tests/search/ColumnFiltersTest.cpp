#include "SearchFixture.h"

#include "features/search/ColumnFilterActions.h"
#include "features/search/ColumnHeaderWithFilter.h"
#include "features/search/ColumnHeaderWithScoreFilter.h"
#include "features/search/FilterPopover.h"
#include "features/search/HierarchicalFilterPopover.h"
#include "features/search/ScoreFilterChoice.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "support/RunTask.h"
#include "ui/CompatiblePopover.h"
#include "support/PaintCounter.h"

#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

class ColumnFiltersTest : public SearchFixture
{
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        addInvestors({{{QStringLiteral("name"), QStringLiteral("Ada")}},
                      {{QStringLiteral("name"), QStringLiteral("Bea")}},
                      {{QStringLiteral("name"), QStringLiteral("Cy")}}});
        model = makeModel();
        SavedFilterState filters = model->filters();
        filters.roleFilters = {ColumnFilter(false, QStringLiteral("Managing Partner")), ColumnFilter(false, QStringLiteral("Analyst")),
                               ColumnFilter(false, QStringLiteral("General Partner"))};
        filters.locationFilters = {HierarchicalFilter(QStringLiteral("Europe"), false,
                                                      QList<HierarchicalFilter>{HierarchicalFilter(QStringLiteral("France"), false),
                                                                                HierarchicalFilter(QStringLiteral("Spain"), false)})};
        model->setFilters(filters);
        Defaults::standard().remove(savedKey());
    }

    void TearDown() override
    {
        NotificationCenter::shared().removeObservers(&observer);
        model.reset();
        SearchFixture::TearDown();
    }

    QString savedKey() const { return model->context().userKey(QStringLiteral("SavedFilters")); }
    bool saved() const { return Defaults::standard().contains(savedKey()); }
    void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<ExploreInvestorsViewModel> model;
    QObject observer;
};


struct PopoverCase
{
    const char *name;
    QStringList termsBefore;
    std::function<void(FilterPopover &)> act;
    QStringList termsAfter;
    bool firstTicked;
    bool saves;
    bool runsApply;
    bool closes;
};

TEST_F(ColumnFiltersTest, ValuePopoverActionsChangeSaveCountApplyAndClose)
{
    using namespace ColumnFilterActions;
    const auto click = [](FilterPopover &popover, const char *name) { popover.findChild<QPushButton *>(QLatin1String(name))->click(); };
    const auto type = [](FilterPopover &popover, const QString &text) { popover.findChild<QLineEdit *>(QStringLiteral("termField"))->setText(text); };
    const auto tickFirst = [](FilterPopover &popover) { popover.findChildren<QPushButton *>(QStringLiteral("valueRow")).first()->click(); };
    const QString partner = QStringLiteral("partner");
    const QList<PopoverCase> cases{
        {"a tick alone", {}, tickFirst, {}, true, false, false, false},
        {"apply", {}, [&](FilterPopover &p) { tickFirst(p); type(p, QStringLiteral("typed")); click(p, "applyButton"); }, {}, true, true, true, true},
        {"clear", {partner}, [&](FilterPopover &p) { tickFirst(p); click(p, "clearButton"); }, {}, false, true, true, true},
        {"duplicate term", {partner}, [&](FilterPopover &p) { type(p, partner); click(p, "addTermButton"); }, {partner}, false, false, false, false},
        {"blank term", {}, [&](FilterPopover &p) { type(p, QStringLiteral("  ")); click(p, "addTermButton"); }, {QStringLiteral("  ")}, false, true, false, false},
        {"case-differing term", {partner}, [&](FilterPopover &p) { type(p, QStringLiteral("Partner")); click(p, "addTermButton"); },
         {partner, QStringLiteral("Partner")}, false, true, false, false},
        {"click outside", {}, [&](FilterPopover &p) { tickFirst(p); p.parentWidget()->close(); }, {}, true, false, false, true},
        {"close button", {}, [&](FilterPopover &p) { tickFirst(p); click(p, "closeButton"); }, {}, true, false, false, true},
    };
    for (const PopoverCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SavedFilterState filters = model->filters();
        for (ColumnFilter &value : filters.roleFilters)
            value.isActive = false;
        filters.activeSearchRoleFilters = testCase.termsBefore;
        filters.roleSearchQuery.clear();
        model->setFilters(filters);
        Defaults::standard().remove(savedKey());
        int applied = 0;
        ColumnHeaderWithFilter header(roleColumn, 250, Qt::AlignLeading, FilterType::Standard, model.get(), [&applied] { ++applied; });
        header.setShowFilters(true);
        auto *popover = header.popover()->popupFrame()->findChild<FilterPopover *>();
        ASSERT_NE(popover, nullptr);
        testCase.act(*popover);
        settle();
        EXPECT_EQ(model->filters().activeSearchRoleFilters, testCase.termsAfter);
        EXPECT_EQ(model->filters().roleFilters.first().isActive, testCase.firstTicked);
        EXPECT_EQ(saved(), testCase.saves);
        EXPECT_EQ(applied, testCase.runsApply ? 1 : 0);
        EXPECT_EQ(header.showFilters(), !testCase.closes);
    }
    EXPECT_TRUE(model->hasUserModifiedFilters());
}

TEST_F(ColumnFiltersTest, ApplyStoresTheTypedTextCountsAfterReturningAndSearchNarrowsValues)
{
    using namespace ColumnFilterActions;
    EXPECT_EQ(valuesMatching(model->filters().roleFilters, QStringLiteral("PART")).size(), 2);
    int countAtApply = -1;
    applyValueFilter(*model, roleColumn, QStringLiteral("part"), [&] { countAtApply = int(model->totalCount()); });
    EXPECT_EQ(countAtApply, 0);
    EXPECT_EQ(model->filters().roleSearchQuery, QStringLiteral("part"));
    EXPECT_TRUE(waitFor([&] { return model->totalCount() == 3; }));
}

struct CheckCase
{
    bool selected;
    std::optional<int> children;
    int selectedChildren;
    ColumnFilterActions::CheckState expected;
};

TEST_F(ColumnFiltersTest, ParentCheckStateFollowsTheNodeAndItsChildren)
{
    using namespace ColumnFilterActions;
    const QList<CheckCase> cases{{true, 3, 0, CheckState::All},    {false, std::nullopt, 0, CheckState::None}, {false, 0, 0, CheckState::None},
                                 {false, 3, 0, CheckState::None},  {false, 3, 2, CheckState::Partial},     {false, 3, 3, CheckState::All}};
    for (const CheckCase &testCase : cases) {
        std::optional<QList<HierarchicalFilter>> children;
        if (testCase.children) {
            children.emplace();
            for (int index = 0; index < *testCase.children; ++index)
                children->append(HierarchicalFilter(QString::number(index), index < testCase.selectedChildren));
        }
        EXPECT_EQ(parentCheckState(HierarchicalFilter(QStringLiteral("P"), testCase.selected, children)), testCase.expected)
            << testCase.selected << " " << testCase.children.value_or(-1) << " " << testCase.selectedChildren;
    }
}

TEST_F(ColumnFiltersTest, SelectAllFollowsTheDrawnChildrenAndStaleTapsAreIgnored)
{
    using namespace ColumnFilterActions;
    SavedFilterState filters = model->filters();
    (*filters.locationFilters[0].children)[0].isSelected = true;
    filters.locationFilters.append(HierarchicalFilter(QStringLiteral("Antarctica"), false, QList<HierarchicalFilter>()));
    model->setFilters(filters);
    toggleAllChildren(*model, locationColumn, 0, *model->filters().locationFilters[0].children);
    EXPECT_EQ(parentCheckState(model->filters().locationFilters[0]), CheckState::All);
    EXPECT_TRUE(saved());
    toggleAllChildren(*model, locationColumn, 0, *model->filters().locationFilters[0].children);
    EXPECT_EQ(parentCheckState(model->filters().locationFilters[0]), CheckState::None);
    EXPECT_FALSE(model->filters().locationFilters[0].isSelected);
    toggleAllChildren(*model, locationColumn, 1, {});
    EXPECT_EQ(model->filters().locationFilters[1].children->size(), 0);

    // The tree was rebuilt smaller after the column was drawn.
    const QList<HierarchicalFilter> before = model->filters().locationFilters;
    toggleChild(*model, locationColumn, 5, 0);
    toggleChild(*model, locationColumn, 0, 7);
    toggleAllChildren(*model, locationColumn, 9, *before[0].children);
    toggleChildlessParent(*model, locationColumn, 4);
    EXPECT_EQ(HierarchicalFilter::listToJson(model->filters().locationFilters).size(), HierarchicalFilter::listToJson(before).size());
    EXPECT_EQ(selectedLeafCount(model->filters().locationFilters), 0);
}

// Ticking countries far down a long group keeps the list where the founder scrolled it, and only
// the ticked row is drawn again.
TEST_F(ColumnFiltersTest, TheTreePopoverKeepsItsListsPlaceAndRepaintsOnlyTheTickedRow)
{
    QList<HierarchicalFilter> countries;
    for (int index = 0; index < 53; ++index)
        countries.append(HierarchicalFilter(QStringLiteral("Country %1").arg(index, 2, 10, QLatin1Char('0')), false));
    SavedFilterState filters = model->filters();
    filters.locationFilters = {HierarchicalFilter(QStringLiteral("Europe"), false, countries)};
    model->setFilters(filters);
    HierarchicalFilterPopover popover(ColumnFilterActions::locationColumn, model.get(), [] {});
    popover.show();
    QTest::mouseClick(popover.findChild<QPushButton *>(QStringLiteral("parentRow")), Qt::LeftButton);
    auto *list = popover.findChild<QScrollArea *>(QStringLiteral("childList"));
    ASSERT_TRUE(list && list->isVisible());
    const QList<QPushButton *> rows = list->findChildren<QPushButton *>(QStringLiteral("childRow"));
    ASSERT_EQ(rows.size(), 53);
    ASSERT_TRUE(waitFor([&] { return rows.last()->y() > list->viewport()->height(); })) << "the rows are laid out";
    list->ensureWidgetVisible(rows.at(50));
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    QHash<QObject *, int> paints;
    PaintCounter counter(paints);
    for (QPushButton *row : rows)
        row->installEventFilter(&counter);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    for (const int ticked : {48, 50}) {
        QCoreApplication::processEvents();
        // The row clicked before gives the focus to this one: it is drawn again for that.
        QWidget *focusedBefore = QApplication::focusWidget();
        paints.clear();
        QTest::mouseClick(rows.at(ticked), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(model->filters().locationFilters.at(0).children->at(ticked).isSelected);
        EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(list->findChildren<QPushButton *>(QStringLiteral("childRow")), rows) << "the rows are kept, not built again";
        QList<QObject *> repainted = paints.keys();
        repainted.removeAll(rows.at(ticked));
        repainted.removeAll(focusedBefore);
        EXPECT_TRUE(repainted.isEmpty()) << repainted.size() << " other rows drawn again";
    }
}

// A region's box ticks all its countries (and clears them when all were ticked) without listing
// them; the rest of the row, its name and arrow, lists them and ticks nothing.
TEST_F(ColumnFiltersTest, ARegionsBoxTicksItsCountriesAndTheRowOpensIt)
{
    const QList<HierarchicalFilter> countries = {HierarchicalFilter(QStringLiteral("France"), false),
                                                 HierarchicalFilter(QStringLiteral("Spain"), false)};
    SavedFilterState filters = model->filters();
    filters.locationFilters = {HierarchicalFilter(QStringLiteral("Europe"), false, countries)};
    model->setFilters(filters);
    HierarchicalFilterPopover popover(ColumnFilterActions::locationColumn, model.get(), [] {});
    popover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    auto *region = popover.findChild<QPushButton *>(QStringLiteral("parentRow"));
    auto *childList = popover.findChild<QScrollArea *>(QStringLiteral("childList"));
    ASSERT_TRUE(region && childList);
    const auto ticked = [this] {
        int count = 0;
        for (const HierarchicalFilter &country : *model->filters().locationFilters.at(0).children)
            count += country.isSelected ? 1 : 0;
        return count;
    };
    const QPoint box(8 + 8, region->height() / 2);
    QTest::mouseClick(region, Qt::LeftButton, {}, box);
    EXPECT_EQ(ticked(), 2);
    EXPECT_FALSE(childList->isVisible()) << "the box does not open the region";
    EXPECT_EQ(ColumnFilterActions::parentCheckState(model->filters().locationFilters.at(0)), ColumnFilterActions::CheckState::All);

    QTest::mouseClick(region, Qt::LeftButton, {}, QPoint(region->width() - 10, region->height() / 2));
    EXPECT_TRUE(childList->isVisible()) << "the arrow opens it";
    EXPECT_EQ(ticked(), 2);
    QTest::mouseClick(popover.findChild<QPushButton *>(QStringLiteral("parentRow")), Qt::LeftButton, {}, box);
    EXPECT_EQ(ticked(), 0) << "a ticked region's box clears it";
}

TEST_F(ColumnFiltersTest, TreeApplyPostsForLocationOnlyAndCategoriesReload)
{
    using namespace ColumnFilterActions;
    int posted = 0;
    NotificationCenter::shared().observe(QStringLiteral("LocationFilterAppliedNotification"), &observer, [&](const QVariantMap &) { ++posted; });
    int applied = 0;
    applyTreeFilter(*model, locationColumn, [&] { ++applied; });
    applyTreeFilter(*model, categoriesColumn, [&] { ++applied; });
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(applied, 2);
    EXPECT_TRUE(waitFor([&] { return model->investors().size() == 3 && !model->isLoading(); }));

    addTerm(*model, locationColumn, QStringLiteral("Paris"));
    addTerm(*model, locationColumn, QStringLiteral("Paris"));
    EXPECT_EQ(model->filters().activeSearchLocationFilters.size(), 2);
    clearTreeFilter(*model, categoriesColumn, [] {});
    EXPECT_EQ(model->filters().activeSearchLocationFilters.size(), 2);
    clearTreeFilter(*model, locationColumn, [] {});
    EXPECT_TRUE(model->filters().activeSearchLocationFilters.isEmpty());
}

TEST_F(ColumnFiltersTest, HeaderBadgesCountChoicesAndTheIconWaitsForTheActiveSet)
{
    using namespace ColumnFilterActions;
    SavedFilterState filters = model->filters();
    for (ColumnFilter &value : filters.roleFilters)
        value.isActive = true;
    filters.activeSearchRoleFilters = {QStringLiteral("a"), QStringLiteral("b")};
    filters.isIndividualAngelSelected = true;
    filters.isInvestmentPartnerSelected = true;
    for (HierarchicalFilter &country : *filters.locationFilters[0].children)
        country.isSelected = true;
    filters.activeSearchLocationFilters = {QStringLiteral("Lyon")};
    filters.industryFilters = {HierarchicalFilter(QStringLiteral("Flagged group"), true, QList<HierarchicalFilter>{HierarchicalFilter(QStringLiteral("x"), false)}),
                               HierarchicalFilter(QStringLiteral("Empty group"), true, QList<HierarchicalFilter>()),
                               HierarchicalFilter(QStringLiteral("Three"), false,
                                                  QList<HierarchicalFilter>{HierarchicalFilter(QStringLiteral("1"), true), HierarchicalFilter(QStringLiteral("2"), true),
                                                                            HierarchicalFilter(QStringLiteral("3"), true)})};
    model->setFilters(filters);
    EXPECT_EQ(activeFilterCount(*model, roleColumn, FilterType::Standard), 5);
    EXPECT_EQ(activeFilterCount(*model, nameColumn, FilterType::InvestorType), 2);
    EXPECT_EQ(activeFilterCount(*model, locationColumn, FilterType::Hierarchical), 3);
    EXPECT_EQ(activeFilterCount(*model, categoriesColumn, FilterType::Hierarchical), 4);

    ColumnHeaderWithFilter header(roleColumn, 250, Qt::AlignLeading, FilterType::Standard, model.get(), [] {});
    EXPECT_EQ(header.findChild<QLabel *>(QStringLiteral("filterBadge"))->text(), QStringLiteral("5"));
    auto *button = header.findChild<QPushButton *>(QStringLiteral("filterButton"));
    EXPECT_FALSE(button->property("active").toBool());
    model->updateActiveFilters(false);
    EXPECT_TRUE(button->property("active").toBool());
    EXPECT_TRUE(header.findChild<QWidget *>(QStringLiteral("activeBar"))->isVisibleTo(&header));
}

// The table sizes its header row once, while no filter is active. A filter that becomes active
// brings the accent bar under the title without taking height from the title or its badge.
TEST_F(ColumnFiltersTest, AnActiveFilterKeepsTheHeadersTitleAndBadgeWhole)
{
    using namespace ColumnFilterActions;
    // Placed as the table places it: at its first size, in a holder that does not lay it out.
    QWidget holder;
    auto *header = new ColumnHeaderWithFilter(roleColumn, 250, Qt::AlignLeading, FilterType::Standard, model.get(), [] {}, &holder);
    header->resize(header->sizeHint());
    holder.show();
    SavedFilterState filters = model->filters();
    filters.roleFilters[0].isActive = true;
    model->setFilters(filters);
    model->updateActiveFilters(false);
    settle();
    ASSERT_TRUE(header->findChild<QWidget *>(QStringLiteral("activeBar"))->isVisible());
    for (const QString &name : {QStringLiteral("headerTitle"), QStringLiteral("filterBadge")}) {
        auto *label = header->findChild<QLabel *>(name);
        ASSERT_TRUE(label->isVisible()) << name.toStdString();
        EXPECT_GE(label->height(), label->sizeHint().height()) << name.toStdString();
    }
}

TEST_F(ColumnFiltersTest, ScorePopoverOpensFromTheModelAndIsInertWithoutScores)
{
    using namespace ColumnFilterActions;
    ScoreFilterChoice fresh = ScoreFilterChoice::fromModel(*model);
    EXPECT_EQ(fresh.thresholdPercent, 65.0);
    EXPECT_FALSE(fresh.isThresholdActive);
    EXPECT_FALSE(fresh.canApply());
    fresh.sortOrder = ExploreInvestorsViewModel::ScoreSortOrder::Descending;
    fresh.filterMode = ExploreInvestorsViewModel::ScoreFilterMode::GreaterThan;
    fresh.isThresholdActive = true;
    fresh.applyTo(*model);
    EXPECT_EQ(model->scoreFilterThreshold(), std::optional<double>(0.65));
    EXPECT_EQ(ScoreFilterChoice::activeFilterCount(*model), 2);
    model->setScoreSort(ExploreInvestorsViewModel::ScoreSortOrder::Ascending, ExploreInvestorsViewModel::ScoreFilterMode::GreaterThan, 0.8);
    const ScoreFilterChoice stored = ScoreFilterChoice::fromModel(*model);
    EXPECT_EQ(stored.thresholdPercent, 80.0);
    EXPECT_TRUE(stored.isThresholdActive);
    EXPECT_TRUE(waitFor([&] { return !model->isPreparingScoreSort(); }));

    ColumnHeaderWithScoreFilter header(model.get(), QStringLiteral("Investor Fit"), 200, Qt::AlignCenter);
    header.openFilter();
    EXPECT_FALSE(header.showFilters());
    addMatch(addInvestor(QStringLiteral("Dee")), 0.7);
    ASSERT_TRUE(runVoidTask(model->checkInvestorFitScores()));
    header.openFilter();
    EXPECT_TRUE(header.showFilters());
}

} // namespace
