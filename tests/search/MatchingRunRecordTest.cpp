// A matching run's record in the session's run centre ends with the run whichever way it ends,
// keeps the outcome in the founder's words, stops on the record's Stop and on a sign-out, and
// a second matching run does not start while one goes on.
#include "SearchFixture.h"

#include "FakeHttpServer.h"
#include "features/search/BulkMatchRun.h"
#include "features/search/ExploreInvestorsScreenViewModel.h"
#include "features/search/MatchingRun.h"
#include "features/search/PageReanalysisRun.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "support/RunTask.h"

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

class MatchingRunRecordTest : public SearchFixture
{
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        QObject::connect(&center, &RunCenter::runStarted, &observer, [this](RunRecord *record) { started.append(record->kind()); });
    }

    void TearDown() override
    {
        engine->stopMatching();
        waitFor([this] { return !engine->isRunningMatching(); });
        Clock::setFixedNow(std::nullopt);
        SearchFixture::TearDown();
    }

    // The next case's own investors, and an AI service with a script of its own.
    void startNextCase()
    {
        ++caseNumber;
        started.clear();
        fake = std::make_unique<FakeAiService>();
        MatchingAiConfiguration configuration = engine->aiConfiguration();
        configuration.baseUrl = fake->baseUrl();
        engine->setAiConfiguration(configuration);
    }

    QList<QUuid> addCaseInvestors(int count)
    {
        QList<QJsonObject> rows;
        for (int index = 0; index < count; ++index)
            rows.append({{QStringLiteral("name"), QStringLiteral("Case-%1-Investor %2").arg(caseNumber).arg(index)}});
        return addInvestors(rows);
    }

    // The search over the case's investors.
    std::unique_ptr<ExploreInvestorsViewModel> caseModel(const SearchContext &runContext)
    {
        auto model = std::make_unique<ExploreInvestorsViewModel>(runContext);
        SavedFilterState filters = model->filters();
        filters.searchQuery = QStringLiteral("Case-%1-").arg(caseNumber);
        model->setFilters(filters);
        return model;
    }

    // Starts a run of the kind over the case's investors (a Match, or the page that lists them
    // analysed again); `done` turns true when it ends.
    void start(RunKind kind, const SearchContext &runContext, std::shared_ptr<bool> done)
    {
        std::unique_ptr<ExploreInvestorsViewModel> model = caseModel(runContext);
        if (kind == RunKind::PageReanalysis) {
            EXPECT_TRUE(runVoidTask(model->loadInvestors()));
        }
        QCoro::Task<> run = kind == RunKind::BulkMatching ? model->matchAllFilteredInvestors(1000)
                                                          : PageReanalysisRun::run(runContext, model->investors());
        [](QCoro::Task<> task, std::shared_ptr<bool> ended) -> QCoro::Task<> {
            co_await std::move(task);
            *ended = true;
        }(std::move(run), std::move(done));
    }

    // The run's analyses are all under way and wait on the AI service.
    bool analysesWaiting(int total)
    {
        return waitFor([&] { return engine->analysesTotal() == total && fake->requests().size() >= total; }, 20s);
    }

    void hangEveryRequest()
    {
        fake->enqueue(QList<FakeAiService::Reply>(40, FakeAiService::hang()));
    }

    RunCenter &center = RunCenter::shared();
    int caseNumber = 0;
    QObject observer;
    QList<RunKind> started;
};

TEST_F(MatchingRunRecordTest, TheRecordEndsWithTheRunInEveryWayAndKeepsItsOutcome)
{
    FakeHttpServer failingDirectory([](const FakeRequest &request) {
        if (request.path().endsWith(QStringLiteral("/angel_investors")))
            return FakeResponse::json(500, R"({"message":"directory unavailable"})");
        return FakeResponse::json(200, "[]");
    });
    BackendClient failing(failingDirectory.url(), QStringLiteral("anon"));
    failing.setSessionFilePath(dir.filePath(QStringLiteral("failing-session.json")));

    struct EndCase
    {
        const char *name;
        RunKind kind;
        std::function<void()> prepare;
        bool failingClient;
        // What happens while the run waits on the AI service, if it does.
        std::function<void(RunRecord &)> meanwhile;
        // The outcome kept for the search flow; none after a sign-out.
        std::optional<RunOutcome> outcome;
    };
    const QString stoppedWithNone = QStringLiteral("Matching stopped after 0 of 2 investors. New matches found and kept: 0.");
    const QList<EndCase> cases = {
        {"finished", RunKind::BulkMatching, [this] {
             addCaseInvestors(2);
             enqueueAnalyses(2);
         }, false, {},
         RunOutcome{RunEnd::Finished, BulkMatchRun::completionText(2)}},
        {"nothing new", RunKind::BulkMatching, [this] { addMatch(addCaseInvestors(1).first(), 0.4); }, false, {},
         RunOutcome{RunEnd::Finished, QStringLiteral("All investors matching filters already analyzed.")}},
        {"a failed query", RunKind::BulkMatching, [] {}, true, {},
         RunOutcome{RunEnd::Failed, QStringLiteral("Matching failed: the investors could not be read. Please try again.")}},
        {"the AI service out of reach", RunKind::BulkMatching, [this] { addCaseInvestors(2); }, false, {},
         RunOutcome{RunEnd::Failed, QStringLiteral("Matching failed: none of the 2 investors could be analysed. Check your internet "
                                                   "connection and the AI settings, then try again.")}},
        {"the record's Stop", RunKind::BulkMatching,
         [this] {
             addCaseInvestors(2);
             hangEveryRequest();
         },
         false, [](RunRecord &record) { record.requestStop(); }, RunOutcome{RunEnd::Stopped, stoppedWithNone}},
        {"a sign-out", RunKind::BulkMatching,
         [this] {
             addCaseInvestors(2);
             hangEveryRequest();
         },
         false, [this](RunRecord &) { center.endSession(); }, std::nullopt},
        {"a page finished", RunKind::PageReanalysis, [this] {
             addCaseInvestors(2);
             enqueueAnalyses(2);
         }, false, {},
         RunOutcome{RunEnd::Finished, PageReanalysisRun::completedStatus(2, 2, 0)}},
        {"a page stopped", RunKind::PageReanalysis,
         [this] {
             addCaseInvestors(2);
             hangEveryRequest();
         },
         false, [](RunRecord &record) { record.requestStop(); }, RunOutcome{RunEnd::Stopped, stoppedWithNone}},
        {"a page at a sign-out", RunKind::PageReanalysis,
         [this] {
             addCaseInvestors(2);
             hangEveryRequest();
         },
         false, [this](RunRecord &) { center.endSession(); }, std::nullopt},
    };
    for (const EndCase &end : cases) {
        SCOPED_TRACE(end.name);
        startNextCase();
        end.prepare();
        SearchContext runContext = context();
        if (end.failingClient)
            runContext.session.client = &failing;
        auto done = std::make_shared<bool>(false);
        start(end.kind, runContext, done);
        if (end.meanwhile) {
            ASSERT_TRUE(analysesWaiting(2));
            RunRecord *record = center.runOf(end.kind);
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(record->progress().isProcessing());
            EXPECT_EQ(record->progress().totalProfiles(), 2) << "the record counts as the engine does";
            end.meanwhile(*record);
        }
        ASSERT_TRUE(waitFor([&] { return *done; }, 60s));
        EXPECT_EQ(started, QList<RunKind>{end.kind}) << "one record, opened by the run";
        EXPECT_TRUE(center.runs().isEmpty()) << "the record ended with the run";
        EXPECT_FALSE(engine->isRunningMatching());
        const std::optional<RunOutcome> kept = center.takeOutcome(RunFlow::Search);
        ASSERT_EQ(kept.has_value(), end.outcome.has_value());
        if (kept) {
            EXPECT_EQ(kept->end, end.outcome->end);
            EXPECT_EQ(kept->message, end.outcome->message);
        }
    }
}

// One match at a time: a Match or a page analysed again while a match runs does not start, and
// the run under way keeps the engine and its record; a founder's press is refused in words.
TEST_F(MatchingRunRecordTest, ASecondMatchingRunDoesNotStartWhileOneGoesOn)
{
    startNextCase();
    addCaseInvestors(2);
    hangEveryRequest();
    auto first = std::make_shared<bool>(false);
    start(RunKind::BulkMatching, context(), first);
    ASSERT_TRUE(analysesWaiting(2));

    for (RunKind kind : {RunKind::BulkMatching, RunKind::PageReanalysis}) {
        auto second = std::make_shared<bool>(false);
        start(kind, context(), second);
        EXPECT_TRUE(waitFor([&] { return *second; }));
    }
    EXPECT_EQ(started, QList<RunKind>{RunKind::BulkMatching});
    EXPECT_EQ(center.runs().size(), 1);
    EXPECT_TRUE(engine->isRunningMatching());
    EXPECT_EQ(engine->analysesTotal(), 2) << "the run under way keeps its count";

    // A press on "Find Matches" whose checks end while a match runs says so in words.
    updateProfile({{QStringLiteral("business_details"), QStringLiteral("Batteries")},
                   {QStringLiteral("product_description"), QStringLiteral("Storage")},
                   {QStringLiteral("achievements"), QStringLiteral("Pilots")}});
    ExploreInvestorsScreenViewModel screen(context());
    ASSERT_TRUE(runVoidTask(screen.startMatching()));
    EXPECT_EQ(screen.matchNote(), MatchingRun::refusalWhileAnotherRuns());
    EXPECT_EQ(started, QList<RunKind>{RunKind::BulkMatching});

    center.runs().first()->requestStop();
    ASSERT_TRUE(waitFor([&] { return *first; }));
    EXPECT_TRUE(center.runs().isEmpty());
}

// Three restarts in a row after time-outs, and the monitor gives the run up: the page analysed
// again then ends as failed, saying the AI service did not answer in time.
TEST_F(MatchingRunRecordTest, APageRunTheTimeOutMonitorGivesUpEndsFailedInWords)
{
    // The monitor's own checks come 100 ms apart: those that come while a restarted run winds
    // down, however long it takes, must not count as restarts of their own.
    DelayScale::setFactor(0.01);
    startNextCase();
    addCaseInvestors(1);
    hangEveryRequest();
    QDateTime now = QDateTime::currentDateTimeUtc();
    for (int restart = 0; restart <= LLMMatchingService::maxRestarts; ++restart) {
        Clock::setFixedNow(now);
        auto done = std::make_shared<bool>(false);
        start(RunKind::PageReanalysis, context(), done);
        ASSERT_TRUE(waitFor([&] { return center.runOf(RunKind::PageReanalysis) && engine->analysesTotal() == 1; }));
        now = now.addSecs(LLMMatchingService::matchingTimeout.count() + 1);
        Clock::setFixedNow(now);
        engine->handleMatchingTimeout();
        ASSERT_TRUE(waitFor([&] { return *done; }));
    }
    Clock::setFixedNow(std::nullopt);
    EXPECT_TRUE(center.runs().isEmpty());
    const std::optional<RunOutcome> kept = center.takeOutcome(RunFlow::Search);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->end, RunEnd::Failed);
    EXPECT_EQ(kept->message, LLMMatchingService::gaveUpStatus());
}

} // namespace
