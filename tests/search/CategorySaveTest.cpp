#include "SearchFixture.h"

#include "platform/Clock.h"
#include "support/RunTask.h"

namespace {

const QString hvacName = QStringLiteral("Heating, Ventilation, and Air Conditioning");

class CategorySaveTest : public SearchFixture
{
protected:
    void TearDown() override
    {
        Clock::setFixedNow(std::nullopt);
        SearchFixture::TearDown();
    }

    QJsonObject profileRow()
    {
        const QJsonArray rows = rowsOf(QStringLiteral("onboarding_profiles"), QStringLiteral("industry,current_active_filters"));
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    static QString storedFilters(const QJsonObject &row) { return row.value(QStringLiteral("current_active_filters")).toString(); }

    const QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
};

TEST_F(CategorySaveTest, ASaveInsideTheGuardSecondWaitsAndWritesTheLatestSelection)
{
    auto model = makeModel();
    Clock::setFixedNow(start);
    ASSERT_TRUE(runVoidTask(model->applyOnboardingFiltersWithValidation(QStringLiteral("FinTech"))));
    EXPECT_EQ(storedFilters(profileRow()), QStringLiteral("FinTech"));

    // 0.5 s later: the save waits for the end of the second, then writes what is selected then.
    Clock::setFixedNow(start.addMSecs(500));
    ASSERT_TRUE(runVoidTask(model->applyOnboardingFiltersWithValidation(QStringLiteral("Solar"))));
    EXPECT_TRUE(waitFor([&] { return storedFilters(profileRow()) == QStringLiteral("Solar"); }));
    EXPECT_EQ(model->selectedCategories(), QStringList{QStringLiteral("Solar")});

    // A full second later it goes ahead at once.
    QCoreApplication::sendPostedEvents();
    Clock::setFixedNow(start.addMSecs(1500));
    const auto written = runTask(model->saveCategoriesToBackend(userId, {QStringLiteral("Energy")}));
    ASSERT_TRUE(written && *written);
    EXPECT_EQ(**written, QStringList{QStringLiteral("Energy")});
    EXPECT_EQ(profileRow().value(QStringLiteral("industry")).toString(), QStringLiteral("Energy"));
}

// Saves asked for while another is writing wait for it, in order; one overtaken while it waited
// leaves the write to the newest, so an older selection never lands after a newer one.
TEST_F(CategorySaveTest, SavesWriteOneAtATimeAndTheNewestWins)
{
    auto model = makeModel();
    Clock::setFixedNow(start);
    auto first = model->saveCategoriesToBackend(userId, {QStringLiteral("FinTech")});
    Clock::setFixedNow(start.addSecs(2));
    auto overtaken = model->saveCategoriesToBackend(userId, {QStringLiteral("Solar")});
    Clock::setFixedNow(start.addSecs(4));
    auto newest = model->saveCategoriesToBackend(userId, {QStringLiteral("Energy")});

    const auto firstWritten = runTask(std::move(first));
    const auto overtakenWritten = runTask(std::move(overtaken));
    const auto newestWritten = runTask(std::move(newest));
    ASSERT_TRUE(firstWritten && overtakenWritten && newestWritten);
    EXPECT_EQ(*firstWritten, QStringList{QStringLiteral("FinTech")});
    EXPECT_EQ(*overtakenWritten, std::nullopt);
    EXPECT_EQ(*newestWritten, QStringList{QStringLiteral("Energy")});
    EXPECT_EQ(storedFilters(profileRow()), QStringLiteral("Energy"));
}

TEST_F(CategorySaveTest, AHandOverRightAfterASyncKeepsItsChoice)
{
    auto model = makeModel();
    updateProfile({{QStringLiteral("current_active_filters"), QStringLiteral("Energy")}});
    Clock::setFixedNow(start);
    // The user's own change syncs the old selection first...
    model->updateActiveFilters(true);
    // ...and onboarding's industries arrive within the same second.
    Clock::setFixedNow(start.addMSecs(200));
    ASSERT_TRUE(runVoidTask(model->applyOnboardingFiltersWithValidation(QStringLiteral("FinTech, ") + hvacName)));
    EXPECT_EQ(model->selectedCategories(), (QStringList{QStringLiteral("FinTech"), hvacName}));
    ASSERT_TRUE(waitFor([&] { return storedFilters(profileRow()) == QStringLiteral("FinTech,") + hvacName; }));
    EXPECT_EQ(model->selectedCategories(), (QStringList{QStringLiteral("FinTech"), hvacName}));
    EXPECT_TRUE(model->filters().isIndividualAngelSelected);
}

TEST_F(CategorySaveTest, ANameHoldingCommasSurvivesTheStoredText)
{
    auto model = makeModel();
    ASSERT_TRUE(runVoidTask(model->applyOnboardingFiltersWithValidation(hvacName + QStringLiteral(",FinTech"))));
    EXPECT_TRUE(waitFor([&] { return storedFilters(profileRow()) == QStringLiteral("FinTech,") + hvacName; }));

    // Validation reads it back as the same two names and adopts nothing.
    ASSERT_TRUE(runVoidTask(model->validateFiltersAgainstBackend(userId, model->selectedCategories())));
    EXPECT_EQ(model->selectedCategories(), (QStringList{QStringLiteral("FinTech"), hvacName}));

    // The founder's industry comes back whole as pending industries.
    auto next = makeModel();
    ASSERT_TRUE(runVoidTask(next->fetchIndustryData()));
    ASSERT_TRUE(next->pendingIndustryFilters());
    EXPECT_EQ(*next->pendingIndustryFilters(), (QStringList{QStringLiteral("FinTech"), hvacName}));
}

// The directory lists some industries under several groups; ticking both groups is still one
// category each in the stored text.
TEST_F(CategorySaveTest, AnIndustryUnderTwoGroupsIsStoredOnce)
{
    auto model = makeModel();
    const auto member = [](const char *name) { return HierarchicalFilter(QString::fromLatin1(name), true); };
    SavedFilterState filters = model->filters();
    filters.industryFilters = {HierarchicalFilter(QStringLiteral("Media"), false, QList<HierarchicalFilter>{member("Advertising")}),
                               HierarchicalFilter(QStringLiteral("Marketing"), false,
                                                  QList<HierarchicalFilter>{member("Advertising"), member("SEO")})};
    model->setFilters(filters);
    EXPECT_EQ(model->selectedCategories(), (QStringList{QStringLiteral("Advertising"), QStringLiteral("SEO")}));
    ASSERT_TRUE(runVoidTask(model->syncCategoriesToBackend()));
    EXPECT_EQ(storedFilters(profileRow()), QStringLiteral("Advertising,SEO"));
}

TEST_F(CategorySaveTest, AnEmptySelectionKeepsTheFoundersIndustryAndIsWhatTheNextStartShows)
{
    updateProfile({{QStringLiteral("industry"), QStringLiteral("Energy")},
                   {QStringLiteral("current_active_filters"), QStringLiteral("Energy")}});
    auto model = makeModel();
    const auto written = runTask(model->saveCategoriesToBackend(userId, {}));
    ASSERT_TRUE(written && *written);
    const QJsonObject row = profileRow();
    EXPECT_EQ(storedFilters(row), QString());
    EXPECT_EQ(row.value(QStringLiteral("industry")).toString(), QStringLiteral("Energy"));

    // The next start shows the emptied selection, not the industry kept for matching.
    auto next = makeModel();
    ASSERT_TRUE(runVoidTask(next->fetchIndustryData()));
    EXPECT_FALSE(next->pendingIndustryFilters().has_value());
}

// A founder who never stored a selection starts from the onboarding's industry.
TEST_F(CategorySaveTest, WithoutAStoredSelectionTheFoundersIndustryIsPending)
{
    updateProfile({{QStringLiteral("industry"), QStringLiteral("Energy")}, {QStringLiteral("current_active_filters"), QJsonValue::Null}});
    auto model = makeModel();
    ASSERT_TRUE(runVoidTask(model->fetchIndustryData()));
    ASSERT_TRUE(model->pendingIndustryFilters().has_value());
    EXPECT_EQ(*model->pendingIndustryFilters(), QStringList{QStringLiteral("Energy")});
}

TEST_F(CategorySaveTest, ADifferentStoredSelectionIsAdopted)
{
    updateProfile({{QStringLiteral("current_active_filters"), QStringLiteral("Energy,apps")}});
    auto model = makeModel();
    ASSERT_TRUE(runVoidTask(model->validateFiltersAgainstBackend(userId, {QStringLiteral("FinTech")})));
    EXPECT_EQ(model->selectedCategories(), (QStringList{QStringLiteral("Apps"), QStringLiteral("Energy")}));
    EXPECT_TRUE(model->activeFilters().contains(QStringLiteral("Categories")));
}

} // namespace
