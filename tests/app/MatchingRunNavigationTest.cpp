// Matching runs and navigation through the application's shell: a founder presses "Qualify
// Investors" on the workflow's first step or "Find Matches" on the investor search (or a
// timed-out match analyses the shown page again), looks at another screen, minimises and
// restores the window and comes back; the run went on, its screen shows its count and its Stop,
// Stop keeps the matches made so far and says so, and a run that ended while the founder was
// away says how it ended once, on the next screen of the search flow. Each kind of matching run
// is a row of the table below.
#include "ResearchFixture.h"
#include "ShellNavigationFixture.h"

#include "InvestorWriter.h"
#include "SqliteDatabase.h"
#include "TableCatalogue.h"
#include "automation/AutomationTestSupport.h"
#include "fakes/FakeAiService.h"
#include "features/dashboard/CurrentStepViewModel.h"
#include "features/dashboard/RealTimeInvestorTableView.h"
#include "features/dashboard/RealTimeInvestorTableViewModel.h"
#include "features/search/BulkMatchRun.h"
#include "features/search/ExploreInvestorsView.h"
#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/Clock.h"
#include "platform/DelayScale.h"
#include "services/auth/AuthService.h"
#include "services/matching/LLMMatchingService.h"
#include "services/runs/RunCenter.h"
#include "support/RunTask.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// An analysis answer that reads both as an aspect's rating and as the final recommendation.
const QString universalAnswer = QStringLiteral("RATING: 7\nREASONING: Fits the company.\nRECOMMENDATION: YES\nSCORE: 7\n"
                                               "REASONING:\n\u2022 Backs energy companies.");

QCoro::Task<BackendResult<QueryResponse>> executeNavigationQuery(BackendQuery query)
{
    co_return co_await query.execute();
}

class MatchingRunNavigationTest : public ResearchFixture, protected ShellNavigationFixture
{
protected:
    static inline const QString search = QStringLiteral("Investor Database");
    static inline const QString workflow = QStringLiteral("Auto-Wizard");
    static inline const QString elsewhere = QStringLiteral("My Investor Longlist");

    // A screen of the search flow as it shows a matching run: the label with the count, the
    // Stop, the line that says how a run ended, and the start button a run keeps busy.
    struct MatchingScreen
    {
        QString row; // the sidebar row
        QString countLabel;
        QString countFormat; // "... %1 / %2"
        QString stopButton;
        QString stopText;
        QString noteLabel;
        QString startButton; // none where the Stop takes the start's place
    };

    // One kind of matching run as the founder meets it on the screen that starts it.
    struct MatchingKind
    {
        const char *name;
        RunKind kind;
        MatchingScreen screen;
        // The founder's doing that starts a run whose analyses wait, `done` of `total` answered.
        std::function<void(MatchingRunNavigationTest &)> start;
        int done;
        int total;
        // What the screen says once the founder stopped the run there.
        QString stopped;
    };

    static MatchingScreen searchScreen()
    {
        return {search,
                QStringLiteral("matchCaption"),
                QStringLiteral("Matching %1 / %2"),
                QStringLiteral("stopMatchButton"),
                QStringLiteral("Stop"),
                QStringLiteral("matchNote"),
                QStringLiteral("matchButton")};
    }

    static MatchingScreen workflowStepOne()
    {
        return {workflow,
                QStringLiteral("stepHeadline"),
                QStringLiteral("Matching investors: %1 / %2"),
                QStringLiteral("stepControl"),
                QStringLiteral("Stop Matching"),
                QStringLiteral("stepNotice"),
                QString()};
    }

    void SetUp() override
    {
        ResearchFixture::SetUp();
        // A tenth of the waits: a timed-out run is called off well within the two seconds (here
        // 200 ms) before the page is analysed again.
        DelayScale::setFactor(0.1);
        signUpFounder();
        writeFounderRow(founderColumns());
        engine = std::make_unique<LLMMatchingService>(MatchingContext::fromAuthService());
        // A run may outlive the shell: the engine stays installed until the test ends.
        showShell({.matching = engine.get()});
        startNextRow();
    }

    // The company the matching reads of the founder.
    static QJsonObject founderColumns()
    {
        return {{QStringLiteral("business_details"), QStringLiteral("Quill Labs sells lab notebooks")},
                {QStringLiteral("product_description"), QStringLiteral("A notebook that files itself")},
                {QStringLiteral("achievements"), QStringLiteral("120 paying labs")},
                {QStringLiteral("billboard"), QStringLiteral("Seed round of 1.5 M")}};
    }

    // Each row matches investors of its own under the real clock, with an AI service whose
    // script is its own.
    void startNextRow()
    {
        Clock::setFixedNow(std::nullopt);
        fake = std::make_unique<FakeAiService>();
        MatchingAiConfiguration configuration;
        configuration.baseUrl = fake->baseUrl();
        configuration.apiKey = QString::fromLatin1(FakeAiService::testApiKey);
        configuration.requestTimeout = 24h;
        configuration.summaryTimeout = 24h;
        engine->setAiConfiguration(configuration);
        investorWord = QStringLiteral("Zorblat") + UuidText::random().toString(QUuid::Id128).left(8);
    }

    void TearDown() override
    {
        engine->stopMatching();
        waitFor([this] { return !engine->isRunningMatching(); }, 30s);
        Clock::setFixedNow(std::nullopt);
        closeShell();
        engine.reset();
        fake.reset();
        ResearchFixture::TearDown();
    }

    static QList<MatchingKind> matchingKinds()
    {
        return {
            // "Qualify Investors" on a founder without matches matches the directory, 500 at most;
            // every analysis waits on the AI service.
            {"the workflow's first step", RunKind::BulkMatching, workflowStepOne(),
             [](MatchingRunNavigationTest &t) {
                 t.enqueue(0, 200);
                 QPointer<QWidget> screen = t.shell->detailWidget();
                 ASSERT_TRUE(waitFor([&] { return t.text(QStringLiteral("stepControl")) == u"Qualify Investors"; }, 30s));
                 ASSERT_NO_FATAL_FAILURE(click(screen, QStringLiteral("stepControl")));
             },
             0, CurrentStepViewModel::matchingQuota,
             QStringLiteral("Matching stopped after 0 of 500 investors. New matches found and kept: 0.")},
            // Two investors: both have their aspects rated, the first final answer is a match and
            // the second never comes.
            {"find matches", RunKind::BulkMatching, searchScreen(),
             [](MatchingRunNavigationTest &t) {
                 t.enqueue(16 + 1, 1);
                 ASSERT_NO_FATAL_FAILURE(t.findMatches(2));
             },
             1, 2, QStringLiteral("Matching stopped after 1 of 2 investors. New matches found and kept: 1.")},
            // A match that stalls past its time-out is called off and the shown page is analysed
            // again: the investor matched before is skipped, the other one waits on the AI service.
            {"page re-analysis", RunKind::PageReanalysis, searchScreen(),
             [](MatchingRunNavigationTest &t) {
                 t.enqueue(16 + 1, 1);
                 ASSERT_NO_FATAL_FAILURE(t.findMatches(2));
                 ASSERT_TRUE(t.waitForAnalysesDone(RunKind::BulkMatching, 1));
                 t.fake->enqueue(QList<FakeAiService::Reply>(20, FakeAiService::hang()));
                 t.passMatchingTimeout();
                 ASSERT_TRUE(waitFor([] { return RunCenter::shared().runOf(RunKind::PageReanalysis) != nullptr; }, 60s));
             },
             0, 1, QStringLiteral("Matching stopped after 0 of 1 investor. New matches found and kept: 0.")},
        };
    }

    // `answered` universal answers, then `hanging` that never come.
    void enqueue(int answered, int hanging)
    {
        fake->enqueue(QList<FakeAiService::Reply>(answered, FakeAiService::chatText(universalAnswer)));
        fake->enqueue(QList<FakeAiService::Reply>(hanging, FakeAiService::hang()));
    }

    // Writes `count` investors named with the test's word into the directory, searches for them
    // on the shown search screen and presses "Find Matches".
    void findMatches(int count)
    {
        addInvestors(count);
        ExploreInvestorsView *screen = shown<ExploreInvestorsView>();
        ASSERT_NE(screen, nullptr);
        auto *field = screen->findChild<QLineEdit *>(QStringLiteral("searchField"));
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, investorWord);
        ASSERT_TRUE(waitFor([&] { return screen->screenModel()->model().totalCount() == count && !screen->screenModel()->model().isLoading(); }, 30s));
        click(screen, QStringLiteral("matchButton"));
    }

    void addInvestors(int count)
    {
        SqliteDatabase db;
        QString error;
        ASSERT_TRUE(db.open(QDir(AppSettings::shared().dataDirectory()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
        const TableInfo &table = *TableCatalogue::builtIn().table(QStringLiteral("angel_investors"));
        for (int index = 0; index < count; ++index) {
            const QString name = QStringLiteral("%1 Fund %2").arg(investorWord).arg(index);
            const QJsonObject row{{QStringLiteral("id"), UuidText::lower(UuidText::random())},
                                  {QStringLiteral("name"), name},
                                  {QStringLiteral("link"), QStringLiteral("https://directory.example/") + name}};
            InvestorWriter writer(db, table);
            ASSERT_TRUE(writer.prepare(row.keys(), &error)) << error.toStdString();
            ASSERT_TRUE(writer.write(row, &error)) << error.toStdString();
        }
    }

    // Directory investors with all the fields step one shows (and these columns), named
    // "<prefix> <word> <n>" and linked as linkedin.com/in/<word>-<prefix>-<n>; their links.
    QStringList addShownInvestors(int count, const QString &prefix, const QString &word, const QJsonObject &columns = {})
    {
        SqliteDatabase db;
        QString error;
        EXPECT_TRUE(db.open(QDir(AppSettings::shared().dataDirectory()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
        const TableInfo &table = *TableCatalogue::builtIn().table(QStringLiteral("angel_investors"));
        QStringList links;
        for (int index = 0; index < count; ++index) {
            const QString name = QStringLiteral("%1 %2 %3").arg(prefix, word).arg(index, 3, 10, QLatin1Char('0'));
            const QString link = QStringLiteral("https://www.linkedin.com/in/%1-%2-%3").arg(word, prefix).arg(index);
            QJsonObject row{{QStringLiteral("id"), UuidText::lower(UuidText::random())},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("link"), QStringLiteral("https://directory.example/") + name},
                            {QStringLiteral("linkedin"), link},
                            {QStringLiteral("primary_job_title"), QStringLiteral("Partner")},
                            {QStringLiteral("location_identifiers"), QStringLiteral("Berlin")},
                            {QStringLiteral("location_group_identifiers"), QStringLiteral("Europe")}};
            for (auto column = columns.begin(); column != columns.end(); ++column)
                row.insert(column.key(), column.value());
            InvestorWriter writer(db, table);
            EXPECT_TRUE(writer.prepare(row.keys(), &error)) << error.toStdString();
            EXPECT_TRUE(writer.write(row, &error)) << error.toStdString();
            links.append(link);
        }
        return links;
    }

    // The founder's stored matches.
    qsizetype storedMatches()
    {
        BackendQuery query = AuthService::shared().supabase()->from(QStringLiteral("matched_investors"));
        query.select(QStringLiteral("investor_id")).eq(QStringLiteral("user_id"), AuthService::shared().currentUser().value().id);
        const auto response = runTask(executeNavigationQuery(query));
        EXPECT_TRUE(response && response->ok());
        return response && response->ok() ? response->value().rows().size() : -1;
    }

    // The open run of this kind has finished `done` analyses.
    static bool waitForAnalysesDone(RunKind kind, int done)
    {
        return waitFor(
            [&] {
                const RunRecord *record = RunCenter::shared().runOf(kind);
                return record && record->progress().currentIndex() == done;
            },
            60s);
    }

    // The engine's time-out monitor finds the run stalled at its next check.
    void passMatchingTimeout()
    {
        Clock::setFixedNow(QDateTime::currentDateTimeUtc().addSecs(LLMMatchingService::matchingTimeout.count() + 1));
    }

    QString text(const QString &name) const { return shownText(name); }

    bool offers(const QString &button) const
    {
        QWidget *screen = shell->detailWidget();
        auto *found = screen ? screen->findChild<QAbstractButton *>(button) : nullptr;
        return found && found->isVisible() && found->isEnabled();
    }

    std::unique_ptr<FakeAiService> fake;
    std::unique_ptr<LLMMatchingService> engine;
    QString investorWord;
};

TEST_F(MatchingRunNavigationTest, ARunGoesOnWhileTheFounderLooksElsewhereAndStopKeepsItsMatches)
{
    for (const MatchingKind &kind : matchingKinds()) {
        SCOPED_TRACE(kind.name);
        startNextRow();
        const MatchingScreen &screen = kind.screen;
        ASSERT_NO_FATAL_FAILURE(open(screen.row));
        ASSERT_NO_FATAL_FAILURE(kind.start(*this));
        const QString counted = screen.countFormat.arg(QLocale(QLocale::English).toString(kind.done), QLocale(QLocale::English).toString(kind.total));
        ASSERT_TRUE(waitFor([&] { return text(screen.countLabel) == counted; }, 60s)) << text(screen.countLabel).toStdString();
        const qsizetype matchesBefore = storedMatches();

        ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(elsewhere, screen.row));
        EXPECT_TRUE(waitFor([&] { return text(screen.countLabel) == counted && text(screen.stopButton) == screen.stopText && offers(screen.stopButton); }, 30s))
            << "the screen shows the run again: " << text(screen.countLabel).toStdString();
        if (!screen.startButton.isEmpty()) {
            EXPECT_FALSE(offers(screen.startButton)) << "a second match is not offered while one runs";
        }
        RunRecord *record = RunCenter::shared().runIn(RunFlow::Search);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kind(), kind.kind);
        EXPECT_EQ(record->progress().currentIndex(), kind.done) << "the record counts as the engine does";
        EXPECT_EQ(record->progress().totalProfiles(), kind.total);

        ASSERT_NO_FATAL_FAILURE(click(shell->detailWidget(), screen.stopButton));
        ASSERT_TRUE(waitFor([&] { return !engine->isRunningMatching(); }, 30s));
        EXPECT_TRUE(waitFor([&] { return text(screen.noteLabel) == kind.stopped; })) << text(screen.noteLabel).toStdString();
        EXPECT_NE(text(screen.stopButton), screen.stopText);
        EXPECT_EQ(storedMatches(), matchesBefore) << "the matches made before the Stop are kept";
        EXPECT_EQ(RunCenter::shared().runIn(RunFlow::Search), nullptr);
        EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Search)) << "the shown screen took the outcome";
    }
}

// A run that ends while no screen of the search flow is shown keeps how it ended; the next
// search screen or the workflow's first step says it once, the step also which of the analysed
// investors its list leaves out.
TEST_F(MatchingRunNavigationTest, ARunThatEndsWhileAwaySaysHowItEndedOnceOnTheNextScreenOfItsFlow)
{
    struct ReturnCase
    {
        const char *name;
        QString screen;
        std::function<QString()> shownNote;
        QString after;
    };
    const QList<ReturnCase> cases = {
        {"the search", search, [this] { return text(searchScreen().noteLabel); }, {}},
        {"the workflow's first step", workflow, [this] { return text(workflowStepOne().noteLabel); }, QLatin1Char(' ') + CurrentStepViewModel::leftOutSentence},
    };
    for (const ReturnCase &back : cases) {
        SCOPED_TRACE(back.name);
        startNextRow();
        ASSERT_NO_FATAL_FAILURE(open(search));
        enqueue(16 + 1, 1);
        ASSERT_NO_FATAL_FAILURE(findMatches(2));
        ASSERT_TRUE(waitForAnalysesDone(RunKind::BulkMatching, 1));

        // Away, the stalled run is called off by its time-out; no search asks for the page again.
        ASSERT_NO_FATAL_FAILURE(open(elsewhere));
        passMatchingTimeout();
        ASSERT_TRUE(waitFor([&] { return !engine->isRunningMatching(); }, 30s));
        const QString ended = BulkMatchRun::completionText(1) + back.after;
        EXPECT_TRUE(RunCenter::shared().hasOutcome(RunFlow::Search)) << "the end waits for a screen of its flow";

        ASSERT_NO_FATAL_FAILURE(open(back.screen));
        EXPECT_TRUE(waitFor([&] { return back.shownNote() == ended; })) << back.shownNote().toStdString();
        EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Search)) << "shown once, then gone";
        EXPECT_EQ(RunCenter::shared().runOf(RunKind::PageReanalysis), nullptr) << "no page was analysed again";
        ASSERT_NO_FATAL_FAILURE(open(elsewhere));
        ASSERT_NO_FATAL_FAILURE(open(back.screen));
        EXPECT_EQ(back.shownNote(), QString()) << "said once";
    }
}

// The founder comes back to step one while its match goes on (a new screen, which did not
// start it) and the match ends there: the step then shows the investors with their matches, not
// "Finding investor matches..." over placeholder rows.
TEST_F(MatchingRunNavigationTest, StepOneCameBackToMidMatchShowsItsInvestorsOnceTheMatchEnds)
{
    enqueue(0, 200);
    ASSERT_NO_FATAL_FAILURE(open(workflow));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("stepControl")) == u"Qualify Investors"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(click(shell->detailWidget(), QStringLiteral("stepControl")));
    ASSERT_TRUE(waitFor([] { return RunCenter::shared().runOf(RunKind::BulkMatching) != nullptr; }, 30s));

    ASSERT_NO_FATAL_FAILURE(lookAwayAndBack(search, workflow));
    ASSERT_TRUE(waitFor([&] { return offers(QStringLiteral("stepControl")) && text(QStringLiteral("stepControl")) == u"Stop Matching"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(click(shell->detailWidget(), QStringLiteral("stepControl")));
    ASSERT_TRUE(waitFor([&] { return !engine->isRunningMatching(); }, 30s));

    EXPECT_TRUE(waitFor([&] { return !text(QStringLiteral("stepHeadline")).isEmpty() && text(QStringLiteral("stepHeadline")) != u"Finding investor matches..."; }, 30s))
        << text(QStringLiteral("stepHeadline")).toStdString();
    EXPECT_TRUE(text(QStringLiteral("stepHeadlineDetail")).endsWith(QStringLiteral("Initial Investor Matches Found!"))) << text(QStringLiteral("stepHeadlineDetail")).toStdString();
    EXPECT_TRUE(text(QStringLiteral("stepNotice")).startsWith(QStringLiteral("Matching stopped after"))) << text(QStringLiteral("stepNotice")).toStdString();
}

// Step one after a new "Find Matches" on the investor search: its list ends in rows, with the
// investors the run matched and their fit, past a first page of investors researched already
// (which step one leaves out), never on placeholders or on an empty list.
TEST_F(MatchingRunNavigationTest, StepOneAfterANewFindMatchesShowsTheNewMatchesWithTheirFit)
{
    // First by name in the directory, before the investors of an earlier run of this test in the
    // same backend: a page of investors the founder has researched, then the new ones.
    static int earlierRuns = 0;
    const QString first = QStringLiteral("0%1").arg(999 - earlierRuns++, 3, 10, QLatin1Char('0'));
    const QString researchedWord = QStringLiteral("Researched") + UuidText::random().toString(QUuid::Id128).left(8);
    ASSERT_NO_FATAL_FAILURE(addResearchedRows(addShownInvestors(ExploreInvestorsViewModel::pageSize, first + QStringLiteral("A"), researchedWord),
                                              {{QStringLiteral("short_reason"), QStringLiteral("Researched before")}}));
    const QStringList fresh = addShownInvestors(2, first + QStringLiteral("B"), investorWord);
    enqueue(16 + 2, 0);
    ASSERT_NO_FATAL_FAILURE(open(search));
    ExploreInvestorsView *searchScreen = shown<ExploreInvestorsView>();
    ASSERT_NE(searchScreen, nullptr);
    auto *field = searchScreen->findChild<QLineEdit *>(QStringLiteral("searchField"));
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, investorWord);
    ASSERT_TRUE(waitFor([&] { return searchScreen->screenModel()->model().totalCount() == 2 && !searchScreen->screenModel()->model().isLoading(); }, 60s))
        << searchScreen->screenModel()->model().totalCount();
    ASSERT_NO_FATAL_FAILURE(click(searchScreen, QStringLiteral("matchButton")));
    ASSERT_TRUE(waitFor([&] { return RunCenter::shared().runOf(RunKind::BulkMatching) == nullptr && storedMatches() == 2; }, 60s)) << storedMatches();

    ASSERT_NO_FATAL_FAILURE(open(workflow));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("stepControl")) == u"Qualify Investors"; }, 30s));
    auto *table = shell->detailWidget()->findChild<RealTimeInvestorTableView *>(QStringLiteral("realTimeInvestorTable"));
    ASSERT_NE(table, nullptr);
    const auto fitOf = [&](const QString &link) -> std::optional<MatchedInvestorData> {
        for (const AngelInvestor &investor : table->viewModel()->visibleInvestors())
            if (investor.linkedin == link)
                return table->viewModel()->matchFor(investor);
        return std::nullopt;
    };
    EXPECT_TRUE(waitFor([&] { return fitOf(fresh.at(0)) && fitOf(fresh.at(1)); }, 60s))
        << "step one shows " << table->viewModel()->visibleInvestors().size() << " investors; placeholders " << table->viewModel()->showsSkeletons();
    for (const QString &link : fresh) {
        const std::optional<MatchedInvestorData> fit = fitOf(link);
        ASSERT_TRUE(fit) << link.toStdString();
        EXPECT_TRUE(fit->score.has_value()) << "the new match shows its fit";
    }
    EXPECT_FALSE(table->viewModel()->showsSkeletons());
    EXPECT_TRUE(table->list()->isVisible());
}

// Step one of a founder whose industry holds only investors she has researched: the step takes
// them out of its list, asks the AI service for other industries, which names none, and its list
// then says in words that no investor is left: no placeholders for ever, and no page asked for
// past the list's end (which the server refuses, so the list would say it could not be loaded).
TEST_F(MatchingRunNavigationTest, StepOneWithEveryInvestorOfItsIndustryResearchedSaysSoInWords)
{
    automation_test::ScopedSettings settings;
    settings.set(AppSettings::OpenAiApiKey, QString::fromLatin1(FakeAiService::testApiKey));
    settings.set(AppSettings::OpenAiBaseUrl, fake->baseUrl());
    fake->enqueue(FakeAiService::chatText(QStringLiteral("None of these")));
    // An industry the rest of the directory leaves out; an earlier run's investors of it go.
    const QString industry = QStringLiteral("Genetics");
    {
        SqliteDatabase db;
        QString error;
        ASSERT_TRUE(db.open(QDir(AppSettings::shared().dataDirectory()).filePath(QStringLiteral("backend.sqlite")), &error)) << error.toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM angel_investors WHERE company_categories = 'Genetics'"), &error)) << error.toStdString();
    }
    const QJsonObject angelsOfTheIndustry{{QStringLiteral("company_categories"), industry}, {QStringLiteral("investor_type"), QStringLiteral("Individual/Angel")}};
    ASSERT_NO_FATAL_FAILURE(addResearchedRows(addShownInvestors(3, QStringLiteral("Gene"), investorWord, angelsOfTheIndustry),
                                              {{QStringLiteral("short_reason"), QStringLiteral("Researched before")}}));
    QJsonObject founder = founderColumns();
    founder.insert(QStringLiteral("industry"), industry);
    ASSERT_NO_FATAL_FAILURE(writeFounderRow(founder));

    ASSERT_NO_FATAL_FAILURE(open(workflow));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("stepControl")) == u"Qualify Investors"; }, 30s));
    auto *table = shell->detailWidget()->findChild<RealTimeInvestorTableView *>(QStringLiteral("realTimeInvestorTable"));
    ASSERT_NE(table, nullptr);
    auto *words = table->findChild<QLabel *>(QStringLiteral("stepOneEmptyText"));
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(waitFor([&] { return !fake->requests().isEmpty() && words->isVisible(); }, 30s))
        << "AI service asked " << fake->requests().size() << " times; placeholders " << table->viewModel()->showsSkeletons() << "; shown "
        << table->viewModel()->visibleInvestors().size();
    EXPECT_TRUE(words->text().startsWith(QStringLiteral("No investor is left to show here"))) << words->text().toStdString();
    EXPECT_FALSE(table->list()->isVisible());
    EXPECT_FALSE(table->viewModel()->showsSkeletons());
}

} // namespace

