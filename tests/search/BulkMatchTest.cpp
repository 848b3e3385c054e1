#include "SearchFixture.h"

#include "FakeHttpServer.h"
#include "features/search/BulkMatchRun.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "support/RunTask.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

class BulkMatchTest : public SearchFixture
{
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        QObject::connect(engine.get(), &LLMMatchingService::matchingStatusChanged, &observer,
                         [this] { statuses.append(engine->matchingStatus()); });
        NotificationCenter::shared().observe(QStringLiteral("AllInvestorsProcessed"), &observer,
                                             [this](const QVariantMap &) { ++completions; });
        NotificationCenter::shared().observe(QStringLiteral("RestartMatching"), &observer, [this](const QVariantMap &) { ++restarts; });
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents();
        NotificationCenter::shared().removeObservers(&observer);
        Clock::setFixedNow(std::nullopt);
        SearchFixture::TearDown();
    }

    QList<QUuid> addNamed(int count)
    {
        QList<QJsonObject> rows;
        for (int index = 0; index < count; ++index)
            rows.append({{QStringLiteral("name"), QStringLiteral("Investor %1").arg(index, 3, 10, QLatin1Char('0'))}});
        return addInvestors(rows);
    }

    void expectEnded(const QString &status)
    {
        EXPECT_EQ(engine->matchingStatus(), status);
        EXPECT_FALSE(engine->isRunningMatching());
        EXPECT_FALSE(engine->isTimeoutMonitorArmed());
        EXPECT_FALSE(engine->matchingStartTime());
    }

    QObject observer;
    QStringList statuses;
    int completions = 0;
    int restarts = 0;
};

TEST_F(BulkMatchTest, TheQuotaKeepsTheFirstNewInvestorsByNameInBatchesOfAHundred)
{
    const QList<QUuid> ids = addNamed(104);
    addMatch(ids.at(0), 0.5);
    addMatch(ids.at(2), 0.5);
    enqueueAnalyses(101);
    auto model = makeModel();
    ASSERT_TRUE(runVoidTask(model->matchAllFilteredInvestors(101), std::chrono::seconds(120)));

    expectEnded(BulkMatchRun::completionText(101));
    EXPECT_EQ(BulkMatchRun::completionText(1).toStdString(), "Matching complete: analyzed 1 new investor. Their fit now shows in the list, among the "
                                                              "investors your filters let through.");
    EXPECT_DOUBLE_EQ(engine->matchingProgress(), 1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Fetching details for 101 investors...")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Fetching batch 1/2 (100 investors)...")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Fetching batch 2/2 (1 investors)...")));
    EXPECT_EQ(statuses.filter(QRegularExpression(QStringLiteral("^Processing: Investor \\d{3} \\(1/101\\)$"))).size(), 1);
    QSet<QString> matched;
    for (const QJsonValue &row : rowsOf(QStringLiteral("matched_investors"), QStringLiteral("investor_id")))
        matched.insert(row.toObject().value(QStringLiteral("investor_id")).toString());
    EXPECT_EQ(matched.size(), 103);
    EXPECT_FALSE(matched.contains(ids.at(103).toString(QUuid::WithoutBraces)));
}

TEST_F(BulkMatchTest, NothingNewEndsTheRunAtOnce)
{
    for (const QUuid &id : addNamed(3))
        addMatch(id, 0.4);
    auto model = makeModel();
    SavedFilterState filters = model->filters();
    filters.searchQuery = QStringLiteral("Investor");
    model->setFilters(filters);
    ASSERT_TRUE(runVoidTask(model->matchAllFilteredInvestors(1000)));
    expectEnded(QStringLiteral("All investors matching filters already analyzed."));
    EXPECT_DOUBLE_EQ(engine->matchingProgress(), 0.0);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(fake->requests().isEmpty());
}

TEST_F(BulkMatchTest, IdsReadInIdOrderAreExactlyTheFilteredIdsByName)
{
    // Two pages and a bit, with equal names across every page edge (the directory holds no row without a name).
    QList<QJsonObject> rows;
    for (int index = 0; index < 2 * BulkMatchRun::idPageSize + 7; ++index)
        rows.append({{QStringLiteral("name"), QStringLiteral("Same %1").arg(index % 2)},
                     {QStringLiteral("description"), index % 3 == 0 ? QStringLiteral("drop") : QStringLiteral("keep")},
                     {QStringLiteral("link"), QStringLiteral("https://directory.example/%1").arg(index)}});
    const QList<QUuid> all = addInvestors(rows);
    QList<QUuid> kept;
    for (qsizetype index = 0; index < all.size(); ++index)
        if (index % 3 != 0)
            kept.append(all.at(index));

    auto model = makeModel();
    for (const auto &[search, expected] : {std::pair{QString(), all}, std::pair{QStringLiteral("keep"), kept}}) {
        SavedFilterState filters = model->filters();
        filters.searchQuery = search;
        model->setFilters(filters);
        const auto byName = runTask(model->fetchFilteredInvestorIDs());
        const auto byId = runTask(model->fetchFilteredInvestorIDsById());
        ASSERT_TRUE(byName && byName->has_value() && byId && byId->has_value());
        QList<QUuid> ascending = expected;
        std::sort(ascending.begin(), ascending.end());
        EXPECT_EQ(**byId, ascending) << search.toStdString();
        QList<QUuid> byNameSorted = **byName;
        std::sort(byNameSorted.begin(), byNameSorted.end());
        EXPECT_EQ(byNameSorted, ascending) << search.toStdString();
    }
}

TEST_F(BulkMatchTest, AFailedIdQueryIsReportedAsSuch)
{
    FakeHttpServer server([](const FakeRequest &request) {
        if (request.path().endsWith(QStringLiteral("/angel_investors")))
            return FakeResponse::json(500, R"({"message":"directory unavailable"})");
        return FakeResponse::json(200, "[]");
    });
    BackendClient failing(server.url(), QStringLiteral("anon"));
    failing.setSessionFilePath(dir.filePath(QStringLiteral("failing-session.json")));
    SearchContext broken = context();
    broken.session.client = &failing;
    ExploreInvestorsViewModel model(broken);
    ASSERT_TRUE(runVoidTask(model.matchAllFilteredInvestors(1000)));
    expectEnded(QStringLiteral("Matching failed: the investors could not be read. Please try again."));
    const auto ids = runTask(model.fetchFilteredInvestorIDs());
    ASSERT_TRUE(ids);
    EXPECT_FALSE(ids->has_value());
    EXPECT_EQ(completions, 0);
}

TEST_F(BulkMatchTest, ClosingTheScreenMidRunNeitherStopsTheRunNorLeavesItFlagged)
{
    addNamed(4);
    enqueueAnalyses(4);
    auto model = makeModel();
    auto finished = std::make_shared<bool>(false);
    [](QCoro::Task<> run, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await std::move(run);
        *done = true;
    }(model->matchAllFilteredInvestors(1000), finished);
    model.reset();
    ASSERT_TRUE(waitFor([&] { return *finished; }, std::chrono::seconds(30)));
    expectEnded(BulkMatchRun::completionText(4));
    EXPECT_EQ(rowsOf(QStringLiteral("matched_investors"), QStringLiteral("investor_id")).size(), 4);
    EXPECT_EQ(completions, 1);
}

// The run counts its analyses as they end, against the number it started, so a screen can show
// "done / total" from the first analysis to the last.
TEST_F(BulkMatchTest, TheRunCountsItsAnalysesAsTheyEnd)
{
    addNamed(3);
    enqueueAnalyses(3);
    QList<std::pair<int, int>> counts;
    QObject::connect(engine.get(), &LLMMatchingService::analysisCountsChanged, &observer,
                     [this, &counts] { counts.append({engine->analysesDone(), engine->analysesTotal()}); });
    auto model = makeModel();
    ASSERT_TRUE(runVoidTask(model->matchAllFilteredInvestors(1000), std::chrono::seconds(60)));
    expectEnded(BulkMatchRun::completionText(3));
    const QList<std::pair<int, int>> expected = {{0, 0}, {0, 3}, {1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(counts, expected);
}

// The founder stops a run whose analyses wait on the AI service: they end at once, the run ends
// saying how far it came, the match stored before stays, and the rows are told to read theirs.
TEST_F(BulkMatchTest, AStoppedRunEndsAtOnceAndKeepsTheMatchesStored)
{
    const QList<QUuid> ids = addNamed(3);
    addMatch(ids.first(), 8);
    for (int request = 0; request < 40; ++request)
        fake->enqueue(FakeAiService::hang());
    auto model = makeModel();
    auto finished = std::make_shared<bool>(false);
    [](QCoro::Task<> run, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await std::move(run);
        *done = true;
    }(model->matchAllFilteredInvestors(1000), finished);
    ASSERT_TRUE(waitFor([&] { return engine->analysesTotal() == 2 && fake->requests().size() >= 2; }, std::chrono::seconds(20)));
    engine->stopMatching();
    engine->stopMatching();
    ASSERT_TRUE(waitFor([&] { return *finished; })) << "the waiting analyses end with the stop";
    expectEnded(QStringLiteral("Matching stopped after 0 of 2 investors. New matches found and kept: 0."));
    EXPECT_EQ(rowsOf(QStringLiteral("matched_investors"), QStringLiteral("investor_id")).size(), 1);
    EXPECT_EQ(completions, 1);
}

} // namespace
