// The board's runs with the real automation scripts against the embedded backend: a LinkedIn
// source folder of the founder's researched investors (and their mutual connections), the cold
// run with its count, end, return and stop, the board's columns after a cold run, the warm run
// with the popup's send, a warm run that goes on while the founder looks at other screens, and
// both runs when every investor fails.
#include "OutreachFixture.h"

#include "AutomationTestSupport.h"
#include "features/outreach/InvestorOutreachView.h"
#include "features/outreach/InvestorOutreachViewModel.h"
#include "features/outreach/WarmIntroSummaryViewModel.h"
#include "platform/DelayScale.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"
#include "services/automation/WarmIntroResearchRun.h"
#include "services/runs/RunCenter.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"
#include "ui/PillButton.h"
#include "ui/SheetPresenter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>

using automation_test::BridgeFixture;

namespace {

// A run's progress reports as one line of JSON, for a failure message.
std::string progressText(const QList<QVariantMap> &progress)
{
    QJsonArray reports;
    for (const QVariantMap &report : progress)
        reports.append(QJsonObject::fromVariantMap(report));
    return QJsonDocument(reports).toJson(QJsonDocument::Compact).toStdString();
}

bool waitForRun(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && !timer.hasExpired(timeoutMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

const QStringList runInvestorSlugs{QStringLiteral("jane-doe-board"), QStringLiteral("omar-reyes-board"), QStringLiteral("lea-park-board")};

class OutreachRunsTest : public OutreachFixture
{
protected:
    void SetUp() override
    {
        OutreachFixture::SetUp();
        ASSERT_TRUE(source.isValid());
        if (!bridgeFixture.useRealScripts())
            GTEST_SKIP() << "the scripts' virtual environment cannot be made here";
        bridgeFixture.useAccountSession = true;
        writeSource();
    }
    void TearDown() override
    {
        model.reset();
        qunsetenv("DORIZOZO_LINKEDIN_SOURCE");
        OutreachFixture::TearDown();
    }

    void writeSource()
    {
        const QDir root(source.path());
        root.mkpath(QStringLiteral("profiles"));
        root.mkpath(QStringLiteral("connections"));
        int index = 0;
        for (const QString &slug : runInvestorSlugs) {
            const QString link = QStringLiteral("https://www.linkedin.com/in/") + slug;
            writeJson(QStringLiteral("profiles/%1.json").arg(slug),
                      {{QStringLiteral("profile_url"), link}, {QStringLiteral("name"), slug}, {QStringLiteral("connection_degree"), 2}});
            QJsonArray mutuals{QJsonObject{{QStringLiteral("name"), QStringLiteral("Maren Holt")},
                                           {QStringLiteral("position"), QStringLiteral("Operating Partner")},
                                           {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/maren-holt-board")}}};
            if (index++ == 0)
                mutuals.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Per Lund")},
                                           {QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/per-lund-board")}});
            writeJson(QStringLiteral("connections/%1.json").arg(slug), {{QStringLiteral("profile_url"), link}, {QStringLiteral("mutual_connections"), mutuals}});
        }
    }
    void writeJson(const QString &relative, const QJsonObject &object)
    {
        QFile file(source.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(object).toJson());
    }

    // The founder's researched investors, marked for contact, and a board over the fixture's bridge.
    // A script pace other than the tests' short one keeps a run going long enough to watch it
    // (the scripts pause between profiles; the test itself only waits for events).
    // `boardColumns` puts the investors, in order, in these board columns.
    void prepareBoard(bool withSource, std::optional<double> scriptPace = std::nullopt, const QStringList &boardColumns = {})
    {
        if (withSource)
            qputenv("DORIZOZO_LINKEDIN_SOURCE", source.path().toUtf8());
        else
            qunsetenv("DORIZOZO_LINKEDIN_SOURCE");
        if (scriptPace) {
            DelayScale::setFactor(1.0);
            bridgeFixture.config.applicationEnvironment.insert(QStringLiteral("DORIZOZO_DELAY_SCALE"), QString::number(*scriptPace));
        }
        // A second board of the same test keeps the environment set up for the first.
        ASSERT_TRUE(bridgeFixture.bridge().environmentSetupDone() || bridgeFixture.setUp());
        signUpFounder();
        QList<QJsonObject> rows;
        for (const QString &slug : runInvestorSlugs) {
            rows.append(QJsonObject{{QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + slug},
                         {QStringLiteral("name"), slug},
                         {QStringLiteral("short_reason"), QStringLiteral("Invests in fintech at seed")},
                         {QStringLiteral("outreach_status"), QStringLiteral("not contacted")},
                         {QStringLiteral("linkedin_connection_request"), QStringLiteral("Hi, I'd love to connect.")}});
            if (rows.size() <= boardColumns.size())
                rows.last().insert(QStringLiteral("contacted"), boardColumns.at(rows.size() - 1));
        }
        ids = addBoardRows(rows);
        model = makeModel();
        ASSERT_TRUE(runVoidTask(model->loadInvestors()));
        ASSERT_EQ(model->investors().size(), runInvestorSlugs.size());
    }
    std::unique_ptr<InvestorOutreachViewModel> makeModel()
    {
        return std::make_unique<InvestorOutreachViewModel>(&bridgeFixture.bridge(), &RunCenter::shared());
    }
    void start(OutreachType type)
    {
        model->prepareForOutreach(type);
        ASSERT_TRUE(runVoidTask(model->executePendingOutreach()));
    }
    QString sentFile(const QString &name) const { return source.filePath(QStringLiteral("sent/") + name); }

    QTemporaryDir source;
    BridgeFixture bridgeFixture;
    QStringList ids;
    std::unique_ptr<InvestorOutreachViewModel> model;
};

} // namespace

TEST_F(OutreachRunsTest, ColdRunSendsARequestPerInvestorAndEndsWithItsScript)
{
    prepareBoard(true, 1.0);
    // The run's record counts the requests done; the count goes to rest with the run.
    qint64 mostCounted = 0;
    qint64 countedOf = 0;
    ProcessingStateManager &progress = RunCenter::shared().outreachProgress();
    QObject counter;
    QObject::connect(&progress, &ProcessingStateManager::progressChanged, &counter, [&] {
        if (progress.currentIndex() > mostCounted)
            std::tie(mostCounted, countedOf) = std::pair(progress.currentIndex(), progress.totalProfiles());
    });
    start(OutreachType::Cold);
    ASSERT_TRUE(model->isShowingProgressUI()) << RunCenter::shared().outreachProgress().progressMessage().toStdString();
    // Another run's end says nothing about this one.
    NotificationCenter::shared().post(PythonBridgeService::AutomationProgress, {{QStringLiteral("phase"), QStringLiteral("FINISHED")}});
    EXPECT_TRUE(model->isShowingProgressUI());

    // Leaving the screen and coming back finds the child still running and follows it.
    ASSERT_TRUE(waitForRun([&] { return bridgeFixture.bridge().currentConnectionRequestProcess() != nullptr; }));
    model.reset();
    model = makeModel();
    model->appear();
    EXPECT_TRUE(model->isShowingProgressUI());
    EXPECT_TRUE(model->isProcessingOutreach());

    ASSERT_TRUE(waitForRun([&] { return !model->isShowingProgressUI(); }));
    EXPECT_EQ(model->runOutcome(), QStringLiteral("Outreach finished: 3 connection requests sent.")) << "the run ends in words";
    EXPECT_EQ(mostCounted, 3);
    EXPECT_EQ(countedOf, 3);
    EXPECT_FALSE(RunCenter::shared().outreachProgress().isProcessing());
    EXPECT_EQ(automation_test::jsonLines(sentFile(QStringLiteral("connection_requests.jsonl"))).size(), 3);
    for (const QString &id : ids)
        EXPECT_EQ(storedRow(QStringLiteral("linkedin_profiles"), id).value(QStringLiteral("outreach_status")).toString(),
                  QStringLiteral("connection request sent"));
}

// Some requests fail: the run still finishes, and says how many went out, how many failed and
// why in the script's words, also to a board that opens only after the run has ended.
TEST_F(OutreachRunsTest, AColdRunInWhichSomeRequestsFailSaysHowManyAndWhyOnTheNextBoard)
{
    // At the scripts' own pace between profiles, so that the board is gone before the run ends.
    prepareBoard(true, 1.0);
    ASSERT_TRUE(QFile::remove(source.filePath(QStringLiteral("profiles/lea-park-board.json"))));
    start(OutreachType::Cold);
    ASSERT_NE(RunCenter::shared().runOf(RunKind::ColdOutreach), nullptr);
    model.reset();
    ASSERT_TRUE(waitForRun([] { return RunCenter::shared().runOf(RunKind::ColdOutreach) == nullptr; }));
    EXPECT_TRUE(RunCenter::shared().hasOutcome(RunFlow::Outreach)) << "the end waits for a board";

    model = makeModel();
    model->appear();
    EXPECT_EQ(model->runOutcome(), QStringLiteral("Outreach finished: 2 connection requests sent, 1 failed: "
                                                  "Profile lea-park-board is not in the LinkedIn source folder."));
    EXPECT_FALSE(model->isShowingProgressUI());
    EXPECT_EQ(automation_test::jsonLines(sentFile(QStringLiteral("connection_requests.jsonl"))).size(), 2);
}

TEST_F(OutreachRunsTest, AColdRunEndsWithEveryCardInTheColumnOfItsNewStatus)
{
    prepareBoard(true, std::nullopt, {QStringLiteral("ToBeContacted"), QStringLiteral("ToBeContacted"), QStringLiteral("Pitched")});
    InvestorOutreachView view(model.get());
    view.resize(1400, 800);
    view.show();
    const auto columnCounts = [&] {
        QStringList shown;
        for (const QLabel *count : view.findChildren<QLabel *>(QStringLiteral("kanbanColumnCount")))
            shown.append(count->text());
        return shown;
    };
    ASSERT_EQ(columnCounts(), (QStringList{"2", "0", "0", "1", "0", "0", "0"}));

    view.findChild<PillButton *>(QStringLiteral("outreachActionButton"))->click();
    ASSERT_TRUE(model->isShowingProgressUI()) << RunCenter::shared().outreachProgress().progressMessage().toStdString();
    ASSERT_TRUE(waitForRun([&] { return !model->isShowingProgressUI() && !model->isLoading(); }));
    EXPECT_EQ(automation_test::jsonLines(sentFile(QStringLiteral("connection_requests.jsonl"))).size(), 3);
    // The two waiting investors are contacted now; the one further along stays in its column.
    EXPECT_EQ(columnCounts(), (QStringList{"0", "2", "0", "1", "0", "0", "0"}));
    EXPECT_EQ(storedRow(QStringLiteral("linkedin_profiles"), ids.at(2)).value(QStringLiteral("contacted")).toString(), QStringLiteral("Pitched"));
}

TEST_F(OutreachRunsTest, StopEndsTheBoardsOwnChild)
{
    prepareBoard(true, 20);
    start(OutreachType::Cold);
    ASSERT_TRUE(waitForRun([&] { return model->currentProcess() != nullptr; }));
    QPointer<QProcess> child = model->currentProcess();
    model->stopProcessing();
    EXPECT_EQ(model->runOutcome(), QStringLiteral("Process stopped by user"));
    EXPECT_EQ(RunCenter::shared().runOf(RunKind::ColdOutreach), nullptr) << "Stop ends the run's record";
    ASSERT_TRUE(waitForRun([&] { return !child || child->state() == QProcess::NotRunning; }));
    EXPECT_FALSE(model->isShowingProgressUI());
    EXPECT_LT(automation_test::jsonLines(sentFile(QStringLiteral("connection_requests.jsonl"))).size(), 3);
}

// A script that dies mid-run is no finished run: the board says so and keeps what was sent.
TEST_F(OutreachRunsTest, AColdRunWhoseScriptDiesSaysItStoppedEarly)
{
    prepareBoard(true, 20);
    start(OutreachType::Cold);
    ASSERT_TRUE(waitForRun([&] { return model->currentProcess() != nullptr; }));
    QPointer<QProcess> child = model->currentProcess();
    child->kill();
    ASSERT_TRUE(waitForRun([&] { return !model->isShowingProgressUI(); }));
    EXPECT_TRUE(model->runOutcome().startsWith(QStringLiteral("Outreach stopped before it finished. "))) << model->runOutcome().toStdString();
    EXPECT_EQ(RunCenter::shared().runOf(RunKind::ColdOutreach), nullptr) << "the crash ends the run's record";
    EXPECT_FALSE(RunCenter::shared().outreachProgress().isProcessing());
    EXPECT_EQ(model->investors().size(), runInvestorSlugs.size());
}

TEST_F(OutreachRunsTest, WarmRunListsTheMutualsAndThePopupSendsTheMarkedOnes)
{
    prepareBoard(true);
    start(OutreachType::Warm);
    ASSERT_TRUE(waitForRun([&] { return model->showSummaryPopup(); }));
    EXPECT_FALSE(model->isProcessingOutreach());

    WarmIntroSummaryViewModel popup(model.get());
    ASSERT_TRUE(runVoidTask(popup.open()));
    ASSERT_EQ(model->currentMutualConnections().size(), 2) << model->currentlyProcessedInvestorName().value_or(QString()).toStdString();
    EXPECT_EQ(model->currentlyProcessedInvestorName(), QStringLiteral("Mutual Connections"));
    for (const MutualConnectionProfile &connection : model->currentMutualConnections())
        popup.toggleSelection(connection, true);
    EXPECT_EQ(popup.countLine(), QStringLiteral("2 of 2 connections selected for intro"));

    bool dismissed = false;
    QObject::connect(&popup, &WarmIntroSummaryViewModel::dismissRequested, [&] { dismissed = true; });
    popup.confirmAndMakeIntros();
    EXPECT_EQ(popup.processingState(), QStringLiteral("sending"));
    ASSERT_TRUE(waitForRun([&] { return popup.processingState() != u"sending"; }));
    EXPECT_EQ(popup.processingState(), QStringLiteral("success"));
    ASSERT_TRUE(waitForRun([&] { return dismissed; }));
    EXPECT_EQ(model->runOutcome(), QStringLiteral("Warm intro requests sent to 2 connections.")) << "the board keeps the words after the popup";
    const QList<QJsonObject> sent = automation_test::jsonLines(sentFile(QStringLiteral("warm_intro_requests.jsonl")));
    EXPECT_EQ(sent.size(), 2);
}

namespace {

// The board as the shell shows it: a screen over the fixture's bridge that owns its model and
// is deleted when the founder picks another sidebar row.
std::unique_ptr<InvestorOutreachView> openBoardScreen(PythonBridgeService &bridge)
{
    auto *model = new InvestorOutreachViewModel(&bridge, &RunCenter::shared());
    auto screen = std::make_unique<InvestorOutreachView>(model);
    model->setParent(screen.get());
    screen->resize(1400, 800);
    screen->show();
    return screen;
}

// Opens the board and starts a warm run the founder's way: the warm tab, the button, the warning's
// Go; the screen is returned once the run's child runs (null when it never came).
std::unique_ptr<InvestorOutreachView> startWarmRunOnBoard(PythonBridgeService &bridge, WarmIntroResearchRun &run)
{
    auto screen = openBoardScreen(bridge);
    if (!waitFor([&] { return !screen->viewModel()->isLoading(); }))
        return nullptr;
    QTest::mouseClick(screen->findChild<QWidget *>(QStringLiteral("warmOutreachTab")), Qt::LeftButton);
    auto *action = screen->findChild<PillButton *>(QStringLiteral("outreachActionButton"));
    EXPECT_EQ(action->text(), QStringLiteral("Find Mutual Contacts"));
    action->click();
    if (!waitFor([&] { return run.currentProcess() != nullptr; }, std::chrono::seconds(60)))
        return nullptr;
    return screen;
}

void leaveBoardScreen(std::unique_ptr<InvestorOutreachView> &screen)
{
    screen.release()->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(OutreachRunsTest, AWarmRunGoesOnWhileTheFounderIsElsewhereAndEndsOnTheScreenShownThen)
{
    prepareBoard(true, 20);
    model.reset();
    PythonBridgeService &bridge = bridgeFixture.bridge();
    WarmIntroResearchRun &run = WarmIntroResearchRun::of(bridge);
    auto screen = startWarmRunOnBoard(bridge, run);
    ASSERT_NE(screen, nullptr);
    QPointer<QProcess> child = run.currentProcess();

    // Another sidebar row deletes the board and its model; the research goes on.
    leaveBoardScreen(screen);
    EXPECT_TRUE(run.isRunning());
    ASSERT_TRUE(child && child->state() != QProcess::NotRunning);

    // Back on the board: the progress and Stop show, the start stays out of reach.
    screen = openBoardScreen(bridge);
    ASSERT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading(); }));
    auto *action = screen->findChild<PillButton *>(QStringLiteral("outreachActionButton"));
    EXPECT_EQ(action->text(), QStringLiteral("Stop Processing"));
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("outreachProgressSection"))->isVisible());
    EXPECT_TRUE(screen->viewModel()->isProcessingOutreach());

    // Away again while it ends; the next visit opens the summary, with the progress at rest.
    leaveBoardScreen(screen);
    ASSERT_TRUE(waitFor([&] { return !run.isRunning(); }, std::chrono::seconds(60)));
    EXPECT_FALSE(RunCenter::shared().outreachProgress().isProcessing());
    EXPECT_TRUE(RunCenter::shared().hasOutcome(RunFlow::Outreach)) << "the end waits for a board";
    screen = openBoardScreen(bridge);
    ASSERT_TRUE(waitFor([&] { return !screen->viewModel()->isLoading(); }));
    EXPECT_TRUE(screen->viewModel()->showSummaryPopup());
    EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Outreach)) << "shown once";
    action = screen->findChild<PillButton *>(QStringLiteral("outreachActionButton"));
    EXPECT_NE(action->text(), QStringLiteral("Stop Processing"));
    screen.reset();
}

// A warm run that ends while nobody shows the board leaves alone the progress of a research
// run that goes on elsewhere.
TEST_F(OutreachRunsTest, AWarmRunEndingUnseenKeepsTheProgressOfAResearchRunElsewhere)
{
    prepareBoard(true, 20);
    model.reset();
    PythonBridgeService &bridge = bridgeFixture.bridge();
    WarmIntroResearchRun &run = WarmIntroResearchRun::of(bridge);
    auto screen = startWarmRunOnBoard(bridge, run);
    ASSERT_NE(screen, nullptr);
    leaveBoardScreen(screen);

    // The long list's research starts meanwhile and shows its progress.
    QObject research;
    ASSERT_TRUE(RunCenter::shared().beginRun(RunKind::LongListResearch, &research));
    RunCenter::shared().researchProgress().setIsProcessing(true);
    ASSERT_TRUE(waitFor([&] { return !run.isRunning(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(RunCenter::shared().researchProgress().isProcessing());
    RunCenter::shared().endRun(&research);
    RunCenter::shared().researchProgress().reset();
}

// A cold run in which every investor is skipped sent nothing, and says why in the script's words
// rather than "0 connection requests sent".
TEST_F(OutreachRunsTest, AColdRunInWhichEveryInvestorIsSkippedSaysWhyNothingWasSent)
{
    for (const QString &slug : runInvestorSlugs) {
        writeJson(QStringLiteral("profiles/%1.json").arg(slug), {{QStringLiteral("profile_url"), QStringLiteral("https://www.linkedin.com/in/") + slug},
                                                                 {QStringLiteral("name"), slug},
                                                                 {QStringLiteral("connection_degree"), 1}});
    }
    prepareBoard(true);
    InvestorOutreachView view(model.get());
    view.resize(1400, 800);
    view.show();
    start(OutreachType::Cold);
    ASSERT_TRUE(waitForRun([&] { return !model->isShowingProgressUI(); }));
    EXPECT_EQ(model->runOutcome(), QStringLiteral("Outreach finished: no connection request was sent, as all 3 investors were skipped: already connected."));
    EXPECT_TRUE(view.findChild<QLabel *>(QStringLiteral("outreachRunOutcome"))->isVisible());
    EXPECT_FALSE(QFile::exists(sentFile(QStringLiteral("connection_requests.jsonl"))));
}

// A run in which every investor fails says why on the board, in the script's words: the cold
// run instead of "Outreach completed", the warm run instead of an empty summary.
TEST_F(OutreachRunsTest, RunsInWhichEveryInvestorFailsSayWhy)
{
    struct Case
    {
        const char *label;
        bool withSource; // a source folder, though without the investors
        QString reason; // what the cold run says went wrong
        QString warmReason; // and the warm run, in the translator's words
    };
    const QList<Case> cases{
        {"no source folder", false, QStringLiteral("No LinkedIn source folder is configured (set DORIZOZO_LINKEDIN_SOURCE)"),
         QStringLiteral(": no LinkedIn source folder is set. Set DORIZOZO_LINKEDIN_SOURCE")},
        {"a source folder without the investors", true, QStringLiteral("-board is not in the LinkedIn source folder"),
         QStringLiteral(": the investor's LinkedIn profile is not in the LinkedIn source folder. Add the profile's page")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        prepareBoard(test.withSource);
        if (test.withSource) {
            for (const QString &folder : {QStringLiteral("profiles"), QStringLiteral("connections")})
                QDir(source.filePath(folder)).removeRecursively();
        }
        InvestorOutreachView view(model.get());
        view.resize(1400, 800);
        view.show();
        auto *outcome = view.findChild<QLabel *>(QStringLiteral("outreachRunOutcome"));
        start(OutreachType::Cold);
        ASSERT_TRUE(waitForRun([&] { return !model->isShowingProgressUI(); }));
        EXPECT_TRUE(model->runOutcome().startsWith(QStringLiteral("No connection request was sent: "))) << model->runOutcome().toStdString();
        EXPECT_TRUE(model->runOutcome().contains(test.reason)) << model->runOutcome().toStdString();
        EXPECT_TRUE(outcome->isVisible());
        EXPECT_FALSE(RunCenter::shared().outreachProgress().isProcessing());

        // What the script printed and reported, for a failure to show where the cause went.
        automation_test::NotificationRecorder script({PythonBridgeService::BrowserLogUpdate, PythonBridgeService::AutomationProgress});
        start(OutreachType::Warm);
        ASSERT_TRUE(waitForRun([&] { return !model->isProcessingOutreach(); }));
        EXPECT_TRUE(model->runOutcome().startsWith(QStringLiteral("No investor could be researched for warm introductions") + test.warmReason))
            << model->runOutcome().toStdString() << "\nThe script printed:\n" << script.browserLogs().join(u'\n').toStdString()
            << "\nIts progress: " << progressText(script.progress());
        EXPECT_TRUE(outcome->isVisible());
        EXPECT_FALSE(model->showSummaryPopup()) << "no empty summary";
        EXPECT_FALSE(QFile::exists(sentFile(QStringLiteral("connection_requests.jsonl"))));
    }
}

// While a board run goes on, a profile that failed on the backend's side shows on the progress
// line in the founder's words, for both kinds of run; the script's words go to the log. Each kind
// runs on a board of its own.
struct BoardFailureCase
{
    const char *name;
    OutreachType type;
    const char *script;
    const char *run;   // how the line names the run
    const char *retry; // what to press again
};

const BoardFailureCase boardFailureCases[] = {
    {"ColdOutreach", OutreachType::Cold, "connection_request_agent", "Outreach", "start the outreach again"},
    {"WarmIntroductionResearch", OutreachType::Warm, "LinkedIn_WarmIntro_Researcher", "The warm introduction research",
     "start the warm introduction research again"},
};

class BoardBackendFailureTest : public OutreachRunsTest, public ::testing::WithParamInterface<BoardFailureCase>
{
};

TEST_P(BoardBackendFailureTest, ABackendFailureDuringTheRunShowsOnTheProgressLineInTheFoundersWords)
{
    const BoardFailureCase &test = GetParam();
    prepareBoard(true);
    // The bridge's own copy of the scripts, never the repository's.
    const QString script = bridgeFixture.bridge().scriptsFolder() + QLatin1Char('/') + QString::fromUtf8(test.script) + QStringLiteral(".py");
    ASSERT_TRUE(QFile::remove(script));
    ASSERT_TRUE(QFile::copy(automation_test::testScript(QStringLiteral("backend_error_then_wait.py")), script));
    InvestorOutreachView view(model.get());
    view.resize(1400, 800);
    view.show();
    auto *line = view.findChild<QLabel *>(QStringLiteral("outreachProgressMessage"));
    ASSERT_NE(line, nullptr);
    // The script fails the first investor it is given, whichever the board sends first.
    QStringList expected;
    for (const QString &slug : runInvestorSlugs)
        expected.append(QString::fromUtf8(test.run) + QStringLiteral(" could not work on https://www.linkedin.com/in/") + slug
                        + QStringLiteral(": Dorizozo's server ran into a problem. The run goes on with the other investors. Wait a moment, then ")
                        + QString::fromUtf8(test.retry) + QLatin1Char('.'));
    // The line is watched from the start: on a busy machine the failure may show while the
    // launch is still on its way, so every text the founder sees is noted as the line changes.
    QStringList shown;
    bool failureShown = false;
    bool scriptWordsLogged = false;
    const auto noteLine = [&] {
        if (shown.isEmpty() || shown.last() != line->text())
            shown.append(line->text());
        failureShown = failureShown || (line->isVisible() && expected.contains(line->text()));
        // Read while the failure is fresh: a long run on a busy machine logs enough to push the
        // line out of the in-process log before the run is over.
        scriptWordsLogged = scriptWordsLogged
                            || (failureShown && logMentions(QStringLiteral("Backend request to linkedin_profiles failed (HTTP 500 - internal error)")));
    };
    QObject::connect(model.get(), &InvestorOutreachViewModel::progressMessageChanged, line, noteLine);
    // A busy machine may take longer than the fixture's start allows to launch the child.
    model->prepareForOutreach(test.type);
    ASSERT_TRUE(runVoidTask(model->executePendingOutreach(), std::chrono::seconds(120))) << "the run's launch did not end";
    EXPECT_TRUE(waitForRun([&] {
        noteLine();
        return failureShown;
    })) << "the line never said the investor failed; it said: " << shown.join(QStringLiteral(" | ")).toStdString()
        << "; the run ended with: " << model->runOutcome().toStdString();
    EXPECT_TRUE(scriptWordsLogged) << "the script's words were not in the log when the failure showed";
    model->stopProcessing();
}

INSTANTIATE_TEST_SUITE_P(BothKinds, BoardBackendFailureTest, ::testing::ValuesIn(boardFailureCases),
                         [](const ::testing::TestParamInfo<BoardFailureCase> &info) { return std::string(info.param.name); });
