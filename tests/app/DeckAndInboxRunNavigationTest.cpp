// The deck review and the inbox agents through the application's shell, as a founder meets
// them: a run started on its screen (the labelling panel's Finish, "Re-analyze Deck", the inbox's
// agent button) goes on while the founder looks at other sidebar rows and minimises and restores
// the window; its screen shows it again with its progress and Stop; Stop and a sign-out end it;
// an end while no screen of its flow was shown is shown once when the founder comes back. The
// AI requests of the review wait in the fake AI service until the test answers them; the inbox
// agent is a script that waits until the test lets it end.
#include "DeckFixtures.h"
#include "ResearchRunFixture.h"
#include "ShellNavigationFixture.h"

#include "fakes/FakeAiService.h"
#include "features/inbox/LinkedInInboxView.h"
#include "features/inbox/LinkedInInboxViewModel.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlay.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayView.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"
#include "features/pitchdeck/PitchDeckStorage.h"
#include "features/pitchdeck/SlideLabelingOverlay.h"
#include "features/pitchdeck/SlideLabelingOverlayView.h"
#include "models/UuidText.h"
#include "platform/AppSettings.h"
#include "platform/DelayScale.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QSaveFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {

const QString inboxRow = QStringLiteral("LinkedIn Inbox");
const QString awayRow = QStringLiteral("Investor Database");
const QString reviewAnswer = QStringLiteral(R"({"positives": ["A clear ask"], "negatives": ["Dense text"]})");

QString storedReview()
{
    const QJsonObject slide{{QStringLiteral("slide_type"), QStringLiteral("ask")},
                            {QStringLiteral("feedback"), QJsonObject{{QStringLiteral("positives"), QJsonArray{QStringLiteral("Kept review")}},
                                                                     {QStringLiteral("negatives"), QJsonArray{QStringLiteral("Kept advice")}}}},
                            {QStringLiteral("confidence"), 0.7},
                            {QStringLiteral("processing_time"), 1.0}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("slide_1"), slide}}).toJson(QJsonDocument::Compact));
}

QByteArray slidePng()
{
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

class DeckAndInboxRunNavigationTest : public ResearchRunFixture, protected ShellNavigationFixture
{
protected:
    // One way a run of the deck review or the inbox agents is met on its screen.
    struct RunCase
    {
        const char *name;
        RunKind kind;
        // The founder's clicks that start the run; returns once its record is open.
        std::function<void(DeckAndInboxRunNavigationTest &)> start;
        // The flow's screen as the founder comes back to it: a sidebar row, or the deck button.
        std::function<void(DeckAndInboxRunNavigationTest &)> comeBack;
        // The shown screen shows the run going, with its progress and a Stop.
        std::function<bool(DeckAndInboxRunNavigationTest &)> showsRun;
        std::function<void(DeckAndInboxRunNavigationTest &)> clickStop;
        // The shown screen after the run ended as stopped, and after it failed.
        std::function<bool(DeckAndInboxRunNavigationTest &)> showsStopped;
        std::function<bool(DeckAndInboxRunNavigationTest &)> showsFailure;
        // Makes the run fail while the founder is away.
        std::function<void(DeckAndInboxRunNavigationTest &)> fail;
        // The screen come back to has loaded what it shows.
        std::function<bool(DeckAndInboxRunNavigationTest &)> settled;
        // The founder reads the shown screen again without starting anything; the end's words stay.
        std::function<void(DeckAndInboxRunNavigationTest &)> readAgain;
    };

    void SetUp() override
    {
        ResearchRunFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The AI service's time-out stays longer than the test holds a review's request.
        DelayScale::setFactor(0.5);
        settings.set(AppSettings::OpenAiApiKey, QString::fromLatin1(FakeAiService::testApiKey));
        settings.set(AppSettings::OpenAiBaseUrl, ai.baseUrl());
        writeFounderRow(founderColumns());
        const QString agent = bridge->bridge().scriptsFolder() + QStringLiteral("/inbox_draft_agent.py");
        QFile::remove(agent);
        ASSERT_TRUE(QFile::copy(automation_test::testScript(QStringLiteral("held_agent.py")), agent));
        showShell({.bridge = &bridge->bridge()});
        // Every inbox agent process that runs.
        watchChildren([this] {
            QProcess *child = bridge->bridge().currentPythonProcess();
            return child ? QList<QProcess *>{child} : QList<QProcess *>{};
        });
    }

    void TearDown() override
    {
        SlideLabelingOverlay::shared().hide();
        PitchDeckAnalysisOverlay::shared().hide();
        closeShell();
        ResearchRunFixture::TearDown();
    }

    // The founder's row with the inbox set up and the profile link on file, and these columns.
    static QJsonObject founderColumns(QJsonObject columns = {})
    {
        columns.insert(QStringLiteral("linkedin_profile_url"), QStringLiteral("https://www.linkedin.com/in/ada-quill"));
        columns.insert(QStringLiteral("linkedin_onboarding_completed"), true);
        return columns;
    }

    static QList<RunCase> runCases()
    {
        return {
            {"deck review from the labelling panel", RunKind::DeckReview, &DeckAndInboxRunNavigationTest::startLabelledReview,
             [](DeckAndInboxRunNavigationTest &) {},
             [](DeckAndInboxRunNavigationTest &t) {
                 SlideLabelingOverlay &panel = SlideLabelingOverlay::shared();
                 const RunRecord *record = RunCenter::shared().runOf(RunKind::DeckReview);
                 return panel.isVisible() && panel.view()->page() == SlideLabelingOverlayView::Page::Progress && record
                     && record->progress().totalProfiles() == 2 && record->progress().currentPhase() == u"Reviewing slide 1 of 2"
                     && t.visible(&panel, QStringLiteral("closeButton"));
             },
             [](DeckAndInboxRunNavigationTest &t) {
                 t.click(&SlideLabelingOverlay::shared(), QStringLiteral("closeButton"));
                 // The slide under review comes back; the review ends before the next one.
                 EXPECT_TRUE(t.ai.answerHanging(FakeAiService::chatText(reviewAnswer)));
             },
             [](DeckAndInboxRunNavigationTest &t) {
                 return !SlideLabelingOverlay::shared().isVisible() && t.founderRow().value(QStringLiteral("pitch_deck_analysis")).isNull();
             },
             {}, {}, {}, {}},
            {"deck review run again from the results panel", RunKind::DeckReview, &DeckAndInboxRunNavigationTest::startReanalysis,
             [](DeckAndInboxRunNavigationTest &t) {
                 // The founder's row, and the review it keeps, are there again.
                 t.writeFounderRow(founderColumns({{QStringLiteral("pitch_deck_analysis"), storedReview()}}));
                 t.clickDeckButton();
             },
             [](DeckAndInboxRunNavigationTest &t) {
                 PitchDeckAnalysisOverlay &panel = PitchDeckAnalysisOverlay::shared();
                 return panel.isVisible() && panel.view()->page() == PitchDeckAnalysisOverlayView::Page::Review
                     && t.labelText(&panel, QStringLiteral("reviewStatus")) == u"Reviewing slide 1 of 1"
                     && t.labelText(&panel, QStringLiteral("reviewCount")) == u"0 of 1 slides reviewed"
                     && t.visible(&panel, QStringLiteral("stopReviewButton"));
             },
             [](DeckAndInboxRunNavigationTest &t) {
                 PitchDeckAnalysisOverlay &panel = PitchDeckAnalysisOverlay::shared();
                 t.click(&panel, QStringLiteral("stopReviewButton"));
                 EXPECT_EQ(t.labelText(&panel, QStringLiteral("reviewTitle")), u"Stopping the Review");
                 EXPECT_FALSE(t.visible(&panel, QStringLiteral("stopReviewButton")));
                 // The slide under review comes back; the review ends before storing anything.
                 EXPECT_TRUE(t.ai.answerHanging(FakeAiService::chatText(reviewAnswer)));
             },
             [](DeckAndInboxRunNavigationTest &t) {
                 PitchDeckAnalysisOverlay &panel = PitchDeckAnalysisOverlay::shared();
                 return panel.isVisible() && t.labelText(&panel, QStringLiteral("reviewTitle")) == u"Review Stopped"
                     && t.labelText(&panel, QStringLiteral("reviewStatus")) == u"The analysis was stopped. Your earlier review is kept."
                     && t.buttonText(&panel, QStringLiteral("reviewEndButton")) == u"Back to the Review"
                     && t.founderRow().value(QStringLiteral("pitch_deck_analysis")).toString() == storedReview();
             },
             [](DeckAndInboxRunNavigationTest &t) {
                 PitchDeckAnalysisOverlay &panel = PitchDeckAnalysisOverlay::shared();
                 return panel.isVisible() && t.labelText(&panel, QStringLiteral("errorText")) == u"Analysis failed: No founder profile found";
             },
             [](DeckAndInboxRunNavigationTest &t) {
                 // Storing the new review fails: the founder's row has gone meanwhile.
                 t.removeFounderRow();
                 EXPECT_TRUE(t.ai.answerHanging(FakeAiService::chatText(reviewAnswer)));
             },
             [](DeckAndInboxRunNavigationTest &t) {
                 PitchDeckAnalysisOverlay &panel = PitchDeckAnalysisOverlay::shared();
                 return panel.isVisible() && t.visible(&panel, QStringLiteral("reanalyzeButton"));
             },
             {}},
            {"inbox draft agent", RunKind::InboxAgents, &DeckAndInboxRunNavigationTest::startInboxAgent,
             [](DeckAndInboxRunNavigationTest &t) { t.open(inboxRow); },
             [](DeckAndInboxRunNavigationTest &t) {
                 LinkedInInboxView *screen = t.shown<LinkedInInboxView>();
                 return screen && t.visible(screen, QStringLiteral("agentRunButton"))
                     && t.buttonText(screen, QStringLiteral("agentRunButton")) == u"Stop Processing" && t.labelText(screen, QStringLiteral("inboxStatusLine")) == u"Draft Responses running... (1/3)";
             },
             [](DeckAndInboxRunNavigationTest &t) { t.click(t.shown<LinkedInInboxView>(), QStringLiteral("agentRunButton")); },
             [](DeckAndInboxRunNavigationTest &t) {
                 LinkedInInboxView *screen = t.shown<LinkedInInboxView>();
                 return screen && t.buttonText(screen, QStringLiteral("agentRunButton")) == u"Draft Responses"
                     && t.labelText(screen, QStringLiteral("inboxStatusLine")) == u"Agent stopped.";
             },
             [](DeckAndInboxRunNavigationTest &t) {
                 LinkedInInboxView *screen = t.shown<LinkedInInboxView>();
                 return screen && t.buttonText(screen, QStringLiteral("agentRunButton")) == u"Draft Responses"
                     && t.labelText(screen, QStringLiteral("inboxStatusLine"))
                            == u"Draft Responses stopped before it finished: the automation on this computer failed. Start it once more; if it fails again, "
                               u"quit Dorizozo and open it again.";
             },
             [](DeckAndInboxRunNavigationTest &t) { t.releaseAgent(1); },
             &DeckAndInboxRunNavigationTest::inboxSynced, {}},
            {"inbox AI response of one conversation", RunKind::InboxAgents, &DeckAndInboxRunNavigationTest::startConversationDraft,
             [](DeckAndInboxRunNavigationTest &t) { t.open(inboxRow); },
             {}, {}, {},
             [](DeckAndInboxRunNavigationTest &t) {
                 return t.labelText(t.shown<LinkedInInboxView>(), QStringLiteral("inboxStatusLine"))
                     == u"The AI response to Jane Doe could not be written: the automation on this computer failed. Ask for it again; if it fails "
                        u"again, quit Dorizozo and open it again.";
             },
             [](DeckAndInboxRunNavigationTest &t) { t.releaseAgent(1); },
             &DeckAndInboxRunNavigationTest::inboxSynced, &DeckAndInboxRunNavigationTest::clickConversationAgain},
        };
    }

    static RunCase runCase(const char *name)
    {
        for (const RunCase &run : runCases())
            if (QLatin1String(run.name) == QLatin1String(name))
                return run;
        return {};
    }

    // --- Starting runs as the founder does ---

    // The deck button opens the labelling panel on a stored two-page deck; the founder names
    // both slides and finishes. The first slide's review waits in the fake AI service; no answer
    // waits for the second, which a stopped review never asks for (a request would be refused).
    static void startLabelledReview(DeckAndInboxRunNavigationTest &t)
    {
        t.storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(2), QStringLiteral("application/pdf"));
        t.ai.enqueue(FakeAiService::hang());
        t.clickDeckButton();
        SlideLabelingOverlay &panel = SlideLabelingOverlay::shared();
        ASSERT_TRUE(waitFor([&] { return panel.isVisible() && panel.view()->page() == SlideLabelingOverlayView::Page::Labelling; }, 30s));
        for (const QString &label : {QStringLiteral("intro"), QStringLiteral("ask")}) {
            auto *field = panel.findChild<QLineEdit *>(QStringLiteral("slideTypeField"));
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field, label);
            t.click(&panel, QStringLiteral("nextButton"));
        }
        ASSERT_TRUE(waitFor([&] { return t.ai.hangingRequests() == 1; }, 60s));
    }

    // A reviewed one-slide deck: the deck button opens its review, and the founder runs it again.
    static void startReanalysis(DeckAndInboxRunNavigationTest &t)
    {
        t.storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
        // Named a minute ahead: a case before may have stored its slides within this very second,
        // and the viewer shows the newest folder's slides.
        const QString slides = PitchDeckStorage::slidesFolderName(QDateTime::currentDateTime().addSecs(60));
        t.storeObject(slides + QLatin1Char('/') + PitchDeckStorage::slideFileName(1), slidePng(), QStringLiteral("image/png"));
        t.writeFounderRow(founderColumns({{QStringLiteral("pitch_deck_analysis"), storedReview()}}));
        t.ai.enqueue(FakeAiService::hang());
        t.clickDeckButton();
        PitchDeckAnalysisOverlay &panel = PitchDeckAnalysisOverlay::shared();
        ASSERT_TRUE(waitFor([&] { return panel.isVisible() && t.visible(&panel, QStringLiteral("reanalyzeButton")); }, 30s));
        t.click(&panel, QStringLiteral("reanalyzeButton"));
        EXPECT_TRUE(panel.isVisible()) << "the panel follows the new review";
        ASSERT_TRUE(waitFor([&] { return t.ai.hangingRequests() == 1; }, 60s));
    }

    static void startInboxAgent(DeckAndInboxRunNavigationTest &t)
    {
        t.open(inboxRow);
        LinkedInInboxView *screen = t.shown<LinkedInInboxView>();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(waitFor([&] { return inboxSynced(t); }, 30s));
        t.click(screen, QStringLiteral("agentRunButton"));
        ASSERT_TRUE(waitFor([&] { return t.bridge->bridge().currentPythonProcess() != nullptr; }, 60s))
            << t.labelText(screen, QStringLiteral("inboxStatusLine")).toStdString();
    }

    // A conversation with Jane Doe: the inbox selects it, and the founder asks for an AI response,
    // which the held script writes until the test lets it end.
    static void startConversationDraft(DeckAndInboxRunNavigationTest &t)
    {
        // Conversation ids are unique across accounts, and the backend outlives a test.
        const QString chatId = QStringLiteral("chat-jane-doe-") + UuidText::random().toString(QUuid::Id128);
        t.insertRow(QStringLiteral("chat_threads"), {{"id", chatId}});
        t.insertRow(QStringLiteral("chat_participants"), {{"chat_id", chatId}, {"profile_name", "Ada Quill"}, {"profile_link", "https://www.linkedin.com/in/ada-quill"}});
        t.insertRow(QStringLiteral("chat_participants"), {{"chat_id", chatId}, {"profile_name", "Jane Doe"}, {"profile_link", "https://www.linkedin.com/in/jane-doe"}});
        t.insertRow(QStringLiteral("messages"), {{"chat_id", chatId}, {"sequence_number", 1}, {"text", "Shall we talk?"}});
        const QString creator = t.bridge->bridge().scriptsFolder() + QStringLiteral("/inbox_draft_message_creator.py");
        QFile::remove(creator);
        ASSERT_TRUE(QFile::copy(automation_test::testScript(QStringLiteral("held_agent.py")), creator));
        // A fresh inbox screen loads the conversation.
        t.open(awayRow);
        t.open(inboxRow);
        LinkedInInboxView *screen = t.shown<LinkedInInboxView>();
        ASSERT_TRUE(waitFor([&] { return t.visible(screen, QStringLiteral("aiResponseButton")) && inboxSynced(t); }, 30s))
            << t.labelText(screen, QStringLiteral("inboxStatusLine")).toStdString();
        t.click(screen, QStringLiteral("aiResponseButton"));
        ASSERT_TRUE(waitFor([] { return RunCenter::shared().runOf(RunKind::InboxAgents) != nullptr; }, 30s));
    }

    // The founder clicks the one conversation in the list; its lines load again.
    static void clickConversationAgain(DeckAndInboxRunNavigationTest &t)
    {
        LinkedInInboxView *screen = t.shown<LinkedInInboxView>();
        ASSERT_NE(screen, nullptr);
        auto *list = screen->findChild<QListView *>(QStringLiteral("conversationList"));
        ASSERT_TRUE(list && list->isVisible() && list->model()->rowCount() == 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(list->model()->index(0, 0)).center());
        const LinkedInInboxViewModel *model = screen->viewModel();
        EXPECT_TRUE(model->isLoading()) << "the click loads the conversation's lines";
        ASSERT_TRUE(waitFor([&] { return !model->isLoading() && !model->messages().isEmpty(); }, 30s));
    }

    // The inbox screen has loaded its conversations and the selected one's lines.
    static bool inboxSynced(DeckAndInboxRunNavigationTest &t)
    {
        LinkedInInboxView *screen = t.shown<LinkedInInboxView>();
        const LinkedInInboxViewModel *model = screen->viewModel();
        const QString status = t.labelText(screen, QStringLiteral("inboxStatusLine"));
        // Synced, or the selected conversation's lines loaded, which ends without words.
        const bool idle = model->isReadyForDisplay() && !model->isLoading();
        return idle && (status == u"Your conversations are up to date." || (status.isEmpty() && !model->messages().isEmpty()));
    }

    void insertRow(const QString &table, QJsonObject row)
    {
        row.insert(QStringLiteral("user_id"), UuidText::lower(*UuidText::parse(AuthService::shared().currentUser()->id)));
        const auto inserted = runTask(AuthService::shared().supabase()->from(table).insert(row).execute());
        ASSERT_TRUE(inserted && *inserted) << table.toStdString();
    }

    // The file appears whole: a script that saw it empty would end with status 0.
    void releaseAgent(int status)
    {
        QSaveFile release(bridge->bridge().scriptsFolder() + QStringLiteral("/release"));
        ASSERT_TRUE(release.open(QIODevice::WriteOnly));
        release.write(QByteArray::number(status));
        ASSERT_TRUE(release.commit());
    }

    // --- The shell as the founder uses it ---

    void clickDeckButton() { click(shell.get(), QStringLiteral("pitchDeckReviewButton")); }

    // Another row, the window minimised and restored, and back to the run's screen.
    void lookAwayAndComeBack(const RunCase &run)
    {
        ASSERT_NO_FATAL_FAILURE(lookAway(awayRow));
        ASSERT_NO_FATAL_FAILURE(run.comeBack(*this));
    }

    void storeObject(const QString &pathInUserFolder, const QByteArray &bytes, const QString &contentType)
    {
        UploadOptions options;
        options.contentType = contentType;
        options.upsert = true;
        const QUuid user = *UuidText::parse(AuthService::shared().currentUser()->id);
        const QString path = PitchDeckStorage::userFolder(user) + QLatin1Char('/') + pathInUserFolder;
        const auto uploaded = runTask(AuthService::shared().supabase()->storage().upload(PitchDeckStorage::bucket, path, bytes, options));
        ASSERT_TRUE(uploaded && *uploaded) << path.toStdString();
    }

    static bool runEnded(RunKind kind, std::chrono::milliseconds timeout = 60s)
    {
        return waitFor([kind] { return !RunCenter::shared().runOf(kind); }, timeout);
    }

    FakeAiService ai;
    automation_test::ScopedSettings settings;
};

TEST_F(DeckAndInboxRunNavigationTest, ARunGoesOnWhileTheFounderLooksElsewhereAndItsStopEndsItAsStopped)
{
    for (const char *name : {"deck review from the labelling panel", "deck review run again from the results panel", "inbox draft agent"}) {
        const RunCase run = runCase(name);
        SCOPED_TRACE(run.name);
        forgetChildren();
        ASSERT_NO_FATAL_FAILURE(run.start(*this));
        ASSERT_TRUE(waitFor([&] { return run.showsRun(*this); }, 30s)) << "the run shows on its screen";

        ASSERT_NO_FATAL_FAILURE(lookAwayAndComeBack(run));
        EXPECT_TRUE(waitFor([&] { return run.showsRun(*this); }, 30s)) << "the run went on and shows again";

        ASSERT_NO_FATAL_FAILURE(run.clickStop(*this));
        ASSERT_TRUE(runEnded(run.kind));
        EXPECT_TRUE(waitFor([&] { return run.showsStopped(*this); }, 30s));
        EXPECT_FALSE(RunCenter::shared().hasOutcome(flowOf(run.kind))) << "the screen showed the stop; nothing waits";
    }
    EXPECT_EQ(children.size(), 1) << "exactly one automation process ran";
}

TEST_F(DeckAndInboxRunNavigationTest, AnEndWhileNoScreenOfItsFlowIsShownIsShownOnceWhenTheFounderComesBack)
{
    for (const char *name : {"deck review run again from the results panel", "inbox draft agent", "inbox AI response of one conversation"}) {
        const RunCase run = runCase(name);
        SCOPED_TRACE(run.name);
        ASSERT_NO_FATAL_FAILURE(run.start(*this));
        const RunFlow flow = flowOf(run.kind);
        if (run.kind == RunKind::DeckReview) {
            // The founder closes the panel that follows the review, opens it again with the deck
            // button (a new model follows the run) and closes it again.
            PitchDeckAnalysisOverlay &panel = PitchDeckAnalysisOverlay::shared();
            click(&panel, QStringLiteral("closeButton"));
            clickDeckButton();
            ASSERT_TRUE(waitFor([&] { return panel.isVisible() && visible(&panel, QStringLiteral("stopReviewButton")); }, 30s));
            click(&panel, QStringLiteral("closeButton"));
        }
        ASSERT_NO_FATAL_FAILURE(open(awayRow));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ASSERT_NO_FATAL_FAILURE(run.fail(*this));
        ASSERT_TRUE(runEnded(run.kind));
        EXPECT_TRUE(RunCenter::shared().hasOutcome(flow)) << "the end waits for a screen of its flow";

        ASSERT_NO_FATAL_FAILURE(run.comeBack(*this));
        EXPECT_TRUE(waitFor([&] { return run.showsFailure(*this); }, 30s)) << "the end is shown on return";
        EXPECT_FALSE(RunCenter::shared().hasOutcome(flow)) << "shown once, then gone";
        if (run.readAgain) {
            ASSERT_NO_FATAL_FAILURE(run.readAgain(*this));
            EXPECT_TRUE(run.showsFailure(*this)) << "the end stays until the founder does something else";
        }

        ASSERT_NO_FATAL_FAILURE(open(awayRow));
        ASSERT_NO_FATAL_FAILURE(run.comeBack(*this));
        ASSERT_TRUE(waitFor([&] { return run.settled(*this); }, 30s));
        EXPECT_FALSE(run.showsFailure(*this)) << "a second return shows it no more";
    }
}

// A sign-out ends every open run: the review stops before its next slide, the agent's script
// ends, nothing is kept for the next account.
TEST_F(DeckAndInboxRunNavigationTest, ASignOutEndsTheRunsOfBothKinds)
{
    ASSERT_NO_FATAL_FAILURE(startLabelledReview(*this));
    ASSERT_NO_FATAL_FAILURE(open(awayRow));
    ASSERT_NO_FATAL_FAILURE(startInboxAgent(*this));
    QPointer<QProcess> agent = bridge->bridge().currentPythonProcess();
    ASSERT_TRUE(agent);
    ASSERT_NE(RunCenter::shared().runOf(RunKind::DeckReview), nullptr);
    ASSERT_NE(RunCenter::shared().runOf(RunKind::InboxAgents), nullptr);

    ASSERT_TRUE(runTask(AuthService::shared().signOut()));
    EXPECT_TRUE(ai.answerHanging(FakeAiService::chatText(reviewAnswer)));
    EXPECT_TRUE(runEnded(RunKind::DeckReview));
    EXPECT_TRUE(runEnded(RunKind::InboxAgents));
    EXPECT_TRUE(!agent || agent->state() == QProcess::NotRunning);
    EXPECT_FALSE(SlideLabelingOverlay::shared().isVisible());
    EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::PitchDeck));
    EXPECT_FALSE(RunCenter::shared().hasOutcome(RunFlow::Inbox));
    EXPECT_EQ(ai.requests().size(), 1) << "the second slide was never reviewed";
}
