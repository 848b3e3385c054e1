// The pitch-deck panels: upload (idle, failed), labelling (loading, slide 2 of the fixture deck,
// the review's progress, a failure), the progress panel, and the results (a slide with its
// review, an error, a new review under way and stopped). Each card is drawn over a stand-in
// desktop, since the panels are clear.
#include "ScreenGallery.h"

#include "DeckFixtures.h"

#include "features/pitchdeck/InitialPitchDeckScore.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayView.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"
#include "features/pitchdeck/PitchDeckAnalysisProgressView.h"
#include "features/pitchdeck/PitchDeckAnalysisProgressViewModel.h"
#include "features/pitchdeck/PitchDeckStorage.h"
#include "features/pitchdeck/PitchDeckUploadOverlayView.h"
#include "features/pitchdeck/PitchDeckUploadOverlayViewModel.h"
#include "features/pitchdeck/SlideLabelingOverlayView.h"
#include "features/pitchdeck/SlideLabelingOverlayViewModel.h"
#include "models/UuidText.h"
#include "platform/PdfPageRenderer.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"
#include "support/TestProfileTables.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace {

// Draws the content over a backdrop and hands it back to the caller, who still owns it.
bool pitchDeckScreensSave(QWidget *content, const QSize &panelSize, screens::Context &context, const QString &name)
{
    // The 80 extra pixels each way are the two 40-pixel margins, so the content keeps exactly the
    // panel size: a 500 by 400 panel stands on a 580 by 480 backdrop.
    screens::DesktopBackdrop desktop(content, panelSize + QSize(80, 80), QMargins(40, 40, 40, 40));
    desktop.show();
    const bool saved = screens::save(&desktop, context.folder, name);
    // The content has to leave the backdrop before this function returns, because a widget deletes
    // its children and the callers hold the content in a unique_ptr. Taking it out also lets one
    // view be saved again in a later state, as the labelling panel is.
    content->setParent(nullptr);
    return saved;
}

// Runs the event loop until the condition holds, so that replies and coroutines on this thread can
// advance meanwhile. A condition that already holds returns true without handling any event; after
// 15 seconds the answer is false, and the caller decides whether to give up.
bool pitchDeckScreensWaitFor(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.hasExpired(15000))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Empty when nobody is signed in and also when the account's id does not parse as a UUID. The two
// storing helpers below dereference the result unchecked, so a renderer must test it before it
// calls them.
std::optional<QUuid> pitchDeckScreensUser()
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    return user ? UuidText::parse(user->id) : std::nullopt;
}

// The arguments are taken by value because the coroutine is suspended during the upload, when a
// reference to a caller's temporary could already be dangling. Only success or failure comes back;
// the error itself is dropped.
QCoro::Task<bool> pitchDeckScreensStore(QString pathInUserFolder, QByteArray bytes, QString contentType)
{
    UploadOptions options;
    options.contentType = contentType;
    // With upsert on, a file already stored under the same path is replaced, so the fixed deck
    // name can be used on every run.
    options.upsert = true;
    const QString path = PitchDeckStorage::userFolder(*pitchDeckScreensUser()) + QLatin1Char('/') + pathInUserFolder;
    const auto stored = co_await AuthService::shared().supabase()->storage().upload(PitchDeckStorage::bucket, path, bytes, options);
    co_return bool(stored);
}

// Writes the given columns to the signed-in founder's row, adding the user id itself. As user_id
// is the conflict column, repeated calls meet the same row: an empty object only makes sure that
// the row exists, and later calls put a review into it.
QCoro::Task<bool> pitchDeckScreensFounderRow(QJsonObject columns)
{
    columns.insert(QStringLiteral("user_id"), UuidText::lower(*pitchDeckScreensUser()));
    const auto stored = co_await TestProfileTables::from(AuthService::shared().supabase(), QStringLiteral("onboarding_profiles")).upsert(columns, QStringLiteral("user_id")).execute();
    co_return bool(stored);
}

// A finished review in the form the results panel reads from the founder's row. Its keys count
// slides from 1 and match the two page images that renderResultsPanel stores, so a slide added
// here needs a page there too.
QJsonObject pitchDeckScreensReview()
{
    // Only the type and the two feedback lists differ between slides; the confidence and
    // processing time are the same fixed values for both.
    const auto slide = [](const QString &type, const QStringList &positives, const QStringList &negatives) {
        return QJsonObject{{QStringLiteral("slide_type"), type},
                           {QStringLiteral("feedback"), QJsonObject{{QStringLiteral("positives"), QJsonArray::fromStringList(positives)},
                                                                    {QStringLiteral("negatives"), QJsonArray::fromStringList(negatives)}}},
                           {QStringLiteral("confidence"), 0.9},
                           {QStringLiteral("processing_time"), 4.2}};
    };
    return QJsonObject{
        {QStringLiteral("slide_1"), slide(QStringLiteral("cover"),
                                          {QStringLiteral("The company name and one-line pitch are readable at a glance."),
                                           QStringLiteral("A calm, high-contrast colour scheme that carries through the deck.")},
                                          {QStringLiteral("Add the round you are raising and a contact line."),
                                           QStringLiteral("The tagline says what you do, not for whom: name the customer.")})},
        {QStringLiteral("slide_2"), slide(QStringLiteral("problem"), {QStringLiteral("One clear problem statement.")},
                                          {QStringLiteral("Quantify the pain with a number investors can check.")})},
    };
}

bool renderUploadPanel(screens::Context &context)
{
    const QSize size(500, 400);
    auto idle = std::make_unique<PitchDeckUploadOverlayView>(new PitchDeckUploadOverlayViewModel);
    // The model is made without a parent, so it is given to the view here and is deleted along
    // with it. The other panels follow the same pattern.
    idle->viewModel()->setParent(idle.get());
    bool saved = pitchDeckScreensSave(idle.get(), size, context, QStringLiteral("pitchdeck-upload.png"));

    auto *model = new PitchDeckUploadOverlayViewModel;
    auto failed = std::make_unique<PitchDeckUploadOverlayView>(model);
    model->setParent(failed.get());
    // The path does not exist, so the upload cannot succeed. Waiting for it to end puts the error
    // in place before the picture is taken, and its result is ignored because failing is the
    // point.
    screens::awaited(model->uploadPitchDeck(QStringLiteral("/nonexistent/Pitch Deck.pdf")));
    // The earlier result comes last in the condition so that this picture is still drawn when the
    // first could not be saved. The same order is used throughout these renderers.
    return pitchDeckScreensSave(failed.get(), size, context, QStringLiteral("pitchdeck-upload-error.png")) && saved;
}

// The order of the steps makes the states: the failure is drawn before this function stores a
// deck, the loading view and the slides after it. Three separate models share one review engine,
// so no picture inherits the state of the one before.
bool renderLabellingPanel(screens::Context &context)
{
    const QSize size(900, 650);
    if (!pitchDeckScreensUser())
        return false;
    // A service that accepts and never answers keeps the review on its first slide.
    auto *silentService = new QTcpServer(qApp);
    // Port 0 lets the system pick a free port. Listening has to come before the engine is made,
    // because the lambda copies serverPort() at that moment and would otherwise capture 0.
    silentService->listen(QHostAddress::LocalHost, 0);
    // The engine and the silent server both belong to the application rather than to this
    // function, since the review started at the end is still unanswered when the function returns.
    auto *engine = new InitialPitchDeckScore(
        [port = silentService->serverPort()] {
            OpenAIService::Configuration configuration;
            configuration.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
            configuration.apiKey = QStringLiteral("screens-only");
            return OpenAIService(configuration);
        },
        qApp);

    auto *failing = new SlideLabelingOverlayViewModel(engine);
    auto failure = std::make_unique<SlideLabelingOverlayView>(failing);
    failing->setParent(failure.get());
    failing->startLabeling({{QStringLiteral("userId"), QVariant::fromValue(*pitchDeckScreensUser())}});
    // A load that never ends skips this picture and makes the final result false, but the panels
    // below are still tried.
    bool saved = pitchDeckScreensWaitFor([&] { return !failing->isLoading(); })
                 && pitchDeckScreensSave(failure.get(), size, context, QStringLiteral("pitchdeck-labelling-failure.png"));

    // The deck has six pages, which the labels given below must match one for one. The empty
    // object makes a founder row holding nothing but the user id.
    if (!screens::awaited(pitchDeckScreensStore(QStringLiteral("Nimbus Labs Seed Deck.pdf"), DeckFixtures::deck(6), QStringLiteral("application/pdf")))
        || !screens::awaited(pitchDeckScreensFounderRow({})))
        return false;
    auto *loadingModel = new SlideLabelingOverlayViewModel(engine);
    auto loading = std::make_unique<SlideLabelingOverlayView>(loadingModel);
    loadingModel->setParent(loading.get());
    loadingModel->startLabeling({{QStringLiteral("userId"), QVariant::fromValue(*pitchDeckScreensUser())}});
    // There is no wait for the load here, unlike with the other two models: the picture has to be
    // taken while the deck is still being fetched.
    saved = pitchDeckScreensSave(loading.get(), size, context, QStringLiteral("pitchdeck-labelling-loading.png")) && saved;

    auto *model = new SlideLabelingOverlayViewModel(engine);
    auto labelling = std::make_unique<SlideLabelingOverlayView>(model);
    model->setParent(labelling.get());
    model->startLabeling({{QStringLiteral("userId"), QVariant::fromValue(*pitchDeckScreensUser())}});
    // The slides can be labelled only once the deck has loaded, so a timeout ends the whole
    // renderer instead of going on with an empty model.
    if (!pitchDeckScreensWaitFor([&] { return !model->isLoading(); }))
        return false;
    model->setSlideDescription(QStringLiteral("cover"));
    // Slide 1 is labelled and left behind. Slide 2 then gets its label but is not left, so the
    // picture shows the second slide with its type filled in.
    model->nextSlide();
    model->setSlideDescription(QStringLiteral("problem"));
    saved = pitchDeckScreensSave(labelling.get(), size, context, QStringLiteral("pitchdeck-labelling-slide-2.png")) && saved;

    // The model still stands on slide 2, so the first pass sets "problem" there again before
    // moving on. Solution, market and traction then go to slides 3, 4 and 5, which leaves slide 6
    // for the label after the loop.
    for (const char *type : {"problem", "solution", "market", "traction"}) {
        model->setSlideDescription(QString::fromLatin1(type));
        model->nextSlide();
    }
    model->setSlideDescription(QStringLiteral("team"));
    // Moving on from the sixth and last slide is what starts the review.
    model->nextSlide();
    // The review starts asynchronously, so the picture waits until the first slide is reported as
    // being analysed. Since the service never answers, that state holds while the picture is
    // taken.
    const bool analysing = pitchDeckScreensWaitFor([&] { return model->analysis()->stateOf(QStringLiteral("slide_1")) == AnalysisItemState::analyzing; });
    return analysing && pitchDeckScreensSave(labelling.get(), size, context, QStringLiteral("pitchdeck-labelling-progress.png")) && saved;
}

// Needs no account, deck or service: the states are fed to the model by hand. The list of slides
// goes in first, because the progress calls refer to positions in it.
bool renderProgressPanel(screens::Context &context)
{
    auto *model = new PitchDeckAnalysisProgressViewModel;
    auto view = std::make_unique<PitchDeckAnalysisProgressView>(model);
    model->setParent(view.get());
    model->begin({QStringLiteral("cover"), QStringLiteral("problem"), QStringLiteral("solution"), QStringLiteral("market"),
                  QStringLiteral("traction"), QStringLiteral("team")});
    // One slide in error and a later one under way show in a single picture that a failed slide
    // does not end the review.
    model->applyProgress(2, AnalysisItemState::error);
    model->applyProgress(3, AnalysisItemState::analyzing);
    return pitchDeckScreensSave(view.get(), QSize(700, 500), context, QStringLiteral("pitchdeck-progress.png"));
}

// Stores the page images and the review first, then lets a model load both as it would for a
// founder returning to a finished analysis. The second half spoils only the review and loads
// again.
bool renderResultsPanel(screens::Context &context)
{
    const QSize size(1000, 750);
    const std::optional<QUuid> user = pitchDeckScreensUser();
    if (!user)
        return false;
    const auto pages = PdfPageRenderer::renderPagesNow(DeckFixtures::deck(2));
    // Exactly two pages are required, because the loop below reads both by position and the review
    // describes two slides.
    if (!pages || pages->size() != 2)
        return false;
    // Dated ahead, so this set is the newest even after the labelling screens saved theirs.
    const QString set = PitchDeckStorage::slidesFolderName(QDateTime::currentDateTime().addDays(1));
    // File names count from 1 and the list from 0, so slide 1 is stored from pages->at(0) and
    // slide 2 from pages->at(1).
    for (int n = 1; n <= 2; ++n) {
        if (!screens::awaited(pitchDeckScreensStore(set + QLatin1Char('/') + PitchDeckStorage::slideFileName(n), pages->at(n - 1), QStringLiteral("image/png"))))
            return false;
    }
    // The review goes into the column as JSON text and not as a nested object, which is why it is
    // serialised first.
    if (!screens::awaited(pitchDeckScreensFounderRow(
            {{QStringLiteral("pitch_deck_analysis"), QString::fromUtf8(QJsonDocument(pitchDeckScreensReview()).toJson(QJsonDocument::Compact))}})))
        return false;
    auto *model = new PitchDeckAnalysisOverlayViewModel;
    auto view = std::make_unique<PitchDeckAnalysisOverlayView>();
    model->setParent(view.get());
    view->setViewModel(model);
    // The user has to be set before the load, which looks for that founder's slides and review.
    model->setUserId(*user);
    screens::awaited(model->loadAnalysis());
    bool saved = pitchDeckScreensSave(view.get(), size, context, QStringLiteral("pitchdeck-results.png"));

    // This overwrites the good review in the same row, so it must come after the first picture.
    // The slide images stay stored, which leaves the unreadable text as the only thing wrong.
    if (!screens::awaited(pitchDeckScreensFounderRow({{QStringLiteral("pitch_deck_analysis"), QStringLiteral("this is not JSON")}})))
        return false;
    // A fresh model and view, so that nothing loaded for the first picture can show through the
    // error.
    auto *failedModel = new PitchDeckAnalysisOverlayViewModel;
    auto failed = std::make_unique<PitchDeckAnalysisOverlayView>();
    failedModel->setParent(failed.get());
    failed->setViewModel(failedModel);
    failedModel->setUserId(*user);
    screens::awaited(failedModel->loadAnalysis());
    return pitchDeckScreensSave(failed.get(), size, context, QStringLiteral("pitchdeck-results-error.png")) && saved;
}

// "Re-analyze Deck" under way (slide 3 of 6 under review, two reviewed), then stopped.
bool renderResultsReview(screens::Context &context)
{
    const QSize size(1000, 750);
    RunCenter &runs = SessionServices::currentRuns();
    QObject runner;
    // The runner serves as the run's identity: endRun below is given the same object, so it has to
    // live until then. No review is really running behind this record.
    RunRecord *record = runs.beginRun(RunKind::DeckReview, &runner, [] {});
    ProcessingStateManager &progress = record->progress();
    progress.setTotalProfiles(6);
    // The index counts from 0, so 2 means the third slide with two already reviewed. The phase
    // text repeats this in words and has to be changed together with the numbers.
    progress.setCurrentIndex(2);
    progress.setCurrentPhase(QStringLiteral("Reviewing slide 3 of 6"));
    auto *model = new PitchDeckAnalysisOverlayViewModel;
    auto view = std::make_unique<PitchDeckAnalysisOverlayView>();
    model->setParent(view.get());
    view->setViewModel(model);
    // The model picks up a run that already exists, so the run and its progress are set up before
    // this call.
    model->followReview();
    bool saved = pitchDeckScreensSave(view.get(), size, context, QStringLiteral("pitchdeck-results-review.png"));

    // The run is ended before the model is asked to show the end, since the outcome it shows comes
    // from here. Ending it also keeps a review from staying under way in the session's shared run
    // center.
    runs.endRun(&runner, RunOutcome{RunEnd::Stopped, QStringLiteral("The analysis was stopped.")});
    model->showReviewEnd();
    return pitchDeckScreensSave(view.get(), size, context, QStringLiteral("pitchdeck-results-review-stopped.png")) && saved;
}

// These constants exist for their constructors: each hands its renderer to the gallery during
// static initialisation, so nothing in this file calls the functions directly.
const screens::Registration upload(180, "pitchdeck-upload", renderUploadPanel);
const screens::Registration labelling(181, "pitchdeck-labelling", renderLabellingPanel);
const screens::Registration progress(182, "pitchdeck-progress", renderProgressPanel);
const screens::Registration results(183, "pitchdeck-results", renderResultsPanel);
const screens::Registration resultsReview(184, "pitchdeck-results-review", renderResultsReview);

} // namespace
