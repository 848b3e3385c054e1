// The scoring engine against the embedded backend and the fake AI service: which expert a label
// reaches, how answers become feedback, failed slides, deck choice and storing.
#include "DeckFixtures.h"
#include "PitchDeckFixture.h"

#include "features/pitchdeck/PitchDeckReviewRun.h"
#include "features/pitchdeck/PitchDeckStorage.h"
#include "platform/PdfPageRenderer.h"
#include "support/LogMentions.h"
#include "support/RunTask.h"
#include "support/StoppedBackend.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// One call of the progress callback, kept so that a test can compare whole reports. The tests fill
// it by position, so the field order has to match slide, type, status; swapping the two strings
// would still compile.
struct ScoringProgressReport
{
    qint64 slide;
    QString type;
    QString status;
    bool operator==(const ScoringProgressReport &) const = default;
};

// Builds the text of the founder row's slide_labels column. Keys count from 1 while the list
// counts from 0, so {"cover"} becomes a single entry slide_1 with label "cover" and an empty image
// path. Labels go in untouched, spaces and capitals included, because the tests depend on the
// engine seeing them raw.
QString scoringLabels(const QStringList &labels)
{
    QJsonObject document;
    for (int i = 0; i < labels.size(); ++i)
        document.insert(QStringLiteral("slide_%1").arg(i + 1), QJsonObject{{QStringLiteral("label"), labels.at(i)}, {QStringLiteral("image_path"), QString()}});
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

// Both texts are put between the quotes as they are, without JSON escaping, so they must hold no
// quote or backslash. For "g" and "b" the result is {"positives": ["g"], "negatives": ["b"]}.
QString scoringFeedbackJson(const QString &positive, const QString &negative)
{
    return QStringLiteral(R"({"positives": ["%1"], "negatives": ["%2"]})").arg(positive, negative);
}

QJsonArray scoringTexts(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

// The bytes of the image a request sends, whatever type its data address names.
QByteArray scoringSentImage(const QString &requestText)
{
    // The character class leaves out the quote, so the capture ends where the JSON string does. A
    // request without such an address gives an empty capture and therefore empty bytes, which fail
    // the callers' startsWith checks.
    static const QRegularExpression address(QStringLiteral("data:image/jpeg;base64,([A-Za-z0-9+/=]+)"));
    return QByteArray::fromBase64(address.match(requestText).captured(1).toLatin1());
}

} // namespace

class ScoringEngineTest : public PitchDeckFixture
{
protected:
    // Runs one whole review for the fixture's user and waits for it. The callback holds only the
    // pointer to the caller's list, so that list has to live until the run ends; with null the
    // reports are dropped.
    PitchDeckRunResult run(QList<ScoringProgressReport> *reports = nullptr)
    {
        auto result = runTask(m_engine->analyzePitchDeck(userId(), [reports](qint64 slide, const QString &type, const QString &status) {
            if (reports)
                reports->append({slide, type, status});
        }));
        // An ASSERT cannot be used in a function that returns a value, so a missing result is
        // recorded here and replaced by a failed one. The caller's own check on ok() then ends the
        // test instead of an empty optional being read.
        EXPECT_TRUE(result.has_value());
        return result ? *result : PitchDeckRunResult(PitchDeckRunFailure{});
    }
    // Gives the raw JSON body of a request, counted from 0 in order of arrival. It equals the
    // slide number less one only while each slide makes a single request.
    QString requestText(int index) const { return QString::fromUtf8(m_ai.requests().at(index).body); }
};

TEST_F(ScoringEngineTest, EachLabelReachesItsExpertAndEveryAnswerShapeIsRead)
{
    // The labels cover a trailing space, capitals, an alias with spaces around it, the plain
    // "other" and an empty label. The first three should reach an expert, the last two the general
    // prompt.
    insertFounderRow({{QStringLiteral("slide_labels"), scoringLabels({"Business Model ", "MONETIZATION", " gtm ", "other", ""})}});
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(5), QStringLiteral("application/pdf"));
    const QString fenced = QStringLiteral("```json\n") + scoringFeedbackJson("fenced good", "fenced bad") + QStringLiteral("\n```");
    const QString prose = QStringLiteral("Here is my review: ") + scoringFeedbackJson("prose good", "prose bad") + QStringLiteral(" Hope it helps.");
    // Answers are handed out in order, so each one must have the shape of the endpoint its slide
    // will call: three for the responses path the experts use, then two for chat completions.
    // Changing a label above can therefore require a different answer here.
    m_ai.enqueue({FakeAiService::responsesText(QStringLiteral("r1"), {scoringFeedbackJson("plain good", "plain bad")}),
                  FakeAiService::responsesText(QStringLiteral("r2"), {fenced}),
                  FakeAiService::responsesText(QStringLiteral("r3"), {prose}),
                  FakeAiService::chatText(QStringLiteral(R"({"positives": ["only good"]})")),
                  FakeAiService::chatText(QStringLiteral("Just words."))});

    QList<ScoringProgressReport> reports;
    const PitchDeckRunResult result = run(&reports);
    ASSERT_TRUE(result.ok()) << result.failure().description.toStdString();

    EXPECT_EQ(m_ai.paths(), (QStringList{"/v1/responses", "/v1/responses", "/v1/responses", "/v1/chat/completions", "/v1/chat/completions"}));
    EXPECT_TRUE(requestText(0).contains("Please analyze this business_model slide"));
    // "MONETIZATION" shares an expert with "Business Model ", so two different labels lead to the
    // same prompt.
    EXPECT_TRUE(requestText(1).contains("Please analyze this business_model slide"));
    EXPECT_TRUE(requestText(2).contains("Please analyze this go_to_market slide"));
    // The body is searched as JSON text, where the quotes inside the prompt are escaped; hence the
    // backslashes in the raw string.
    EXPECT_TRUE(requestText(3).contains(R"(labeled as \"other\")"));
    EXPECT_TRUE(requestText(4).contains(R"(labeled as \"\")"));
    // The slides go as the JPEG their data address names, on both paths.
    EXPECT_TRUE(scoringSentImage(requestText(0)).startsWith("\xFF\xD8\xFF"));
    // FF D8 FF is how a JPEG begins. Request 0 stands for the expert path and request 3 for the
    // general one.
    EXPECT_TRUE(scoringSentImage(requestText(3)).startsWith("\xFF\xD8\xFF"));

    const QJsonObject stored = storedAnalysis();
    // What the run returns and what it stores must be the same object, so the slide checks below
    // hold for both.
    EXPECT_EQ(stored, result.slides());
    const auto slide = [&](int n) { return stored.value(QStringLiteral("slide_%1").arg(n)).toObject(); };
    // Trimming and lower case serve only the choice of expert; the stored type keeps the label as
    // given, trailing space included.
    EXPECT_EQ(slide(1).value("slide_type").toString(), "Business Model ");
    EXPECT_EQ(slide(1).value("confidence").toDouble(), 0.9);
    EXPECT_EQ(slide(1).value("feedback").toObject().value("negatives").toArray(), scoringTexts({"plain bad"}));
    EXPECT_EQ(slide(2).value("feedback").toObject().value("positives").toArray(), scoringTexts({"fenced good"}));
    EXPECT_EQ(slide(3).value("feedback").toObject().value("positives").toArray(), scoringTexts({"prose good"}));
    EXPECT_EQ(slide(4).value("feedback").toObject().value("positives").toArray(), scoringTexts({"Analysis completed"}));
    // An answer with positives but no negatives does not count as feedback, even though it is
    // valid JSON. Its whole text lands in the negatives beside a fixed positive, and the
    // confidence is 0.7 instead of the 0.9 of a readable answer. The plain words of slide 5 take
    // the same way.
    EXPECT_EQ(slide(4).value("feedback").toObject().value("negatives").toArray(), scoringTexts({R"({"positives": ["only good"]})"}));
    EXPECT_EQ(slide(4).value("confidence").toDouble(), 0.7);
    EXPECT_EQ(slide(5).value("slide_type").toString(), "");
    EXPECT_EQ(slide(5).value("feedback").toObject().value("negatives").toArray(), scoringTexts({"Just words."}));
    EXPECT_EQ(reports.first(), (ScoringProgressReport{1, "Business Model ", "analyzing"}));
    EXPECT_EQ(reports.last(), (ScoringProgressReport{5, "", "completed"}));
    // Five slides with two reports each, "analyzing" and then "completed", make ten.
    EXPECT_EQ(reports.size(), 10);
}

TEST_F(ScoringEngineTest, LabelsOfAnotherShapeMakeEverySlideOtherAndAFailedSlideDoesNotStopTheRun)
{
    // The number 3 in place of a text label spoils the whole document, not just its own slide:
    // slide 2 has a proper "team" label and still comes out as "other" below.
    insertFounderRow({{QStringLiteral("slide_labels"), QStringLiteral(R"({"slide_1": {"label": 3}, "slide_2": {"label": "team"}})")}});
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(2), QStringLiteral("application/pdf"));
    // The error goes to slide 1 and the good answer to slide 2. With only two requests expected at
    // the end, the failed slide must not be asked again on this path, or it would take slide 2's
    // answer.
    m_ai.enqueue({FakeAiService::error(500, "boom"), FakeAiService::chatText(scoringFeedbackJson("g", "b"))});

    QList<ScoringProgressReport> reports;
    const PitchDeckRunResult result = run(&reports);
    ASSERT_TRUE(result.ok());
    const QJsonObject failed = result.slides().value("slide_1").toObject();
    // A failed slide has another form than a reviewed one: its type is "unknown" whatever its
    // label, its feedback is a string rather than an object, and error is true. Readers of the
    // stored analysis have to handle both forms.
    EXPECT_EQ(failed.value("slide_type").toString(), "unknown");
    EXPECT_EQ(failed.value("feedback").toString().toStdString(),
              "Error analyzing slide: the AI service gave no usable answer. Wait a moment, then review your deck again.");
    EXPECT_TRUE(failed.value("error").toBool());
    EXPECT_EQ(result.slides().value("slide_2").toObject().value("slide_type").toString(), "other");
    EXPECT_TRUE(reports.contains(ScoringProgressReport{1, "unknown", "error"}));
    EXPECT_EQ(m_ai.paths(), (QStringList{"/v1/chat/completions", "/v1/chat/completions"}));
}

TEST_F(ScoringEngineTest, AnExpertsApologyIsStoredAsAFailedSlide)
{
    insertFounderRow({{QStringLiteral("slide_labels"), scoringLabels({"cover"})}});
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    // Two errors are queued for the one slide, so a second attempt by the expert would fail as
    // well.
    m_ai.enqueue({FakeAiService::error(500, "down"), FakeAiService::error(500, "down")});

    QList<ScoringProgressReport> reports;
    const PitchDeckRunResult result = run(&reports);
    ASSERT_TRUE(result.ok());
    const QJsonObject slide = result.slides().value("slide_1").toObject();
    EXPECT_TRUE(slide.value("error").toBool());
    // The expert answers trouble with an apology in words instead of an error. The engine has to
    // recognise that text and put the error prefix before it; otherwise the apology would be
    // stored as ordinary feedback.
    EXPECT_TRUE(slide.value("feedback").toString().startsWith("Error analyzing slide: I apologize"));
    EXPECT_EQ(reports.last(), (ScoringProgressReport{1, "unknown", "error"}));
}

TEST_F(ScoringEngineTest, DeckChoiceAndTheFailuresBeforeAnySlide)
{
    // No deck: every entry is named, folders included.
    insertFounderRow();
    // The folder holds one slide image, yet the message below names just the folder, not the file
    // inside it.
    storeSlides(QStringLiteral("slides_2025-01-05_10-00-00"), {1});
    storeObject(QStringLiteral("notes.txt"), "notes", QStringLiteral("text/plain"));
    PitchDeckRunResult result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().code, 404);
    EXPECT_EQ(result.failure().description, "No PDF pitch deck found for user. Found files: notes.txt, slides_2025-01-05_10-00-00");

    // A name in capitals is a deck too; bytes that are not a PDF fail the run.
    storeObject(QStringLiteral("Deck.PDF"), "not a pdf at all", QStringLiteral("application/pdf"));
    // The text file and the folder are still there, so getting past the 404 to a complaint about
    // the data shows that "Deck.PDF" was picked.
    result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().code, 400);
    EXPECT_EQ(result.failure().description, "Invalid PDF data");
    // Covers both runs: neither asked the AI service, and neither wrote an analysis to the row.
    EXPECT_TRUE(m_ai.requests().isEmpty());
    EXPECT_TRUE(founderRow().value("pitch_deck_analysis").isNull());
}

TEST_F(ScoringEngineTest, WithoutAFounderRowNothingIsStoredAndTheRunFails)
{
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    // The answer is queued so that a run which gets as far as the slide cannot fail for want of
    // one; the missing row is then the only reason left.
    m_ai.enqueue(FakeAiService::chatText(scoringFeedbackJson("g", "b")));
    const PitchDeckRunResult result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure().description, "No founder profile found");
}

// A deck the server cannot hand over ends the review in the founder's words; the server's own
// words stay the failure's description and go to the log.
TEST_F(ScoringEngineTest, ADeckTheServerCannotHandOverEndsTheReviewSayingWhy)
{
    insertFounderRow();
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    // Has to come after the row and the deck are in place, since storing them needs a server that
    // answers. It stays in scope until the test ends, so the run meets the stopped server.
    StoppedBackend stopped;
    const PitchDeckRunResult result = run();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(PitchDeckReviewRun::outcomeOf(result).message,
              QStringLiteral("Analysis failed: Dorizozo's built-in server did not answer. Quit Dorizozo and open it again, then start the review again."));
    EXPECT_TRUE(logMentions(QStringLiteral("❌ Analysis failed: network")));
    EXPECT_TRUE(m_ai.requests().isEmpty());
}

TEST_F(ScoringEngineTest, ASecondRunForTheSameFounderIsRefusedWhileTheFirstGoesOn)
{
    insertFounderRow();
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    m_ai.enqueue(FakeAiService::chatText(scoringFeedbackJson("g", "b")));
    // A QCoro task starts when it is called, not when it is awaited, so the first run has already
    // claimed the founder when the next line asks for another.
    QCoro::Task<PitchDeckRunResult> first = m_engine->analyzePitchDeck(userId());
    const auto second = runTask(m_engine->analyzePitchDeck(userId()));
    ASSERT_TRUE(second.has_value());
    // The refusal comes back as an ordinary failed result with its own kind. One queued answer is
    // enough because the refused run never needs any.
    EXPECT_EQ(second->failure().kind, PitchDeckRunFailure::Kind::AlreadyRunning);
    const auto firstResult = runTask(std::move(first));
    ASSERT_TRUE(firstResult && firstResult->ok());
    // The claim must be given up once the run ends, or the founder could not start another review.
    EXPECT_FALSE(m_engine->isRunning(userId()));
}

TEST_F(ScoringEngineTest, AStoppedRunEndsStoppedAndLetsANewRunStartAtOnce)
{
    insertFounderRow();
    storeObject(QStringLiteral("deck.pdf"), DeckFixtures::deck(1), QStringLiteral("application/pdf"));
    // Two answers are queued because the stopped run may or may not use one. For the same reason
    // the check at the end compares with the second run's own slides and not with the word "new".
    m_ai.enqueue({FakeAiService::chatText(scoringFeedbackJson("old", "old")), FakeAiService::chatText(scoringFeedbackJson("new", "new"))});
    // The flag is shared between the test and the run, so setting it inside the callback is seen
    // by the run already under way.
    const InitialPitchDeckScore::StopFlag stop = std::make_shared<bool>(false);
    // Empty until the callback starts the second run. The callback reaches it by reference, so it
    // is declared before the first task and outlives it.
    std::optional<QCoro::Task<PitchDeckRunResult>> second;
    // Stopped while its slide is under way, the first run is still winding down when the second starts.
    QCoro::Task<PitchDeckRunResult> first = m_engine->analyzePitchDeck(
        userId(),
        [&](qint64, const QString &, const QString &status) {
            // Lets only the first "analyzing" report through. Once the flag is set, later reports
            // return here, so a second run is started just once.
            if (status != QLatin1String("analyzing") || *stop)
                return;
            *stop = true;
            // The flag must be set before this call: a run still going on without it would have
            // the new one refused as AlreadyRunning. The new run gets no flag, so the stop does
            // not reach it.
            second.emplace(m_engine->analyzePitchDeck(userId()));
        },
        stop);
    const auto firstResult = runTask(std::move(first));
    ASSERT_TRUE(firstResult.has_value() && second.has_value());
    EXPECT_EQ(firstResult->failure().kind, PitchDeckRunFailure::Kind::Stopped);
    const auto secondResult = runTask(std::move(*second));
    ASSERT_TRUE(secondResult && secondResult->ok()) << secondResult->failure().description.toStdString();
    // The stopped run must not write its slides over those of the run that replaced it.
    EXPECT_EQ(storedAnalysis(), secondResult->slides());
    EXPECT_FALSE(m_engine->isRunning(userId()));
}

TEST(PitchDeckStorageTest, TheNewestPdfInAnyCaseIsTheDeckAndTheNewestSlidesFolderTheSet)
{
    // Builds an entry as the storage listing gives it. A file has an id and a date; a folder is
    // marked by null for both, which is why the id can be overridden.
    const auto entry = [](const QString &name, const QJsonValue &updated, const QJsonValue &id = QStringLiteral("id")) {
        return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("id"), id}, {QStringLiteral("updated_at"), updated}};
    };
    // The newest deck is neither first nor last in the list, so position cannot decide. The dates
    // come with an offset and with fractions and a Z, and "folder.pdf" must be passed over for its
    // null id despite its ending. The slides folders have no date, so the time in their names
    // decides: 2025-02-01 beats 2025-01-05.
    const QJsonArray entries{entry("a-old.pdf", "2025-01-01T10:00:00+00:00"), entry("b-new.PDF", "2025-03-01T10:00:00.250Z"),
                             entry("c-middle.pdf", "2025-02-01T10:00:00+00:00"), entry("folder.pdf", QJsonValue(), QJsonValue()),
                             entry("slides_2025-01-05_10-00-00", QJsonValue(), QJsonValue()),
                             entry("slides_2025-02-01_09-30-00", QJsonValue(), QJsonValue())};
    EXPECT_EQ(PitchDeckStorage::newestDeck(entries).deckName, "b-new.PDF");
    EXPECT_EQ(PitchDeckStorage::newestSlidesFolder(entries), "slides_2025-02-01_09-30-00");
    EXPECT_EQ(PitchDeckStorage::slideFileName(7), "slide_007.png");
    // Three digits are the least width, not a limit: 7 is padded to 007, while 1000 keeps its four
    // digits.
    EXPECT_EQ(PitchDeckStorage::slideFileName(1000), "slide_1000.png");
    EXPECT_EQ(PitchDeckStorage::slideNumberOfFileName("slide_012.png"), 12);
    // Only the png ending counts as a slide image; any other gives no number rather than 0.
    EXPECT_EQ(PitchDeckStorage::slideNumberOfFileName("slide_3.jpg"), std::nullopt);
    const QJsonArray files{entry("slide_010.png", {}), entry("slide_002.png", {}), entry("notes.txt", {}), entry("slide_003.jpg", {}),
                           entry("slide_001.png", {})};
    // The names come in out of order and leave in slide order, with the text file and the jpg
    // dropped.
    EXPECT_EQ(PitchDeckStorage::slideImageNames(files), (QStringList{"slide_001.png", "slide_002.png", "slide_010.png"}));
}

TEST(PdfPageRendererTest, PagesAreDrawnOnWhiteAtTwiceTheirSize)
{
    const auto pages = PdfPageRenderer::renderPagesNow(DeckFixtures::deck(2, false));
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 2);
    const QImage first = QImage::fromData(pages->first(), "PNG");
    // A page of 612 by 792 points drawn at twice its size: 612 × 2 = 1224 and 792 × 2 = 1584
    // pixels.
    EXPECT_EQ(first.size(), QSize(1224, 1584));
    // A point near the corner, away from any content, would be transparent or black if the page
    // were drawn without a white ground.
    EXPECT_EQ(first.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_FALSE(PdfPageRenderer::renderPagesNow("plain words").has_value());
    const auto threaded = runTask(PdfPageRenderer::renderPages(DeckFixtures::deck(3)));
    // Two layers are checked: the outer optional says whether the task finished, the inner one
    // whether the PDF could be drawn.
    ASSERT_TRUE(threaded && threaded->has_value());
    EXPECT_EQ((*threaded)->size(), 3);
}
