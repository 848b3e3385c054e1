// The labelling model on the embedded backend: loading a deck, stepping through the slides,
// saving the labels and slide images, running the review, stopping it and starting again.
#include "DeckFixtures.h"
#include "PitchDeckFixture.h"

#include "features/pitchdeck/PitchDeckStorage.h"
#include "features/pitchdeck/SlideLabelingOverlayView.h"
#include "features/pitchdeck/SlideLabelingOverlayViewModel.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"
#include "services/session/UnsavedWork.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

// Each test gets a new model built on the fixture's engine and drives it through its public calls.
// loadDeck brings it to the labelling page, label steps it forward, and storedLabels reads back
// what a finish wrote to the founder row.
class SlideLabelingTest : public PitchDeckFixture
{
protected:
    void SetUp() override
    {
        PitchDeckFixture::SetUp();
        // Built after the base set-up, because the model is handed the engine the fixture holds.
        m_model = std::make_unique<SlideLabelingOverlayViewModel>(m_engine.get());
    }
    void TearDown() override
    {
        // The model goes before the fixture is torn down, since it was given only a plain pointer
        // to the fixture's engine.
        m_model.reset();
        PitchDeckFixture::TearDown();
    }
    // Also serves to start again on the same model: a second call stores the deck under the same
    // name and restarts the labelling. A failed ASSERT here returns from this helper only, so the
    // calling test runs on.
    void loadDeck(int pages)
    {
        storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(pages), QStringLiteral("application/pdf"));
        m_model->startLabeling({{QStringLiteral("userId"), QVariant::fromValue(userId())}});
        ASSERT_TRUE(waitFor([&] { return !m_model->isLoading(); }));
        ASSERT_EQ(m_model->slideImages().size(), pages) << m_model->errorMessage().toStdString();
    }
    // On the last slide nextSlide has no slide to go to and finishes instead: it saves the labels
    // and then starts the review. With a deck of two, the second call to label is therefore
    // already the finish.
    void label(const QString &text)
    {
        m_model->setSlideDescription(text);
        m_model->nextSlide();
    }
    // The column holds the JSON as text. A missing row or text that does not parse gives an empty
    // object, so a lookup in it yields an empty string and not a crash.
    QJsonObject storedLabels() const
    {
        return QJsonDocument::fromJson(founderRow().value(QStringLiteral("slide_labels")).toString().toUtf8()).object();
    }
    static QString generalAnswer() { return QStringLiteral(R"({"positives": ["clear"], "negatives": ["dense"]})"); }

    std::unique_ptr<SlideLabelingOverlayViewModel> m_model;
};

TEST_F(SlideLabelingTest, SteppingThroughTheSlidesKeepsEveryStoredLabel)
{
    loadDeck(3);
    EXPECT_EQ(m_model->slideLabels(), QStringList(3, QString()));
    EXPECT_FALSE(m_model->currentSlideImage().isNull());
    // Going back from the first slide is ignored, so the index stays at 0.
    m_model->previousSlide();
    EXPECT_EQ(m_model->currentSlideIndex(), 0);

    // The spaces around the text matter: the label must come back exactly as typed, not trimmed.
    label(QStringLiteral(" cover "));
    EXPECT_EQ(m_model->currentSlideIndex(), 1);
    EXPECT_EQ(m_model->slideDescription(), "");
    // Going back must show slide one's own label, not this text typed on slide two. The later
    // label call for slide two replaces it with "problem".
    m_model->setSlideDescription(QStringLiteral("typed, not stored"));
    m_model->previousSlide();
    EXPECT_EQ(m_model->slideDescription(), " cover ");
    label(QStringLiteral(" cover "));
    label(QStringLiteral("problem"));
    EXPECT_EQ(m_model->currentSlideIndex(), 2);
    // Two steps back from index 2 reach index 0, so the step forward lands on index 1, whose label
    // is "problem".
    m_model->previousSlide();
    m_model->previousSlide();
    // Moving forward shows what is stored for the slide reached.
    m_model->nextSlide();
    EXPECT_EQ(m_model->currentSlideIndex(), 1);
    EXPECT_EQ(m_model->slideDescription(), "problem");
    EXPECT_EQ(m_model->slideLabels(), (QStringList{" cover ", "problem", ""}));
}

TEST_F(SlideLabelingTest, FinishStoresSlidesAndLabelsRunsOnceAndANewStartBeginsAfresh)
{
    // The labels are saved into this row; without it the finish fails before any review starts.
    insertFounderRow();
    loadDeck(2);
    // One answer for each of the two slides, queued before the finish can send its first request.
    m_ai.enqueue({FakeAiService::chatText(generalAnswer()), FakeAiService::chatText(generalAnswer())});
    QSignalSpy succeeded(m_model.get(), &SlideLabelingOverlayViewModel::analysisSucceeded);
    label(QStringLiteral("intro"));
    m_model->setSlideDescription(QStringLiteral("ask"));
    m_model->nextSlide();
    // The call before this one already finished the labelling. This second one comes while that
    // finish is under way and must not start another, which the count of 2 requests below shows.
    m_model->nextSlide();
    ASSERT_TRUE(waitFor([&] { return succeeded.count() == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(m_ai.requests().size(), 2);
    // Success does not end the analysing state; the new start further down does.
    EXPECT_TRUE(m_model->isAnalyzing());

    const QJsonObject labels = storedLabels();
    EXPECT_EQ(labels.value("slide_2").toObject().value("label").toString(), "ask");
    const QString path = labels.value("slide_2").toObject().value("image_path").toString();
    const QString folder = PitchDeckStorage::userFolder(userId()) + QLatin1Char('/');
    EXPECT_TRUE(path.startsWith(folder + "slides_")) << path.toStdString();
    EXPECT_TRUE(path.endsWith("/slide_002.png"));
    // Listing needs the folder, so the file name is cut off: of u/slides_x/slide_001.png, sections
    // 0 to 1 leave u/slides_x.
    const auto listed = runTask(AuthService::shared().supabase()->storage().list(PitchDeckStorage::bucket, path.section('/', 0, 1)));
    ASSERT_TRUE(listed && *listed);
    EXPECT_EQ(listed->value().first().toObject().value("metadata").toObject().value("mimetype").toString(), "image/png");
    // The AI's answer carries no slide type, so the stored one comes from the label typed for the
    // slide.
    EXPECT_EQ(storedAnalysis().value("slide_2").toObject().value("slide_type").toString(), "ask");

    m_model->setSlideDescription(QStringLiteral("left over"));
    m_model->startLabeling({{QStringLiteral("userId"), QVariant::fromValue(userId())}});
    // Checked before waiting for the load: startLabeling clears the old review and the typed text
    // before it returns.
    EXPECT_FALSE(m_model->isAnalyzing());
    EXPECT_TRUE(m_model->analysis()->analysisItems().isEmpty());
    EXPECT_EQ(m_model->slideDescription(), "");
    ASSERT_TRUE(waitFor([&] { return !m_model->isLoading(); }));
    EXPECT_EQ(SlideLabelingOverlayView::pageFor(*m_model), SlideLabelingOverlayView::Page::Labelling);
}

// Labels typed and not stored are unsaved work, named in the session's home of it until a save
// stores them.
TEST_F(SlideLabelingTest, AFailedSaveKeepsTheLabelsStartsNoReviewAndFinishTriesAgain)
{
    // The home and the services are declared before the scope, so they are still there when the
    // scope ends.
    UnsavedWork home;
    SessionServices services;
    services.unsaved = &home;
    const SessionServicesScope scope(services);
    const QStringList held{QStringLiteral("your slide labels for the pitch deck review")};
    // No founder row is inserted yet, which is what makes the save below fail.
    loadDeck(2);
    EXPECT_TRUE(home.isEmpty());
    label(QStringLiteral("intro"));
    EXPECT_EQ(home.captions(), held);
    label(QStringLiteral("ask"));
    ASSERT_TRUE(waitFor([&] { return m_model->labelsSaveFailed(); }));
    EXPECT_EQ(home.captions(), held) << "a failed save stores nothing";
    EXPECT_EQ(m_model->errorMessage(), "Failed to save labels: it is not there any more. Open the screen again to see what is there now.");
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Failed to save labels: No founder profile found")));
    EXPECT_FALSE(m_model->isAnalyzing());
    // The review waits for the labels to be stored, so a failed save costs no AI request.
    EXPECT_TRUE(m_ai.requests().isEmpty());
    EXPECT_EQ(m_model->slideLabels(), (QStringList{"intro", "ask"}));
    EXPECT_EQ(SlideLabelingOverlayView::pageFor(*m_model), SlideLabelingOverlayView::Page::Labelling);

    insertFounderRow();
    m_ai.enqueue({FakeAiService::chatText(generalAnswer()), FakeAiService::chatText(generalAnswer())});
    QSignalSpy succeeded(m_model.get(), &SlideLabelingOverlayViewModel::analysisSucceeded);
    // The model still stands on the last slide with both labels kept, so one more step forward
    // repeats the save, and the old error is cleared at once.
    m_model->nextSlide();
    EXPECT_EQ(m_model->errorMessage(), "");
    ASSERT_TRUE(waitFor([&] { return succeeded.count() == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(storedLabels().value("slide_1").toObject().value("label").toString(), "intro");
    EXPECT_TRUE(home.isEmpty()) << "stored, nothing is left to lose";
}

// Labels typed and not stored outlive the labelling: started again on the same deck they come
// back; a discard at a quit or sign-out empties them on the screen.
TEST_F(SlideLabelingTest, LabelsTypedAndNotStoredComeBackWhenTheSameDeckIsLabelledAgain)
{
    UnsavedWork home;
    SessionServices services;
    services.unsaved = &home;
    const SessionServicesScope scope(services);
    loadDeck(3);
    label(QStringLiteral("cover"));
    // Typed without moving on, so this also covers text on the slide still being edited.
    m_model->setSlideDescription(QStringLiteral("problem, typed"));

    loadDeck(3);
    EXPECT_EQ(m_model->slideLabels(), (QStringList{QStringLiteral("cover"), QStringLiteral("problem, typed"), QString()}));
    // The restart goes back to the first slide, so its label is the one shown.
    EXPECT_EQ(m_model->slideDescription(), QStringLiteral("cover"));
    EXPECT_EQ(home.captions(), QStringList{QStringLiteral("your slide labels for the pitch deck review")});

    // The discard reaches the model through the home and empties both the list and the shown text
    // before it returns.
    home.discardAll();
    EXPECT_EQ(m_model->slideLabels(), QStringList(3, QString()));
    EXPECT_EQ(m_model->slideDescription(), QString());
    loadDeck(3);
    EXPECT_EQ(m_model->slideLabels(), QStringList(3, QString())) << "a discarded label does not come back";
}

TEST_F(SlideLabelingTest, StopEndsTheReviewBeforeItsNextSlideAndStoresNothing)
{
    insertFounderRow();
    loadDeck(3);
    // Three answers are ready although only one is used, so the single request counted below is
    // due to the stop and not to a lack of answers.
    m_ai.enqueue({FakeAiService::chatText(generalAnswer()), FakeAiService::chatText(generalAnswer()), FakeAiService::chatText(generalAnswer())});
    QSignalSpy succeeded(m_model.get(), &SlideLabelingOverlayViewModel::analysisSucceeded);
    QSignalSpy hidden(m_model.get(), &SlideLabelingOverlayViewModel::hideRequested);
    // Stops from inside the change signal, while the first slide is being analysed. The
    // isAnalyzing check keeps changes signalled after the stop from asking for it again.
    QObject::connect(m_model->analysis(), &PitchDeckAnalysisProgressViewModel::changed, m_model.get(), [this] {
        if (m_model->isAnalyzing() && m_model->analysis()->stateOf(QStringLiteral("slide_1")) == AnalysisItemState::analyzing)
            m_model->stopAnalysis();
    });
    label(QStringLiteral("a"));
    label(QStringLiteral("b"));
    label(QStringLiteral("c"));
    ASSERT_TRUE(waitFor([&] { return hidden.count() == 1; }));
    // The screen asks to be hidden before the engine need have ended, so requests and the row are
    // checked only once the engine has stopped.
    ASSERT_TRUE(waitFor([&] { return !m_engine->isRunning(userId()); }));
    EXPECT_EQ(m_ai.requests().size(), 1);
    EXPECT_TRUE(founderRow().value("pitch_deck_analysis").isNull());
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_FALSE(m_model->isAnalyzing());
    EXPECT_TRUE(m_model->analysis()->analysisItems().isEmpty());
    EXPECT_EQ(m_model->errorMessage(), "");
}

TEST_F(SlideLabelingTest, ADeckOnlyInAFolderOrNotAPdfEndsTheLoadWithItsReason)
{
    // Slide images alone do not count as a deck: without deck.pdf the load ends by asking for an
    // upload.
    storeSlides(QStringLiteral("slides_2025-01-05_10-00-00"), {1});
    m_model->startLabeling({{QStringLiteral("userId"), QVariant::fromValue(userId())}});
    ASSERT_TRUE(waitFor([&] { return !m_model->isLoading(); }));
    EXPECT_EQ(m_model->errorMessage(), "You have not uploaded a pitch deck yet. Upload one to label its slides.");
    EXPECT_TRUE(m_model->deckNeeded());
    // The stored type says PDF but the content does not parse, so the content decides.
    storeObject(QStringLiteral("deck.pdf"), "garbage", QStringLiteral("application/pdf"));
    m_model->startLabeling({{QStringLiteral("userId"), QVariant::fromValue(userId())}});
    ASSERT_TRUE(waitFor([&] { return !m_model->isLoading(); }));
    EXPECT_EQ(m_model->errorMessage(), "Your pitch deck could not be read as a PDF. Upload it again, or another PDF.");
    EXPECT_TRUE(m_model->deckNeeded());
    m_model->startLabeling({{QStringLiteral("userId"), QStringLiteral("not an id")}});
    // No wait here: an id that cannot be read ends the start before it returns.
    EXPECT_FALSE(m_model->isLoading());
}

TEST(SlideLabelDocumentTest, ASlideWithoutAnUploadedImageHasAnEmptyPath)
{
    // The paths are keyed by slide number counted from 1, while the labels are a plain list. Slide
    // 2 has no entry in the map and still gets both fields, empty.
    const QJsonObject document =
        QJsonDocument::fromJson(SlideLabelingOverlayViewModel::labelDocument({"cover", ""}, {{1, "u/slides_x/slide_001.png"}}).toUtf8()).object();
    EXPECT_EQ(document.value("slide_1").toObject(), (QJsonObject{{"label", "cover"}, {"image_path", "u/slides_x/slide_001.png"}}));
    EXPECT_EQ(document.value("slide_2").toObject(), (QJsonObject{{"label", ""}, {"image_path", ""}}));
}
