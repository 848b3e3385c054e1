// The results model on the embedded backend: the newest slides folder, images paired with the
// review of their own slide number, and the stored review's acceptance rules.
#include "PitchDeckFixture.h"

#include "features/pitchdeck/PitchDeckAnalysisOverlayView.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonObject resultsSlide(const QString &type, const QJsonValue &positives, const QJsonValue &negatives)
{
    return QJsonObject{{QStringLiteral("slide_type"), type},
                       {QStringLiteral("feedback"), QJsonObject{{QStringLiteral("positives"), positives}, {QStringLiteral("negatives"), negatives}}},
                       {QStringLiteral("confidence"), 0.9},
                       {QStringLiteral("processing_time"), 1.5}};
}

} // namespace

class AnalysisResultsTest : public PitchDeckFixture
{
protected:
    void load(PitchDeckAnalysisOverlayViewModel &model)
    {
        model.setUserId(userId());
        ASSERT_TRUE(runVoidTask(model.loadAnalysis()));
    }
};

TEST_F(AnalysisResultsTest, ImagesOfTheNewestSetArePairedWithTheReviewOfTheirOwnNumber)
{
    storeSlides(QStringLiteral("slides_2025-01-05_10-00-00"), {1, 2, 3, 4});
    storeSlides(QStringLiteral("slides_2025-02-01_09-30-00"), {1, 3});
    storeObject(QStringLiteral("slides_2025-02-01_09-30-00/notes.txt"), "notes", QStringLiteral("text/plain"));
    const QJsonObject review{
        {QStringLiteral("slide_1"), resultsSlide("cover", QJsonArray{"bold title"}, QJsonArray{"no logo"})},
        {QStringLiteral("slide_2"), resultsSlide("problem", QJsonArray{"p2"}, QJsonArray{"n2"})},
        {QStringLiteral("slide_3"), resultsSlide("team", QJsonArray{}, QJsonArray{"who leads sales?"})},
        {QStringLiteral("slide_4"), resultsSlide("ask", QJsonArray{1}, QJsonArray{})},
        {QStringLiteral("slide_5"), QJsonObject{{QStringLiteral("slide_type"), "unknown"}, {QStringLiteral("feedback"), "Error analyzing slide: x"}}},
    };
    insertFounderRow({{QStringLiteral("pitch_deck_analysis"), QString::fromUtf8(QJsonDocument(review).toJson(QJsonDocument::Compact))}});

    PitchDeckAnalysisOverlayViewModel model(m_engine.get());
    load(model);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.errorMessage(), "");
    ASSERT_EQ(model.slideImages().size(), 2);
    EXPECT_EQ(model.analysisData().keys().size(), 3);
    EXPECT_FALSE(model.analysisData().contains("slide_4"));
    EXPECT_EQ(model.currentAnalysis()->positives, QStringList{"bold title"});
    model.previousSlide();
    EXPECT_EQ(model.currentSlideIndex(), 0);
    model.nextSlide();
    model.nextSlide();
    EXPECT_EQ(model.currentSlideIndex(), 1);
    // The second image is slide_003.png: it shows slide 3's review, not slide 2's.
    EXPECT_EQ(model.currentAnalysis()->negatives, QStringList{"who leads sales?"});
    EXPECT_EQ(model.currentAnalysis()->slideType, "team");
    EXPECT_FALSE(model.currentSlideImage().isNull());
    EXPECT_EQ(PitchDeckAnalysisOverlayView::pageFor(model), PitchDeckAnalysisOverlayView::Page::Viewer);
}

TEST_F(AnalysisResultsTest, AStoredTextThatIsNotJsonIsAnErrorThatALaterLoadClears)
{
    insertFounderRow({{QStringLiteral("pitch_deck_analysis"), QStringLiteral("plain words")}});
    PitchDeckAnalysisOverlayViewModel model(m_engine.get());
    load(model);
    EXPECT_EQ(model.errorMessage(), "The saved review of your deck could not be read. Choose Re-analyze Deck to review your deck again.");
    EXPECT_TRUE(model.errorOffersNewReview());
    EXPECT_EQ(PitchDeckAnalysisOverlayView::pageFor(model), PitchDeckAnalysisOverlayView::Page::Error);

    updateFounderRow({{QStringLiteral("pitch_deck_analysis"), QJsonValue()}});
    ASSERT_TRUE(runVoidTask(model.loadAnalysis()));
    EXPECT_EQ(model.errorMessage(), "");
    EXPECT_TRUE(model.analysisData().isEmpty());
    EXPECT_EQ(PitchDeckAnalysisOverlayView::pageFor(model), PitchDeckAnalysisOverlayView::Page::Empty);
}

TEST_F(AnalysisResultsTest, WithoutAUserTheModelSaysSo)
{
    PitchDeckAnalysisOverlayViewModel model(m_engine.get());
    ASSERT_TRUE(runVoidTask(model.loadAnalysis()));
    EXPECT_EQ(model.errorMessage(), "You are signed out. Sign in again to see the review of your deck.");
    EXPECT_FALSE(model.errorOffersNewReview());
    EXPECT_FALSE(model.isLoading());
}
