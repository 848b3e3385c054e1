/*
 * Checks what the investor list model keeps in the stored defaults, namely the filter state and
 * the shortlist, and when it writes them. A model reads its user's entry on construction, so the
 * tests save through one model, or write the entry by hand, and then build another to see what was
 * restored. Entries are separated by a key that ends in the user's id. The defaults outlive each
 * model within a test, so the order of writes and constructions matters.
 */
#include "SearchFixture.h"

#include "models/UuidText.h"
#include "platform/Defaults.h"

#include <QJsonDocument>

namespace {

// Supplies the key of the signed-in user's filters and a sample state that the tests save, damage
// or give to one user.
class SavedFiltersTest : public SearchFixture
{
protected:
    QString savedKey() const { return QStringLiteral("SavedFilters_") + UuidText::upper(userId); }

    // A state with something in every kind of field.
    static SavedFilterState busyState()
    {
        // Mixes values that differ from one another or are easily lost: an inactive filter beside
        // an active one, a selected child under an unselected parent, and a filter with
        // matchesSearch false. The industry list stays empty, and tests that need it take it from
        // a model.
        SavedFilterState state;
        state.roleFilters = {ColumnFilter(true, QStringLiteral("Partner")), ColumnFilter(false, QStringLiteral("Analyst"))};
        state.locationFilters = {HierarchicalFilter(QStringLiteral("Europe"), false,
                                                    QList<HierarchicalFilter>{HierarchicalFilter(QStringLiteral("France"), true)})};
        state.fundingFilters = {ColumnFilter(true, QStringLiteral("> $100M"), false)};
        state.nameFilters = {ColumnFilter(true, QStringLiteral("Ada"))};
        state.searchQuery = QStringLiteral("solar");
        state.roleSearchQuery = QStringLiteral("part");
        state.activeSearchLocationFilters = {QStringLiteral("Paris, France")};
        // This comma and the apostrophe below are part of the values and must come back unchanged,
        // not split or cut the text.
        state.activeSearchNameFilters = {QStringLiteral("Smith, Jr.")};
        state.activeSearchRoleFilters = {QStringLiteral("Men's")};
        state.hasUserModifiedFilters = true;
        state.isIndividualAngelSelected = true;
        return state;
    }
};

TEST_F(SavedFiltersTest, RoundTripRestoresEverythingWithNewIds)
{
    auto first = makeModel();
    SavedFilterState state = busyState();
    // Takes the model's own industry list, then selects one parent and, under another, only a
    // child, so both levels are covered.
    state.industryFilters = first->filters().industryFilters;
    state.industryFilters[1].isSelected = true;
    (*state.industryFilters[2].children)[0].isSelected = true;
    first->setFilters(state);
    first->saveFilters(true);

    auto second = makeModel();
    const SavedFilterState &restored = second->filters();
    // The ids are new, so the bytes cannot match. An id's text has a fixed length, though, so
    // equal sizes show that no field was lost or added.
    EXPECT_EQ(restored.toJson().size(), state.toJson().size());
    EXPECT_EQ(restored.roleFilters.size(), 2);
    EXPECT_TRUE(restored.roleFilters[0].isActive);
    EXPECT_NE(restored.roleFilters[0].id, state.roleFilters[0].id);
    EXPECT_FALSE(restored.fundingFilters[0].matchesSearch);
    EXPECT_TRUE((*restored.locationFilters[0].children)[0].isSelected);
    EXPECT_NE(restored.locationFilters[0].id, state.locationFilters[0].id);
    EXPECT_TRUE(restored.industryFilters[1].isSelected);
    EXPECT_TRUE((*restored.industryFilters[2].children)[0].isSelected);
    EXPECT_NE(restored.industryFilters[1].id, state.industryFilters[1].id);
    EXPECT_EQ(restored.searchQuery, QStringLiteral("solar"));
    EXPECT_EQ(restored.activeSearchNameFilters, QStringList{QStringLiteral("Smith, Jr.")});
    EXPECT_TRUE(restored.hasUserModifiedFilters);
    EXPECT_TRUE(restored.isIndividualAngelSelected);
    // The active filter names are not set anywhere in this test; the second model works them out
    // from the restored state.
    EXPECT_EQ(second->activeFilters(), (QSet<QString>{"Role & Description", "Location", "Categories", "Total Funding", "Name & Type"}));

    // Restoring is no edit: the store is not written again.
    const QByteArray stored = Defaults::standard().data(savedKey());
    // Building a model is enough to restore the state, so comparing the stored bytes before and
    // after shows whether that also wrote.
    auto third = makeModel();
    EXPECT_EQ(Defaults::standard().data(savedKey()), stored);
}

TEST_F(SavedFiltersTest, OneMissingKeyRestoresNothing)
{
    // Tries a text, a flag and a list in turn. Leaving out any one of them must reject the whole
    // document, not just that field.
    for (const char *key : {"nameSearchQuery", "hasUserModifiedFilters", "industryFilters"}) {
        QJsonObject document = QJsonDocument::fromJson(busyState().toJson()).object();
        document.remove(QString::fromLatin1(key));
        Defaults::standard().setData(savedKey(), QJsonDocument(document).toJson());
        auto model = makeModel();
        EXPECT_TRUE(model->filters().roleFilters.isEmpty()) << key;
        EXPECT_TRUE(model->filters().searchQuery.isEmpty()) << key;
        EXPECT_FALSE(model->filters().hasUserModifiedFilters) << key;
        // The saved document has an empty industry list, so the 48 entries can only be the model's
        // defaults.
        EXPECT_EQ(model->filters().industryFilters.size(), 48) << key;
        EXPECT_TRUE(model->activeFilters().isEmpty()) << key;
    }
    // A value without "matchesSearch" spoils the whole document too.
    QJsonObject document = QJsonDocument::fromJson(busyState().toJson()).object();
    QJsonArray roles = document.value(QStringLiteral("roleFilters")).toArray();
    QJsonObject role = roles[0].toObject();
    role.remove(QStringLiteral("matchesSearch"));
    // Qt's JSON values are copies, so the changed role has to be put back into the array and the
    // array back into the document.
    roles[0] = role;
    document.insert(QStringLiteral("roleFilters"), roles);
    Defaults::standard().setData(savedKey(), QJsonDocument(document).toJson());
    EXPECT_TRUE(makeModel()->filters().roleFilters.isEmpty());
}

TEST_F(SavedFiltersTest, TwoUsersKeepTheirFiltersApart)
{
    auto mine = makeModel();
    SavedFilterState state = busyState();
    state.industryFilters = mine->filters().industryFilters;
    mine->setFilters(state);
    mine->saveFilters(true);

    // Both users work on the same defaults; only the user id in the context differs, and with it
    // the key.
    SearchContext other = context();
    const QUuid otherUser = UuidText::random();
    other.currentUserId = [otherUser] { return std::optional<QUuid>(otherUser); };
    ExploreInvestorsViewModel theirs(other);
    EXPECT_TRUE(theirs.filters().searchQuery.isEmpty());
    // Changing the search text saves by itself, without a call to saveFilters(), which is why
    // theirsAgain finds it.
    theirs.setSearchQuery(QStringLiteral("theirs"));

    // Built after the other user's save, to show that it left this user's entry alone.
    EXPECT_EQ(makeModel()->filters().searchQuery, QStringLiteral("solar"));
    ExploreInvestorsViewModel theirsAgain(other);
    EXPECT_EQ(theirsAgain.filters().searchQuery, QStringLiteral("theirs"));

    // Signed out, nothing is read or written.
    ExploreInvestorsViewModel nobody(context(false));
    EXPECT_TRUE(nobody.filters().searchQuery.isEmpty());
    nobody.setSearchQuery(QStringLiteral("nobody's"));
    // With no user id there must be no fallback entry under the bare prefix either.
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("SavedFilters")));
}

TEST_F(SavedFiltersTest, TheShortlistKeepsOnlyLinksStillInTheResearchQueue)
{
    const QString key = QStringLiteral("AddedInvestors_") + UuidText::upper(userId);
    Defaults::standard().setData(key, R"(["https://linkedin.com/in/ada","https://linkedin.com/in/bo","https://linkedin.com/in/cy"])");
    // The queue is empty at this point, so no link survives, and the cleaned list is written back
    // as "[]". That is why the entry is set again below.
    EXPECT_TRUE(makeModel()->addedInvestors().isEmpty());
    EXPECT_EQ(Defaults::standard().data(key), QByteArray("[]"));

    Defaults::standard().setData(key, R"(["https://linkedin.com/in/ada","https://linkedin.com/in/bo","https://linkedin.com/in/cy"])");
    // Links are compared as exact text: "ada/" in the queue does not match the stored "ada", and
    // "cy" is not queued, so only "bo" remains.
    queue->append({InvestorData::pending(QStringLiteral("https://linkedin.com/in/bo")),
                   InvestorData::pending(QStringLiteral("https://linkedin.com/in/ada/"))});
    auto model = makeModel();
    EXPECT_EQ(model->addedInvestors(), QSet<QString>{QStringLiteral("https://linkedin.com/in/bo")});
    EXPECT_EQ(Defaults::standard().data(key), QByteArray(R"(["https://linkedin.com/in/bo"])"));

    // Setting the list directly does not check the queue, so "dee" is kept and stored. A QSet has
    // no fixed order, so comparing exact bytes relies on the links being written in a settled
    // order.
    model->setAddedInvestors({QStringLiteral("https://linkedin.com/in/bo"), QStringLiteral("https://linkedin.com/in/dee")});
    EXPECT_EQ(Defaults::standard().data(key), QByteArray(R"(["https://linkedin.com/in/bo","https://linkedin.com/in/dee"])"));
}

TEST_F(SavedFiltersTest, SearchTextIsSavedOnlyWhenItChangesOutsideOnboarding)
{
    auto model = makeModel();
    // While this flag is set, a new search text neither reaches the store nor marks the filters as
    // changed by the user.
    model->setIsInitialLoadAfterOnboarding(true);
    model->setSearchQuery(QStringLiteral("during onboarding"));
    EXPECT_FALSE(Defaults::standard().contains(savedKey()));
    EXPECT_FALSE(model->hasUserModifiedFilters());

    model->setIsInitialLoadAfterOnboarding(false);
    // The same call now does both: it marks the filters as modified and saves them.
    model->setSearchQuery(QStringLiteral("typed"));
    EXPECT_TRUE(model->hasUserModifiedFilters());
    const QByteArray stored = Defaults::standard().data(savedKey());
    EXPECT_TRUE(stored.contains("typed"));
    // With false and no change since the last save, the stored bytes must stay as they are.
    model->saveFilters(false);
    EXPECT_EQ(Defaults::standard().data(savedKey()), stored);
}

} // namespace
