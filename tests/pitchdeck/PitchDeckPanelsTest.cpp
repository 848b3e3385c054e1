// The floating panels offscreen: every state of every panel has a close control that hides it,
// the upload panel's checks and reset, and how the founder reaches the review.
#include "DeckFixtures.h"
#include "EmbeddedBackend.h"
#include "PitchDeckFixture.h"

#include "features/pitchdeck/PitchDeckAnalysisOverlay.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayView.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"
#include "features/pitchdeck/PitchDeckAnalysisProgressOverlay.h"
#include "features/pitchdeck/PitchDeckReviewOpener.h"
#include "features/pitchdeck/PitchDeckStorage.h"
#include "features/pitchdeck/PitchDeckUploadOverlay.h"
#include "features/pitchdeck/PitchDeckUploadOverlayViewModel.h"
#include "features/pitchdeck/SlideLabelingOverlay.h"
#include "features/pitchdeck/SlideLabelingOverlayView.h"
#include "features/pitchdeck/SlideLabelingOverlayViewModel.h"
#include "platform/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "support/FileDialogs.h"
#include "support/RefusedWrites.h"
#include "support/RunTask.h"
#include "support/SessionHelpers.h"
#include "ui/OverlayButton.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The one close control the panel shows now, by object name.
OverlayButton *panelsVisibleButton(QWidget *panel, const QString &name)
{
    OverlayButton *found = nullptr;
    for (OverlayButton *button : panel->findChildren<OverlayButton *>(name)) {
        if (button->isVisibleTo(panel)) {
            EXPECT_EQ(found, nullptr) << "two visible " << name.toStdString();
            found = button;
        }
    }
    return found;
}

bool panelsClosedBy(FloatingPanel &panel, const QString &buttonName)
{
    OverlayButton *button = panelsVisibleButton(&panel, buttonName);
    if (!button || !panel.isVisible())
        return false;
    button->click();
    return !panel.isVisible();
}

// A one-page deck named name in folder; its path.
QString writtenDeck(const QTemporaryDir &folder, const QString &name)
{
    QFile deck(folder.filePath(name));
    EXPECT_TRUE(deck.open(QIODevice::WriteOnly));
    deck.write(DeckFixtures::deck(1));
    return deck.fileName();
}

} // namespace

class PitchDeckPanelsTest : public PitchDeckFixture
{
protected:
    QVariantMap start() const { return {{QStringLiteral("userId"), QVariant::fromValue(userId())}}; }
};

TEST_F(PitchDeckPanelsTest, EveryStateOfTheLabellingPanelCanBeClosed)
{
    SlideLabelingOverlay panel(m_engine.get());
    SlideLabelingOverlayViewModel *model = panel.viewModel();
    panel.present(false);
    EXPECT_EQ(panel.view()->page(), SlideLabelingOverlayView::Page::Empty);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));

    panel.show(userId());
    EXPECT_EQ(panel.view()->page(), SlideLabelingOverlayView::Page::Loading);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    panel.present(false);
    EXPECT_EQ(panel.view()->page(), SlideLabelingOverlayView::Page::Failure);
    EXPECT_TRUE(panelsClosedBy(panel, "failureCloseButton"));
    // Without a deck the failure offers the upload, which opens the upload panel in its place.
    panel.present(false);
    QTest::mouseClick(panelsVisibleButton(&panel, "failureUploadButton"), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(PitchDeckUploadOverlay::shared().isVisible());
    PitchDeckUploadOverlay::shared().hide();

    insertFounderRow();
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    panel.show(userId());
    ASSERT_TRUE(waitFor([&] { return !model->isLoading(); }));
    EXPECT_EQ(panel.view()->page(), SlideLabelingOverlayView::Page::Labelling);
    EXPECT_EQ(panelsVisibleButton(&panel, "nextButton")->text(), "Finish");
    EXPECT_FALSE(panelsVisibleButton(&panel, "nextButton")->isEnabled());
    EXPECT_EQ(panelsVisibleButton(&panel, "backButton"), nullptr);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));

    panel.present(false);
    model->setSlideDescription(QStringLiteral("cover"));
    m_ai.enqueue(FakeAiService::responsesText(QStringLiteral("r1"), {QStringLiteral("{}")}));
    model->nextSlide();
    EXPECT_EQ(panel.view()->page(), SlideLabelingOverlayView::Page::Progress);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));
    EXPECT_FALSE(model->isAnalyzing());
    EXPECT_TRUE(waitFor([&] { return !m_engine->isRunning(userId()); }));
}

TEST_F(PitchDeckPanelsTest, EveryStateOfTheResultsPanelCanBeClosed)
{
    PitchDeckAnalysisOverlay panel(m_engine.get());
    panel.show(userId());
    EXPECT_EQ(panel.view()->page(), PitchDeckAnalysisOverlayView::Page::Loading);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));
    ASSERT_TRUE(waitFor([&] { return !panel.viewModel()->isLoading(); }));
    panel.present(false);
    EXPECT_EQ(panel.view()->page(), PitchDeckAnalysisOverlayView::Page::Empty);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));

    insertFounderRow({{QStringLiteral("pitch_deck_analysis"), QStringLiteral("not json")}});
    panel.show(userId());
    ASSERT_TRUE(waitFor([&] { return !panel.viewModel()->isLoading(); }));
    EXPECT_EQ(panel.view()->page(), PitchDeckAnalysisOverlayView::Page::Error);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));

    storeSlides(QStringLiteral("slides_2025-02-01_09-30-00"), {1});
    updateFounderRow({{QStringLiteral("pitch_deck_analysis"), QStringLiteral("{}")}});
    panel.show(userId());
    ASSERT_TRUE(waitFor([&] { return !panel.viewModel()->isLoading(); }));
    EXPECT_EQ(panel.view()->page(), PitchDeckAnalysisOverlayView::Page::Viewer);
    EXPECT_NE(panelsVisibleButton(&panel, "reanalyzeButton"), nullptr);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));

    // A deck review under way, and its end kept for the panel: closing leaves the run alone.
    QObject runner;
    SessionServices::currentRuns().beginRun(RunKind::DeckReview, &runner, [] {});
    panel.show(userId());
    EXPECT_EQ(panel.view()->page(), PitchDeckAnalysisOverlayView::Page::Review);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));
    EXPECT_NE(SessionServices::currentRuns().recordOf(&runner), nullptr);
    SessionServices::currentRuns().endRun(&runner, RunOutcome{RunEnd::Stopped, QStringLiteral("The analysis was stopped.")});
    panel.show(userId());
    EXPECT_EQ(panel.view()->page(), PitchDeckAnalysisOverlayView::Page::Review);
    EXPECT_NE(panelsVisibleButton(&panel, "reviewEndButton"), nullptr);
    EXPECT_TRUE(panelsClosedBy(panel, "closeButton"));
}

TEST_F(PitchDeckPanelsTest, AFinishedReviewOpensTheResultsAndReanalysingEndsInWordsOrOnItsError)
{
    insertFounderRow();
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    SlideLabelingOverlay labelling(m_engine.get());
    labelling.show(userId());
    ASSERT_TRUE(waitFor([&] { return !labelling.viewModel()->isLoading(); }));
    m_ai.enqueue(FakeAiService::chatText(QStringLiteral(R"({"positives": ["first"], "negatives": []})")));
    labelling.viewModel()->setSlideDescription(QStringLiteral("intro"));
    labelling.viewModel()->nextSlide();
    PitchDeckAnalysisOverlay &shown = PitchDeckAnalysisOverlay::shared();
    ASSERT_TRUE(waitFor([&] { return shown.isVisible(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(labelling.isVisible());
    ASSERT_TRUE(waitFor([&] { return !shown.viewModel()->isLoading(); }));
    ASSERT_TRUE(shown.viewModel()->currentAnalysis().has_value());
    EXPECT_EQ(shown.viewModel()->currentAnalysis()->positives, QStringList{"first"});
    shown.hide();

    PitchDeckAnalysisOverlay results(m_engine.get());
    results.show(userId());
    ASSERT_TRUE(waitFor([&] { return !results.viewModel()->isLoading(); }));
    m_ai.enqueue(FakeAiService::chatText(QStringLiteral(R"({"positives": ["second"], "negatives": []})")));
    OverlayButton *reanalyze = panelsVisibleButton(&results, "reanalyzeButton");
    ASSERT_NE(reanalyze, nullptr);
    reanalyze->click();
    // The panel stays and follows the new review.
    EXPECT_TRUE(results.isVisible());
    EXPECT_EQ(results.view()->page(), PitchDeckAnalysisOverlayView::Page::Review);
    EXPECT_NE(panelsVisibleButton(&results, "stopReviewButton"), nullptr);
    EXPECT_TRUE(m_engine->isRunning(userId()));
    ASSERT_TRUE(waitFor([&] { return !m_engine->isRunning(userId()); }, std::chrono::seconds(20)));
    EXPECT_EQ(storedAnalysis().value("slide_1").toObject().value("feedback").toObject().value("positives").toArray(), QJsonArray{"second"});
    // Its end is said in words, and the new review is a click away.
    ASSERT_TRUE(waitFor([&] { return results.viewModel()->reviewEnd().has_value(); }));
    EXPECT_EQ(results.view()->page(), PitchDeckAnalysisOverlayView::Page::Review);
    EXPECT_EQ(results.viewModel()->reviewStatus(), QStringLiteral("The review of your deck is ready."));
    OverlayButton *seeReview = panelsVisibleButton(&results, "reviewEndButton");
    ASSERT_NE(seeReview, nullptr);
    EXPECT_EQ(seeReview->text(), QStringLiteral("See the New Review"));
    seeReview->click();
    ASSERT_TRUE(waitFor([&] { return results.view()->page() == PitchDeckAnalysisOverlayView::Page::Viewer; }));
    ASSERT_TRUE(results.viewModel()->currentAnalysis().has_value());
    EXPECT_EQ(results.viewModel()->currentAnalysis()->positives, QStringList{"second"});

    // A run that fails ends on its error.
    const auto removed = runTask(AuthService::shared().supabase()->storage().remove(
        PitchDeckStorage::bucket, {PitchDeckStorage::userFolder(userId()) + QStringLiteral("/deck.pdf")}));
    ASSERT_TRUE(removed && *removed);
    panelsVisibleButton(&results, "reanalyzeButton")->click();
    ASSERT_TRUE(waitFor([&] { return results.view()->page() == PitchDeckAnalysisOverlayView::Page::Error; }, std::chrono::seconds(20)));
    EXPECT_TRUE(results.isVisible());
    EXPECT_TRUE(results.viewModel()->errorMessage().startsWith(QStringLiteral("Analysis failed: No PDF pitch deck found")))
        << results.viewModel()->errorMessage().toStdString();
}

// A stored review that cannot be read would read the same again: its error page offers a new
// review in place of Try Again, and that review runs. A load the backend fails says so in words
// and offers Try Again, which loads once the backend is back.
TEST_F(PitchDeckPanelsTest, AnUnreadableStoredReviewOffersANewReviewAndAFailedLoadTryAgain)
{
    insertFounderRow({{QStringLiteral("pitch_deck_analysis"), QStringLiteral("plain words")}});
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    PitchDeckAnalysisOverlay results(m_engine.get());
    results.show(userId());
    ASSERT_TRUE(waitFor([&] { return results.view()->page() == PitchDeckAnalysisOverlayView::Page::Error; }));
    EXPECT_EQ(results.findChild<QLabel *>(QStringLiteral("errorText"))->text(),
              QStringLiteral("The saved review of your deck could not be read. Choose Re-analyze Deck to review your deck again."));
    OverlayButton *action = panelsVisibleButton(&results, "tryAgainButton");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Re-analyze Deck"));
    m_ai.enqueue(FakeAiService::chatText(QStringLiteral(R"({"positives": ["fresh"], "negatives": []})")));
    action->click();
    EXPECT_EQ(results.view()->page(), PitchDeckAnalysisOverlayView::Page::Review);
    ASSERT_TRUE(waitFor([&] { return !m_engine->isRunning(userId()); }, std::chrono::seconds(20)));
    EXPECT_EQ(storedAnalysis().value("slide_1").toObject().value("feedback").toObject().value("positives").toArray(), QJsonArray{"fresh"});
    results.hide();

    EmbeddedBackend *backend = AuthService::shared().embeddedBackend();
    const quint16 port = backend->port();
    backend->stop();
    PitchDeckAnalysisOverlay offline(m_engine.get());
    offline.show(userId());
    const bool failed = waitFor([&] { return offline.view()->page() == PitchDeckAnalysisOverlayView::Page::Error; }, std::chrono::seconds(20));
    ASSERT_TRUE(backend->start(AppSettings::shared().dataDirectory(), port));
    ASSERT_TRUE(failed);
    EXPECT_EQ(offline.findChild<QLabel *>(QStringLiteral("errorText"))->text(),
              QStringLiteral("The review of your deck could not be loaded: Dorizozo\'s built-in server did not answer. Quit Dorizozo and "
                             "open it again, then choose Try Again."));
    OverlayButton *tryAgain = panelsVisibleButton(&offline, "tryAgainButton");
    ASSERT_NE(tryAgain, nullptr);
    EXPECT_EQ(tryAgain->text(), QStringLiteral("Try Again"));
    tryAgain->click();
    ASSERT_TRUE(waitFor([&] { return offline.view()->page() != PitchDeckAnalysisOverlayView::Page::Error && !offline.viewModel()->isLoading(); }));
    EXPECT_TRUE(offline.viewModel()->errorMessage().isEmpty());
}

// Escape closes the upload, labelling and results panels as their close buttons do.
TEST_F(PitchDeckPanelsTest, EscapeClosesTheReviewPanels)
{
    PitchDeckUploadOverlay upload;
    SlideLabelingOverlay labelling(m_engine.get());
    PitchDeckAnalysisOverlay results(m_engine.get());
    for (FloatingPanel *panel : {static_cast<FloatingPanel *>(&upload), static_cast<FloatingPanel *>(&labelling),
                                 static_cast<FloatingPanel *>(&results)}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        panel->present(true);
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        QTest::keyClick(panel, Qt::Key_Escape);
        EXPECT_FALSE(panel->isVisible());
    }
}

TEST_F(PitchDeckPanelsTest, TheUploadAndProgressPanelsCanBeClosedInEveryState)
{
    PitchDeckUploadOverlay upload;
    upload.show();
    EXPECT_TRUE(panelsClosedBy(upload, "cancelButton"));
    upload.show();
    EXPECT_TRUE(panelsClosedBy(upload, "closeButton"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Deck.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DeckFixtures::deck(1));
    file.close();
    upload.show();
    QCoro::Task<> uploading = upload.viewModel()->uploadPitchDeck(path);
    EXPECT_TRUE(upload.viewModel()->isUploading());
    EXPECT_EQ(panelsVisibleButton(&upload, "cancelButton"), nullptr);
    EXPECT_TRUE(panelsClosedBy(upload, "closeButton"));
    EXPECT_TRUE(runVoidTask(std::move(uploading)));

    PitchDeckAnalysisProgressOverlay progress;
    progress.show();
    EXPECT_TRUE(panelsClosedBy(progress, "closeButton"));
}

// The panel steps aside while the founder picks the deck and comes back with it uploading, or
// as it was when the dialog is cancelled.
TEST_F(PitchDeckPanelsTest, ADeckAcceptedInTheFileDialogIsUploaded)
{
    QTemporaryDir folder;
    const QString deck = writtenDeck(folder, QStringLiteral("Deck.pdf"));
    PitchDeckUploadOverlay upload;
    QSignalSpy uploaded(upload.viewModel(), &PitchDeckUploadOverlayViewModel::uploaded);
    upload.show();
    const auto pick = [&] {
        QTest::mouseClick(upload.findChild<QAbstractButton *>(QStringLiteral("selectFileButton")), Qt::LeftButton);
        return FileDialogs::waitForActive();
    };

    QPointer<QFileDialog> dialog = pick();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(upload.isVisible());
    dialog->reject();
    EXPECT_TRUE(waitFor([&] { return upload.isVisible() && !dialog; }));
    EXPECT_EQ(uploaded.count(), 0);

    dialog = pick();
    ASSERT_NE(dialog, nullptr);
    FileDialogs::accept(dialog, deck);
    EXPECT_TRUE(upload.isVisible());
    ASSERT_TRUE(waitFor([&] { return uploaded.count() == 1; }));
}

TEST_F(PitchDeckPanelsTest, TheUploadSendsOnlyAPdfFileAndIsReadyAgainAfterASuccess)
{
    QTemporaryDir folder;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    PitchDeckUploadOverlayViewModel model;
    QSignalSpy uploaded(&model, &PitchDeckUploadOverlayViewModel::uploaded);
    const QString big = write(QStringLiteral("big.pdf"), "%PDF-1.7\n");
    ASSERT_TRUE(QFile::resize(big, PitchDeckUploadOverlayViewModel::maxDeckBytes + 1));
    const QList<QPair<QString, QString>> refused{
        {folder.path(), "is a folder. Choose the PDF file of your deck."},
        {folder.filePath(QStringLiteral("moved.pdf")), "could not be found. It may have been moved or renamed; choose it again."},
        {write(QStringLiteral("notes.pdf"), "just text"), "is not a PDF file."},
        {big, "is larger than 50 MB."},
    };
    for (const auto &[path, reason] : refused) {
        ASSERT_TRUE(runVoidTask(model.uploadPitchDeck(path)));
        EXPECT_TRUE(model.uploadError().startsWith("Upload failed: ")) << model.uploadError().toStdString();
        EXPECT_TRUE(model.uploadError().endsWith(reason)) << model.uploadError().toStdString();
        EXPECT_FALSE(model.isUploading());
    }
    const auto before = runTask(AuthService::shared().supabase()->storage().list(PitchDeckStorage::bucket, PitchDeckStorage::userFolder(userId())));
    ASSERT_TRUE(before && *before);
    EXPECT_TRUE(before->value().isEmpty());

    ASSERT_TRUE(runVoidTask(model.uploadPitchDeck(write(QStringLiteral("Deck.pdf"), DeckFixtures::deck(1)))));
    EXPECT_EQ(uploaded.count(), 1);
    EXPECT_EQ(model.uploadError(), "");
    EXPECT_FALSE(model.isUploading());
    EXPECT_EQ(model.uploadProgress(), "");
    const auto after = runTask(AuthService::shared().supabase()->storage().list(PitchDeckStorage::bucket, PitchDeckStorage::userFolder(userId())));
    ASSERT_TRUE(after && *after && after->value().size() == 1);
    const QJsonObject stored = after->value().first().toObject();
    EXPECT_EQ(stored.value("name").toString(), "Deck.pdf");
    EXPECT_EQ(stored.value("metadata").toObject().value("mimetype").toString(), "application/pdf");

    SessionHelpers::signOut();
    ASSERT_TRUE(runVoidTask(model.uploadPitchDeck(write(QStringLiteral("Deck.pdf"), DeckFixtures::deck(1)))));
    EXPECT_EQ(model.uploadError(), "Upload failed: User not authenticated. Sign in again, then upload it again.");
}

// A new deck makes the earlier deck's labels and review stale: they are set aside, so that the
// review opens on labelling the new deck and no run pairs it with the old labels or review.
TEST_F(PitchDeckPanelsTest, ANewDeckSetsTheEarlierLabelsAndReviewAside)
{
    storeObject(QStringLiteral("old.pdf"), DeckFixtures::deck(2), QStringLiteral("application/pdf"));
    insertFounderRow({{QStringLiteral("slide_labels"), QStringLiteral(R"({"slide_1": {"label": "team"}})")},
                      {QStringLiteral("pitch_deck_analysis"),
                       QStringLiteral(R"({"slide_1": {"slide_type": "team", "feedback": {"positives": ["clear"], "negatives": []}}})")}});
    PitchDeckReviewOpener opener;
    QSignalSpy results(&opener, &PitchDeckReviewOpener::resultsRequested);
    QSignalSpy labelling(&opener, &PitchDeckReviewOpener::labellingRequested);
    ASSERT_TRUE(runVoidTask(opener.openForSignedInUser()));
    ASSERT_EQ(results.count(), 1) << "the old deck's review, before the upload";

    QTemporaryDir folder;
    const QString deck = writtenDeck(folder, QStringLiteral("New.pdf"));
    PitchDeckUploadOverlayViewModel model;
    QSignalSpy uploaded(&model, &PitchDeckUploadOverlayViewModel::uploaded);
    ASSERT_TRUE(runVoidTask(model.uploadPitchDeck(deck)));
    EXPECT_EQ(uploaded.count(), 1);
    EXPECT_EQ(model.uploadError(), "");
    const QJsonObject row = founderRow();
    EXPECT_TRUE(row.value(QStringLiteral("slide_labels")).isNull()) << "no old labels for the new deck";
    EXPECT_TRUE(row.value(QStringLiteral("pitch_deck_analysis")).isNull()) << "no old review for the new deck";

    // The sidebar's deck button, before any Finish, leads to labelling the new deck.
    results.clear();
    ASSERT_TRUE(runVoidTask(opener.openForSignedInUser()));
    EXPECT_EQ(results.count(), 0);
    ASSERT_EQ(labelling.count(), 1);
}

// A new deck whose earlier review cannot be set aside is saved, and the panel says what stayed and why.
TEST_F(PitchDeckPanelsTest, AnEarlierReviewThatStaysIsNamedWithItsCause)
{
    storeObject(QStringLiteral("old.pdf"), DeckFixtures::deck(2), QStringLiteral("application/pdf"));
    insertFounderRow({{QStringLiteral("slide_labels"), QStringLiteral(R"({"slide_1": {"label": "team"}})")}});
    QTemporaryDir folder;
    const QString deck = writtenDeck(folder, QStringLiteral("New.pdf"));
    PitchDeckUploadOverlayViewModel model;
    QSignalSpy uploaded(&model, &PitchDeckUploadOverlayViewModel::uploaded);
    {
        RefusedWrites refused(QStringLiteral("onboarding_profiles"), QStringLiteral("UPDATE"));
        ASSERT_TRUE(refused.active());
        ASSERT_TRUE(runVoidTask(model.uploadPitchDeck(deck)));
    }
    EXPECT_EQ(uploaded.count(), 0);
    EXPECT_EQ(model.uploadError().toStdString(),
              "Your new deck was saved, but the slide labels and review of your earlier deck could not be cleared: Dorizozo's server ran "
              "into a problem. Wait a moment, then upload the new deck again.");
    EXPECT_FALSE(model.isUploading());
    EXPECT_FALSE(founderRow().value(QStringLiteral("slide_labels")).isNull()) << "the refused write changed nothing";
}

TEST_F(PitchDeckPanelsTest, TheReviewOpensOnTheUploadPanelUntilADeckIsStored)
{
    PitchDeckReviewOpener opener;
    QSignalSpy upload(&opener, &PitchDeckReviewOpener::uploadRequested);
    QSignalSpy labelling(&opener, &PitchDeckReviewOpener::labellingRequested);
    ASSERT_TRUE(runVoidTask(opener.openForSignedInUser()));
    EXPECT_EQ(upload.count(), 1);
    EXPECT_EQ(labelling.count(), 0);

    NotificationCenter::shared().post(PitchDeckUploadOverlay::uploadCompleteNotification);
    ASSERT_EQ(labelling.count(), 1);
    EXPECT_EQ(labelling.takeFirst().first().toUuid(), userId());

    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    ASSERT_TRUE(runVoidTask(opener.openForSignedInUser()));
    EXPECT_EQ(labelling.count(), 1);
    EXPECT_EQ(upload.count(), 1);
}

TEST_F(PitchDeckPanelsTest, AStoredReviewOpensTheResultsAndEitherPanelLeadsToANewUpload)
{
    PitchDeckReviewOpener opener;
    QSignalSpy results(&opener, &PitchDeckReviewOpener::resultsRequested);
    QSignalSpy labelling(&opener, &PitchDeckReviewOpener::labellingRequested);
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    struct Case
    {
        const char *name;
        QString storedReview;
        bool opensResults;
    };
    const Case cases[] = {
        {"no review", QString(), false},
        {"a review without a usable slide", QStringLiteral("{}"), false},
        {"a review", QStringLiteral(R"({"slide_1": {"slide_type": "cover", "feedback": {"positives": ["clear"], "negatives": []}}})"), true},
    };
    insertFounderRow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        updateFounderRow({{QStringLiteral("pitch_deck_analysis"), c.storedReview.isNull() ? QJsonValue() : QJsonValue(c.storedReview)}});
        results.clear();
        labelling.clear();
        ASSERT_TRUE(runVoidTask(opener.openForSignedInUser()));
        EXPECT_EQ(results.count(), c.opensResults ? 1 : 0);
        EXPECT_EQ(labelling.count(), c.opensResults ? 0 : 1);
    }

    // "Upload a new deck" leads from the results and from the labelling to the upload panel.
    PitchDeckUploadOverlay &upload = PitchDeckUploadOverlay::shared();
    PitchDeckAnalysisOverlay resultsPanel(m_engine.get());
    storeSlides(QStringLiteral("slides_2025-02-01_09-30-00"), {1});
    resultsPanel.show(userId());
    ASSERT_TRUE(waitFor([&] { return !resultsPanel.viewModel()->isLoading(); }));
    EXPECT_TRUE(panelsClosedBy(resultsPanel, "uploadNewDeckButton"));
    EXPECT_TRUE(upload.isVisible());
    upload.hide();

    SlideLabelingOverlay labellingPanel(m_engine.get());
    labellingPanel.show(userId());
    ASSERT_TRUE(waitFor([&] { return !labellingPanel.viewModel()->isLoading(); }));
    ASSERT_EQ(labellingPanel.view()->page(), SlideLabelingOverlayView::Page::Labelling);
    EXPECT_TRUE(panelsClosedBy(labellingPanel, "uploadNewDeckButton"));
    EXPECT_TRUE(upload.isVisible());
    upload.hide();
}
