/*
 * Drives the investor list model through first loads, further pages and overlapping requests. The
 * early tests add rows through the fixture and read back what the model publishes. The last two
 * swap in a local HTTP server whose handler counts page requests and can hold a reply, so the test
 * decides which load finishes first. There a newer load overtakes a hanging one, and the list must
 * keep showing the newer result. Loads run through runVoidTask when the test waits for them, and
 * as a detached coroutine when it must go on while one is pending.
 */
#include "SearchFixture.h"

#include "FakeHttpServer.h"
#include "models/UuidText.h"
#include "platform/Defaults.h"
#include "support/RunTask.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

using PagingTest = SearchFixture;

// Pads the index to three digits, so sorting by name and insertion order agree for up to 1000
// rows: index 7 gives "Investor 007", which sorts before "Investor 010".
QList<QJsonObject> namedRows(int count, const QString &prefix)
{
    QList<QJsonObject> rows;
    for (int index = 0; index < count; ++index)
        rows.append({{QStringLiteral("name"), QStringLiteral("%1 %2").arg(prefix).arg(index, 3, 10, QLatin1Char('0'))}});
    return rows;
}

TEST_F(PagingTest, PagesOfAHundredUntilTheCountIsReached)
{
    addInvestors(namedRows(250, QStringLiteral("Investor")));
    auto model = makeModel();
    // A new model already reports loading before loadInvestors() is called.
    ASSERT_TRUE(model->isLoading());
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(model->totalCount(), 250);
    // The first load brings one page of 100 rows, while the total still counts all 250 matches.
    EXPECT_EQ(model->investors().size(), 100);
    EXPECT_EQ(model->investors().first().name, QStringLiteral("Investor 000"));
    // There are as many name filters as loaded rows, 100, and not one for each of the 250 matches.
    EXPECT_EQ(model->filters().nameFilters.size(), 100);
    EXPECT_EQ(model->filters().locationFilters.size(), 6);
    EXPECT_EQ(model->filters().fundingFilters.size(), 5);

    // The offset follows the rows held, not whole pages: 100 after the first load, 200 here, then
    // 250 rather than 300 because the last page has only 50 rows.
    ASSERT_TRUE(runVoidTask(model->loadMoreInvestors()));
    EXPECT_EQ(model->currentOffset(), 200);
    ASSERT_TRUE(runVoidTask(model->loadMoreInvestors()));
    EXPECT_EQ(model->currentOffset(), 250);
    EXPECT_EQ(model->investors().last().name, QStringLiteral("Investor 249"));
    // With the offset at the total there is nothing left to fetch; the call must add no rows and
    // must still leave isLoadingMore() false.
    ASSERT_TRUE(runVoidTask(model->loadMoreInvestors()));
    EXPECT_EQ(model->investors().size(), 250);
    EXPECT_FALSE(model->isLoadingMore());
}

TEST_F(PagingTest, EqualNamesAcrossAPageEdgeAreNeitherRepeatedNorSkipped)
{
    // Sorted by name, the 60 Alpha rows come first, so the first page of 100 ends after 40 of the
    // 80 equal names. Ordering by name alone would not settle which 40 those are, and two requests
    // could then overlap or leave a gap.
    QList<QJsonObject> rows = namedRows(60, QStringLiteral("Alpha"));
    for (int index = 0; index < 80; ++index)
        rows.append({{QStringLiteral("name"), QStringLiteral("Same Name")}});
    const QList<QUuid> ids = addInvestors(rows);
    auto model = makeModel();
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    ASSERT_TRUE(runVoidTask(model->loadMoreInvestors()));
    QSet<QUuid> seen;
    for (const AngelInvestor &investor : model->investors())
        seen.insert(investor.id);
    // Both checks are needed: one row repeated in place of another would keep the size at 140, but
    // the set of ids would then come out smaller than the inserted one.
    EXPECT_EQ(model->investors().size(), 140);
    EXPECT_EQ(seen, QSet<QUuid>(ids.cbegin(), ids.cend()));
}

TEST_F(PagingTest, WithoutASignedInUserTheLoadFailsAndKeepsTheList)
{
    auto model = makeModel(false);
    // The failure is reported through error(), not through the task, which still runs to its end;
    // loading must be over so that the list does not stay in a waiting state.
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    EXPECT_EQ(model->error(), QStringLiteral("User must be authenticated. Sign in again, then press Retry."));
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(model->investors().isEmpty());
}

TEST_F(PagingTest, PendingIndustriesSelectTheirIndustriesOnceAndReloadUnderThem)
{
    addInvestors({{{"name", "Fin"}, {"company_categories", "FinTech"}}, {{"name", "Other"}, {"company_categories", "Apps"}}});
    const QString key = QStringLiteral("PendingIndustryFilters_") + UuidText::upper(userId);
    // The stored text separates industries by commas, yet one industry has commas in its own name.
    // Cutting at every comma would give four pieces; the model must come to two.
    Defaults::standard().setText(key, QStringLiteral("fintech, Heating, Ventilation, and Air Conditioning"));
    auto model = makeModel();
    ASSERT_TRUE(model->pendingIndustryFilters());
    // The pending texts keep their stored spelling, so "fintech" stays lower case here; it is
    // matched to the "FinTech" category only during the load.
    EXPECT_EQ(*model->pendingIndustryFilters(), (QStringList{"fintech", "Heating, Ventilation, and Air Conditioning"}));
    ASSERT_TRUE(runVoidTask(model->loadInvestors()));
    // The load uses the pending industries up, both in the model and in the stored defaults, so
    // they apply once.
    EXPECT_FALSE(model->pendingIndustryFilters());
    EXPECT_FALSE(Defaults::standard().contains(key));
    EXPECT_TRUE(model->selectedCategories().contains(QStringLiteral("FinTech")));
    EXPECT_TRUE(model->selectedCategories().contains(QStringLiteral("Heating, Ventilation, and Air Conditioning")));
    // Only "Fin" belongs to a selected category, so the total drops to 1 as well: the filter
    // applies to the count and not just to the rows shown.
    ASSERT_EQ(model->investors().size(), 1);
    EXPECT_EQ(model->investors().first().name, QStringLiteral("Fin"));
    EXPECT_EQ(model->totalCount(), 1);
    EXPECT_TRUE(model->activeFilters().contains(QStringLiteral("Categories")));

    // A later model finds nothing pending and does not select them again on its own.
    auto later = makeModel();
    EXPECT_FALSE(later->pendingIndustryFilters());
}

// The page of a load that a newer load replaced is dropped even when it arrives.
TEST_F(PagingTest, ASupersededLoadPublishesNothing)
{
    int pageRequests = 0;
    FakeHttpServer server([&pageRequests](const FakeRequest &request) {
        // Requests for other paths are answered at once with an empty list and are not counted, so
        // pageRequests stands for investor pages alone.
        if (!request.path().endsWith(QStringLiteral("/angel_investors")))
            return FakeResponse::json(200, "[]");
        // The first page request gets no answer and keeps the older load hanging; the ones after
        // it receive the "Newer" row.
        if (++pageRequests == 1)
            return FakeResponse::hold();
        FakeResponse response = FakeResponse::json(
            200, R"([{"id":"6f1c2a7e-5b0e-4c83-9d65-0c1f6a2b9e11","name":"Newer","link":"https://directory.example/newer"}])");
        // The total is read from the part after the slash: "0-0/1" means rows 0 to 0 out of 1,
        // which gives totalCount() 1.
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "0-0/1"));
        return response;
    });
    BackendClient fakeClient(server.url(), QStringLiteral("anon"));
    fakeClient.setSessionFilePath(dir.filePath(QStringLiteral("fake-session.json")));
    // The context is copied and only its client replaced. The server and client are declared
    // before the model, so they are destroyed after it.
    SearchContext held = context();
    held.session.client = &fakeClient;
    ExploreInvestorsViewModel model(held);
    model.setFilters([&] {
        SavedFilterState state = model.filters();
        state.hasUserModifiedFilters = true;
        return state;
    }());

    auto older = std::make_shared<bool>(false);
    // The model and the flag are passed as parameters because a coroutine keeps copies of its
    // parameters in its frame. Captures would live in the temporary lambda, which is gone after
    // this statement while the load is still suspended.
    [](ExploreInvestorsViewModel *onModel, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await onModel->loadInvestors();
        *done = true;
    }(&model, older);
    // The newer load may start only once the older request has reached the server; otherwise the
    // newer one could be counted first and be held instead.
    ASSERT_TRUE(waitFor([&] { return pageRequests == 1; }));
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    ASSERT_EQ(model.investors().size(), 1);
    EXPECT_EQ(model.investors().first().name, QStringLiteral("Newer"));
    EXPECT_EQ(model.totalCount(), 1);

    // Stopping the server ends the hanging request, so the older load can finish. Its outcome must
    // change neither the rows nor the error nor the loading state.
    server.stop();
    ASSERT_TRUE(waitFor([&] { return *older; }));
    ASSERT_EQ(model.investors().size(), 1);
    EXPECT_EQ(model.investors().first().name, QStringLiteral("Newer"));
    EXPECT_FALSE(model.error());
    EXPECT_FALSE(model.isLoading());
}

TEST_F(PagingTest, AFilterAppliedWhileTheNextPageLoadsWins)
{
    const auto pageOf = [](const QString &prefix, int count, const QByteArray &range) {
        QJsonArray rows;
        for (int index = 0; index < count; ++index)
            rows.append(QJsonObject{{QStringLiteral("id"), UuidText::lower(QUuid::createUuid())},
                                    {QStringLiteral("name"), QStringLiteral("%1 %2").arg(prefix).arg(index, 3, 10, QLatin1Char('0'))},
                                    {QStringLiteral("link"), QStringLiteral("https://directory.example/%1-%2").arg(prefix).arg(index)}});
        FakeResponse response = FakeResponse::json(200, QJsonDocument(rows).toJson(QJsonDocument::Compact));
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", range));
        return response;
    };
    int pageRequests = 0;
    // Counts each request from 0, whatever its path, while pageRequests counts investor pages from
    // 1. The held request is remembered by this index because respond() is later called with it.
    qsizetype requestIndex = -1;
    qsizetype heldRequest = -1;
    FakeHttpServer server([&](const FakeRequest &request) {
        ++requestIndex;
        if (!request.path().endsWith(QStringLiteral("/angel_investors")))
            return FakeResponse::json(200, "[]");
        switch (++pageRequests) {
        case 1:
            return pageOf(QStringLiteral("Unfiltered"), 100, "0-99/250");
        case 2:
            heldRequest = requestIndex;
            return FakeResponse::hold();
        default:
            return pageOf(QStringLiteral("Filtered"), 37, "0-36/37");
        }
    });
    BackendClient fakeClient(server.url(), QStringLiteral("anon"));
    fakeClient.setSessionFilePath(dir.filePath(QStringLiteral("fake-session.json")));
    SearchContext held = context();
    held.session.client = &fakeClient;
    ExploreInvestorsViewModel model(held);
    SavedFilterState modified = model.filters();
    modified.hasUserModifiedFilters = true;
    model.setFilters(modified);
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    ASSERT_EQ(model.investors().size(), 100);

    auto nextPageLanded = std::make_shared<bool>(false);
    [](ExploreInvestorsViewModel *onModel, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await onModel->loadMoreInvestors();
        *done = true;
    }(&model, nextPageLanded);
    // The second page must be in flight before the search text changes, or there would be nothing
    // to overtake.
    ASSERT_TRUE(waitFor([&] { return pageRequests == 2; }));
    ASSERT_TRUE(model.isLoadingMore());

    model.setSearchQuery(QStringLiteral("filtered"));
    ASSERT_TRUE(runVoidTask(model.loadInvestors()));
    // Changing the search text and loading again make one page request between them, the third.
    EXPECT_EQ(pageRequests, 3);
    ASSERT_EQ(model.investors().size(), 37);
    EXPECT_EQ(model.totalCount(), 37);

    // The overtaken page lands late and is dropped.
    server.respond(heldRequest, pageOf(QStringLiteral("Unfiltered"), 100, "100-199/250"));
    // The late reply carries 100 rows and a total of 250. Had it been appended, the list would
    // hold 137 rows; the overtaken load must also leave isLoadingMore() false when it ends.
    ASSERT_TRUE(waitFor([&] { return *nextPageLanded; }));
    ASSERT_EQ(model.investors().size(), 37);
    EXPECT_EQ(model.investors().first().name, QStringLiteral("Filtered 000"));
    EXPECT_EQ(model.totalCount(), 37);
    EXPECT_FALSE(model.isLoadingMore());
    EXPECT_FALSE(model.isLoading());
}

} // namespace
