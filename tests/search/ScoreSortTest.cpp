/*
 * Checks that the investor search can rank its list by match score, cut it at a threshold, page
 * through it and return to the plain list. The tests store investors and matches, pick an order
 * and mode with setScoreSort, run prepareAndLoadScoreSortedInvestors to its end, then read the
 * rows, counts and flags off the model. setScoreSort has to come first, since the load works from
 * what it set. The test of a cleared sort swaps the embedded backend for a scripted HTTP server,
 * so that it can hold one answer back.
 */
#include "SearchFixture.h"

#include "FakeHttpServer.h"
#include "models/UuidText.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

using Order = ExploreInvestorsViewModel::ScoreSortOrder;
using Mode = ExploreInvestorsViewModel::ScoreFilterMode;

class ScoreSortTest : public SearchFixture
{
protected:
    // Runs one whole ranking and returns the names in list order. They come from the rows loaded
    // so far, so a ranking of 109 investors gives the 100 of its first page.
    QStringList rankedNames(ExploreInvestorsViewModel &model, Order order, Mode mode, std::optional<double> threshold)
    {
        model.setScoreSort(order, mode, threshold);
        EXPECT_TRUE(runVoidTask(model.prepareAndLoadScoreSortedInvestors()));
        QStringList names;
        for (const AngelInvestor &investor : model.investors())
            names.append(investor.name);
        return names;
    }
};

// The threshold itself is inside in both modes: at 0.7, GreaterThan keeps 0.7 and 0.8, while
// LessThan keeps 0.0, 0.6 and 0.7. Order None still puts the highest score first, Mode None
// ignores a threshold that is set, and GreaterThan without a threshold drops nothing.
TEST_F(ScoreSortTest, ThresholdEdgesAndTiesInEitherDirection)
{
    // Equal scores keep the order the backend returns them in, whatever the direction.
    const struct
    {
        const char *name;
        // addMatch stores is_match as false for scores under 0.5, so Zero also shows that the
        // ranking keeps such rows.
        double score;
    } matches[] = {{"Tie First", 0.7}, {"Low", 0.6}, {"High", 0.8}, {"Tie Second", 0.7}, {"Zero", 0.0}};
    for (const auto &match : matches)
        addMatch(addInvestor(QString::fromLatin1(match.name)), match.score);
    // One model serves the cases in turn, so a case also fails when the filter or rows of the one
    // before it linger.
    auto model = makeModel();

    const struct
    {
        Order order;
        Mode mode;
        std::optional<double> threshold;
        QStringList names;
    } cases[] = {
        {Order::Descending, Mode::GreaterThan, 0.7, {"High", "Tie", "Tie"}},
        {Order::Ascending, Mode::LessThan, 0.7, {"Zero", "Low", "Tie", "Tie"}},
        {Order::None, Mode::None, 0.7, {"High", "Tie", "Tie", "Low", "Zero"}},
        {Order::Ascending, Mode::GreaterThan, std::nullopt, {"Zero", "Low", "Tie", "Tie", "High"}},
        {Order::Descending, Mode::GreaterThan, 0.9, {}},
    };
    // Which tie the backend returns first is not fixed here: the first case compares the ties with
    // themselves and records their order, and the later ones must repeat it.
    std::optional<QStringList> tieOrder;
    for (const auto &testCase : cases) {
        QStringList names = rankedNames(*model, testCase.order, testCase.mode, testCase.threshold);
        const QStringList ties = names.filter(QStringLiteral("Tie "));
        if (!ties.isEmpty()) {
            EXPECT_EQ(ties, tieOrder.value_or(ties));
            tieOrder = ties;
        }
        names.replaceInStrings(QRegularExpression(QStringLiteral("^Tie .*")), QStringLiteral("Tie"));
        EXPECT_EQ(names, testCase.names)
            << ExploreInvestorsViewModel::rawValue(testCase.order).toStdString() << " "
            << ExploreInvestorsViewModel::rawValue(testCase.mode).toStdString();
        // The total is counted after the threshold: 3 for Descending at 0.7, and 0 at 0.9, where
        // the sort stays on with no row left.
        EXPECT_EQ(model->totalCount(), testCase.names.size());
        EXPECT_TRUE(model->isScoreSortActive());
        EXPECT_FALSE(model->isPreparingScoreSort());
    }
}

TEST_F(ScoreSortTest, TwelveHundredMatchesArePagedInRankingOrder)
{
    QList<QJsonObject> rows;
    for (int index = 0; index < 1200; ++index)
        rows.append({{QStringLiteral("name"), QStringLiteral("Investor %1").arg(index, 4, 10, QLatin1Char('0'))}});
    const QList<QUuid> ids = addInvestors(rows);
    QJsonArray matchRows;
    // One request carries these rows, where addMatch would send one for each, so user_id is filled
    // in by hand.
    for (int index = 0; index < 1200; ++index)
        matchRows.append(QJsonObject{{QStringLiteral("user_id"), UuidText::lower(userId)},
                                     {QStringLiteral("investor_id"), UuidText::lower(ids.at(index))},
                                     {QStringLiteral("similarity_score"), (index % 11) / 10.0}});
    BackendQuery insertion = client->from(QStringLiteral("matched_investors"));
    insertion.insert(matchRows).returningNothing();
    ASSERT_TRUE([&] {
        // The query is a parameter because a coroutine copies its parameters into its frame; a
        // capture would stay behind in the lambda object.
        const auto inserted = runTask([](BackendQuery query) -> QCoro::Task<BackendResult<QueryResponse>> {
            co_return co_await query.execute();
        }(insertion));
        return inserted && inserted->ok();
    }());

    auto model = makeModel();
    const QStringList firstPage = rankedNames(*model, Order::Descending, Mode::GreaterThan, 0.95);
    EXPECT_EQ(model->totalScoreFilteredCount(), 109);
    EXPECT_EQ(model->totalCount(), 109);
    ASSERT_EQ(firstPage.size(), 100);
    // The number starts after the nine characters of the prefix: Investor 0021 gives 21, and 21 %
    // 11 is 10, the score 1.0.
    for (const QString &name : firstPage)
        EXPECT_EQ(name.mid(9).toInt() % 11, 10) << name.toStdString();

    model->setScoreSort(Order::Descending, Mode::None, std::nullopt);
    ASSERT_TRUE(runVoidTask(model->prepareAndLoadScoreSortedInvestors()));
    EXPECT_EQ(model->totalScoreFilteredCount(), 1200);
    // The first page holds 100 rows and eleven calls bring the other 1100; the twelfth asks past
    // the end and must add nothing.
    for (int page = 0; page < 12; ++page)
        ASSERT_TRUE(runVoidTask(model->loadMoreInvestors()));
    ASSERT_EQ(model->investors().size(), 1200);
    QSet<QUuid> seen;
    double previous = 2.0;
    for (const AngelInvestor &investor : model->investors()) {
        seen.insert(investor.id);
        // The position in ids is the index the score was made from, so the score can be worked out
        // again without asking the model for it.
        const int index = int(ids.indexOf(investor.id));
        const double score = (index % 11) / 10.0;
        EXPECT_LE(score, previous);
        previous = score;
    }
    // A row repeated on two pages could still leave 1200 in the list, but it would make this set
    // smaller.
    EXPECT_EQ(seen.size(), 1200);

    model->clearScoreSort();
    EXPECT_FALSE(model->isScoreSortActive());
    EXPECT_EQ(model->scoreSortOrder(), Order::None);
    EXPECT_FALSE(model->scoreFilterThreshold());
    // The reload goes on after clearScoreSort returns. The size tells the plain first page from
    // the 1200 ranked rows that were in the list before.
    ASSERT_TRUE(waitFor([&] { return !model->isLoading() && model->investors().size() == 100; }));
    EXPECT_EQ(model->investors().first().name, QStringLiteral("Investor 0000"));
}

// The task still runs to its end without a signed-in user; the failure shows in the model's state,
// where the ranked ids have no value at all.
TEST_F(ScoreSortTest, AFailedRankingTurnsTheSortOffWithTheError)
{
    auto model = makeModel(false);
    model->setScoreSort(Order::Descending, Mode::None, std::nullopt);
    ASSERT_TRUE(runVoidTask(model->prepareAndLoadScoreSortedInvestors()));
    EXPECT_EQ(model->error(), QStringLiteral("User must be authenticated. Sign in again, then press Retry."));
    EXPECT_FALSE(model->isScoreSortActive());
    EXPECT_FALSE(model->sortedMatchedInvestorIDs());
    EXPECT_TRUE(model->investors().isEmpty());
}

// A ranking the server does not answer turns the sort off with the founder's sentence; the
// server's own words are in the log.
TEST_F(ScoreSortTest, ARankingWithoutTheServerSaysWhyAndKeepsTheDetailForTheLog)
{
    auto model = makeModel();
    backend.stop();
    model->setScoreSort(Order::Descending, Mode::None, std::nullopt);
    ASSERT_TRUE(runVoidTask(model->prepareAndLoadScoreSortedInvestors()));
    EXPECT_EQ(model->error(), QStringLiteral("The investors could not be loaded: Dorizozo\'s built-in server did not answer. Quit Dorizozo and "
                                             "open it again, then press Retry."));
    EXPECT_TRUE(logMentions(QStringLiteral("❌ The investors could not be loaded: network")));
    EXPECT_FALSE(model->isScoreSortActive());
    EXPECT_TRUE(model->investors().isEmpty());
}

// Clear while the ranking or its first page is still on its way: the plain list shows, the
// preparation is over (paging works again) and the ranked rows that land late are dropped.
TEST_F(ScoreSortTest, ClearWhileTheSortPreparesShowsThePlainListAndDropsTheRanking)
{
    const QString rankedId = UuidText::lower(QUuid::createUuid());
    const auto rowsOf = [](const QString &id, const QString &name) {
        FakeResponse response = FakeResponse::json(
            200, QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("id"), id},
                                                      {QStringLiteral("name"), name},
                                                      {QStringLiteral("link"), QStringLiteral("https://directory.example/") + name}}})
                     .toJson(QJsonDocument::Compact));
        // The total stands after the slash, so 0-0/1 is the first row of one, which the last check
        // on totalCount expects.
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "0-0/1"));
        return response;
    };
    const auto ranking = [&] {
        return FakeResponse::json(200, QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("investor_id"), rankedId},
                                                                            {QStringLiteral("similarity_score"), 0.9},
                                                                            {QStringLiteral("is_match"), true}}})
                                           .toJson(QJsonDocument::Compact));
    };
    enum class Held { Ranking, RankedPage };
    for (const Held held : {Held::Ranking, Held::RankedPage}) {
        SCOPED_TRACE(held == Held::Ranking ? "ranking held" : "ranked page held");
        qsizetype requestIndex = -1;
        qsizetype heldRequest = -1;
        // Requests are numbered from 0 in the order they arrive. The number of the held one is
        // kept for respond later, and a value of 0 or more also tells the test that the request
        // has come in.
        FakeHttpServer server([&](const FakeRequest &request) {
            ++requestIndex;
            const bool isRanking = request.path().endsWith(QStringLiteral("/matched_investors"));
            // Both lists come from the same table; the id=in. filter marks the request for the
            // ranked rows.
            const bool isRankedPage = request.path().endsWith(QStringLiteral("/angel_investors")) && request.target.contains("id=in.");
            if ((isRanking && held == Held::Ranking) || (isRankedPage && held == Held::RankedPage)) {
                heldRequest = requestIndex;
                return FakeResponse::hold();
            }
            if (isRanking)
                return ranking();
            if (request.path().endsWith(QStringLiteral("/angel_investors")))
                return rowsOf(UuidText::lower(QUuid::createUuid()), QStringLiteral("Plain"));
            return FakeResponse::json(200, "[]");
        });
        BackendClient fakeClient(server.url(), QStringLiteral("anon"));
        fakeClient.setSessionFilePath(dir.filePath(QStringLiteral("fake-session.json")));
        SearchContext onServer = context();
        // Only the client is replaced: the user, engine and queue remain the fixture's, so the
        // model counts as signed in without a sign-up on the fake server.
        onServer.session.client = &fakeClient;
        ExploreInvestorsViewModel model(onServer);
        SavedFilterState modified = model.filters();
        modified.hasUserModifiedFilters = true;
        model.setFilters(modified);

        model.setScoreSort(Order::Descending, Mode::None, std::nullopt);
        auto sortEnded = std::make_shared<bool>(false);
        // The task is started and not waited for, so the test can go on while it is suspended. The
        // coroutine holds its own share of the flag, which therefore outlives an early return from
        // the test.
        [](ExploreInvestorsViewModel *onModel, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await onModel->prepareAndLoadScoreSortedInvestors();
            *done = true;
        }(&model, sortEnded);
        // Clearing before the request is held would test a sort that had not yet reached the stage
        // named by held.
        ASSERT_TRUE(waitFor([&] { return heldRequest >= 0; }));

        model.clearScoreSort();
        ASSERT_TRUE(waitFor([&] { return !model.isLoading() && model.investors().size() == 1; }));
        EXPECT_EQ(model.investors().first().name, QStringLiteral("Plain"));
        EXPECT_FALSE(model.isPreparingScoreSort());
        EXPECT_FALSE(model.isScoreSortActive());

        server.respond(heldRequest, held == Held::Ranking ? ranking() : rowsOf(rankedId, QStringLiteral("Ranked")));
        // The late answer must have run its course before the list is checked again; otherwise the
        // checks could pass simply because it had not arrived.
        ASSERT_TRUE(waitFor([&] { return *sortEnded; }));
        ASSERT_EQ(model.investors().size(), 1);
        EXPECT_EQ(model.investors().first().name, QStringLiteral("Plain"));
        EXPECT_FALSE(model.isPreparingScoreSort());
        EXPECT_FALSE(model.isLoadingMore());
        EXPECT_EQ(model.totalCount(), 1);
    }
}

// A raw value with the wrong capital gives no value, not a default order or mode.
TEST_F(ScoreSortTest, RawValuesAreCaseSensitive)
{
    EXPECT_EQ(ExploreInvestorsViewModel::scoreSortOrderFromRaw(QStringLiteral("ascending")), Order::Ascending);
    EXPECT_EQ(ExploreInvestorsViewModel::scoreFilterModeFromRaw(QStringLiteral("greaterThan")), Mode::GreaterThan);
    EXPECT_FALSE(ExploreInvestorsViewModel::scoreSortOrderFromRaw(QStringLiteral("Ascending")));
    EXPECT_FALSE(ExploreInvestorsViewModel::scoreFilterModeFromRaw(QStringLiteral("GreaterThan")));
}

} // namespace
