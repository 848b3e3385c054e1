/*
 * Loads one user's slide images and stored review, keeps the position in the deck, and follows a
 * deck review from its start to its end. loadAnalysis() fetches the images first and the review
 * text second; the two are joined by the key "slide_" plus the slide number. The loads are
 * coroutines that may outlive the model, so each checks that it still exists after every wait.
 * Changes are announced by changed(), upon which the view reads the state again. A user must be
 * set before a load or a new review can do its work.
 */
#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"

#include "services/failure/FailureLog.h"
#include "features/pitchdeck/PitchDeckReviewRun.h"
#include "features/pitchdeck/PitchDeckStorage.h"
#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/ai/AiConsole.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/runs/ProcessingStateManager.h"
#include "services/runs/RunCenter.h"
#include "services/session/SessionServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

void printResultsLine(const QString &marker, const QString &words)
{
    AiConsole::printLine(marker + QStringLiteral(" PitchDeckAnalysisOverlayViewModel: ") + words);
}

// The images whose bytes decode, checked on a worker thread.
QList<PitchDeckAnalysisOverlayViewModel::SlideImage> decodableSlides(const QList<PitchDeckAnalysisOverlayViewModel::SlideImage> &slides)
{
    QList<PitchDeckAnalysisOverlayViewModel::SlideImage> kept;
    for (const auto &slide : slides) {
        // The decoded image serves as a test only and is dropped. The list keeps the file bytes,
        // so a long deck does not sit in memory as full bitmaps; currentSlideImage() decodes the
        // one slide on view.
        if (!QImage::fromData(slide.png).isNull())
            kept.append(slide);
    }
    return kept;
}

} // namespace

// Nothing is loaded here; the owner sets the user first and then chooses between following a
// review, showing an end and loading.
PitchDeckAnalysisOverlayViewModel::PitchDeckAnalysisOverlayViewModel(InitialPitchDeckScore *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine ? engine : &InitialPitchDeckScore::shared())
{
}

QImage PitchDeckAnalysisOverlayViewModel::currentSlideImage() const
{
    // Also covers an empty list, where index 0 is already past the end; the caller gets a null
    // image.
    if (m_currentSlideIndex < 0 || m_currentSlideIndex >= m_slideImages.size())
        return {};
    // The view asks for the image on every refresh, so the decoded slide is kept until the index
    // changes. A load sets m_decodedIndex to -1, which forces a new decode for the same index.
    if (m_decodedIndex != m_currentSlideIndex) {
        m_decodedSlide = QImage::fromData(m_slideImages.at(m_currentSlideIndex).png);
        m_decodedIndex = m_currentSlideIndex;
    }
    return m_decodedSlide;
}

std::optional<PitchDeckAnalysisOverlayViewModel::AnalysisResult> PitchDeckAnalysisOverlayViewModel::currentAnalysis() const
{
    if (m_currentSlideIndex < 0 || m_currentSlideIndex >= m_slideImages.size())
        return std::nullopt;
    // The key uses the slide's number, not its place in the list, because undecodable images are
    // left out. If the second of three files fails, index 1 holds slide 3 and must find "slide_3".
    const QString key = QStringLiteral("slide_%1").arg(m_slideImages.at(m_currentSlideIndex).slideNumber);
    const auto found = m_analysisData.constFind(key);
    if (found == m_analysisData.constEnd())
        return std::nullopt;
    return *found;
}

// A QCoro task starts running at once and goes on when the returned task is dropped, so callers
// need not wait for it. Up to the first wait it runs inside the caller, which is why changed() has
// been emitted by the time the call returns.
QCoro::Task<> PitchDeckAnalysisOverlayViewModel::loadAnalysis()
{
    if (!m_userId) {
        m_errorMessage = QStringLiteral("You are signed out. Sign in again to see the review of your deck.");
        m_errorOffersNewReview = false;
        m_isLoading = false;
        Q_EMIT changed();
        co_return;
    }
    // Each co_await may return after the model was deleted, as the panel replaces its model at
    // every showing. The guarded pointer lives in the coroutine, not in the model, so it can be
    // tested before any member is touched.
    QPointer<PitchDeckAnalysisOverlayViewModel> self(this);
    const QUuid userId = *m_userId;
    m_isLoading = true;
    m_errorMessage.clear();
    printResultsLine(QStringLiteral("🔍"), QStringLiteral("Loading analysis for user: ") + UuidText::upper(userId));
    Q_EMIT changed();

    // A failure to load images is only logged in there; the load of the review goes on regardless.
    co_await loadSlideImages();
    if (!self)
        co_return;
    m_loadingText = QStringLiteral("Loading analysis results...");
    Q_EMIT changed();

    const QPointer<BackendClient> backend = SessionServices::currentSession().supabase();
    // The founder's words, and the failure behind them for the log.
    QString shown;
    std::optional<Failure> failure;
    bool unreadable = false;
    std::optional<QJsonObject> stored;
    // The client is fetched after the wait for the images, so a session that ended meanwhile is
    // noticed here.
    if (!backend) {
        shown = QStringLiteral("The review of your deck could not be loaded: you are signed out. Sign in again to see it.");
        failure = Failure::because(Failure::Cause::SessionEnded, QStringLiteral("no signed-in backend client"));
    } else {
        const auto response = co_await backend->from(QStringLiteral("onboarding_profiles"))
                                  .select(QStringLiteral("pitch_deck_analysis"))
                                  .eq(QStringLiteral("user_id"), UuidText::lower(userId))
                                  .execute();
        if (!self)
            co_return;
        if (!response) {
            failure = Failure::fromBackend(response.error());
            shown = FailureWords::say({.failed = QStringLiteral("The review of your deck could not be loaded"), .retry = QStringLiteral("choose Try Again")},
                                      *failure);
        } else if (!response->rows().isEmpty()) {
            // The column holds the review as JSON text, not as an object. A missing row, a value
            // that is not text, or JSON that is not an object counts as no stored review rather
            // than as a failure.
            const QJsonValue text = response->rows().first().toObject().value(QStringLiteral("pitch_deck_analysis"));
            if (text.isString()) {
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(text.toString().toUtf8(), &error);
                if (error.error != QJsonParseError::NoError) {
                    // Loading it again reads the same text: a new review is the way on.
                    shown = QStringLiteral("The saved review of your deck could not be read. Choose Re-analyze Deck to review your deck again.");
                    failure = Failure::because(Failure::Cause::StoredDataUnreadable, QStringLiteral("the stored analysis is not JSON: ") + error.errorString());
                    unreadable = true;
                }
                else if (document.isObject())
                    stored = document.object();
            }
        }
    }
    // Every failure above ends here, so the message, the button's meaning and the log entry are
    // set together. Only unreadable data offers a new review.
    if (failure) {
        m_errorMessage = shown;
        m_errorOffersNewReview = unreadable;
        m_isLoading = false;
        FailureLog::printPrivate(QStringLiteral("❌ PitchDeckAnalysisOverlayViewModel: Error loading analysis: "), *failure);
        Q_EMIT changed();
        co_return;
    }
    if (stored)
        applyAnalysis(*stored);
    // Cleared after applyAnalysis(), whose own changed() still finds the model loading; the slides
    // appear with the signal below, when everything is in place.
    m_isLoading = false;
    printResultsLine(QStringLiteral("✅"), QStringLiteral("Loaded analysis for %1 slides").arg(m_analysisData.size()));
    Q_EMIT changed();
}

// Collects the newest set of slides and replaces m_slideImages only at the very end. Any failure
// on the way is logged and returns early, leaving the images held before untouched.
QCoro::Task<> PitchDeckAnalysisOverlayViewModel::loadSlideImages()
{
    if (!m_userId)
        co_return;
    QPointer<PitchDeckAnalysisOverlayViewModel> self(this);
    const QString folder = PitchDeckStorage::userFolder(*m_userId);
    m_loadingText = QStringLiteral("Loading slide images...");
    Q_EMIT changed();

    const PitchDeckStorage storage = PitchDeckStorage::ofSignedInUser();
    const auto listed = co_await storage.list(folder);
    if (!self)
        co_return;
    if (!listed) {
        printResultsLine(QStringLiteral("❌"), QStringLiteral("Error loading slide images: ") + listed.error().description());
        co_return;
    }
    const std::optional<QString> set = PitchDeckStorage::newestSlidesFolder(listed.value());
    if (!set) {
        printResultsLine(QStringLiteral("❌"), QStringLiteral("No slides folder found"));
        co_return;
    }
    // Slide sets are subfolders of the user's folder, so the path is the user's folder, a slash
    // and the name of the set.
    const QString setPath = folder + QLatin1Char('/') + *set;
    const auto files = co_await storage.list(setPath);
    if (!self)
        co_return;
    if (!files) {
        printResultsLine(QStringLiteral("❌"), QStringLiteral("Error loading slide images: ") + files.error().description());
        co_return;
    }
    QList<SlideImage> downloaded;
    for (const QString &name : PitchDeckStorage::slideImageNames(files.value())) {
        const auto bytes = co_await storage.download(setPath + QLatin1Char('/') + name);
        if (!self)
            co_return;
        // One failed download gives up the whole set: if the fifth of 12 files fails, the four
        // already fetched are dropped, so the deck is not shown with a silent gap.
        if (!bytes) {
            printResultsLine(QStringLiteral("❌"), QStringLiteral("Error loading slide images: ") + bytes.error().description());
            co_return;
        }
        // A name without a number gives 0, so that slide looks up "slide_0" in the analysis.
        downloaded.append({PitchDeckStorage::slideNumberOfFileName(name).value_or(0), bytes.value()});
    }
    // Decoding every image would stall the interface, so it runs on a worker thread; the function
    // takes its own copy of the list and touches no member of the model.
    const QList<SlideImage> kept = co_await QtConcurrent::run(decodableSlides, downloaded);
    if (!self)
        co_return;
    m_slideImages = kept;
    // The same index may now stand for another image, so the decoded one must not be reused.
    m_decodedIndex = -1;
    printResultsLine(QStringLiteral("✅"), QStringLiteral("Loaded %1 slide images").arg(kept.size()));
    Q_EMIT changed();
}

// Judges each member by itself, so one malformed slide does not cost the others. In a review where
// "slide_1" is complete and "slide_2" has a type but no feedback object, "slide_2" is dropped and
// "slide_1" stays if both its lists can be read.
QHash<QString, PitchDeckAnalysisOverlayViewModel::AnalysisResult> PitchDeckAnalysisOverlayViewModel::acceptedResults(const QJsonObject &data)
{
    QHash<QString, AnalysisResult> accepted;
    for (auto member = data.begin(); member != data.end(); ++member) {
        // For a value that is not an object this gives an empty one, so the two reads below yield
        // undefined values and the check after them rejects the member.
        const QJsonObject slide = member->toObject();
        const QJsonValue feedback = slide.value(QStringLiteral("feedback"));
        const QJsonValue slideType = slide.value(QStringLiteral("slide_type"));
        if (!member->isObject() || !feedback.isObject() || !slideType.isString())
            continue;
        const auto positives = InitialPitchDeckScore::textList(feedback.toObject().value(QStringLiteral("positives")));
        const auto negatives = InitialPitchDeckScore::textList(feedback.toObject().value(QStringLiteral("negatives")));
        if (positives && negatives)
            accepted.insert(member.key(), AnalysisResult{*positives, *negatives, slideType.toString()});
    }
    return accepted;
}

void PitchDeckAnalysisOverlayViewModel::applyAnalysis(const QJsonObject &data)
{
    // Replaces the results as a whole instead of merging, so a slide missing from the new review
    // keeps no old verdict.
    m_analysisData = acceptedResults(data);
    Q_EMIT changed();
}

void PitchDeckAnalysisOverlayViewModel::nextSlide()
{
    // The size is signed, so an empty list compares 0 with -1 and returns. With three slides,
    // index 2 is the last and stays.
    if (m_currentSlideIndex >= m_slideImages.size() - 1)
        return;
    ++m_currentSlideIndex;
    Q_EMIT changed();
}

void PitchDeckAnalysisOverlayViewModel::previousSlide()
{
    if (m_currentSlideIndex < 1)
        return;
    --m_currentSlideIndex;
    Q_EMIT changed();
}

// Starts the run and returns; progress arrives through follow(). Without a user or an engine it
// does nothing.
void PitchDeckAnalysisOverlayViewModel::triggerNewAnalysis()
{
    if (!m_userId || !m_engine)
        return;
    PitchDeckReviewRun *run = PitchDeckReviewRun::start(*m_engine, *m_userId, m_slideImages.size(), {}, {});
    // A review refused at once has ended already, and its end is shown.
    if (RunRecord *record = run->record())
        follow(record);
}

// Loading must be switched off here, since a model still loading would show the spinner instead of
// the error.
void PitchDeckAnalysisOverlayViewModel::showFailure(const QString &message)
{
    m_errorMessage = message;
    m_errorOffersNewReview = false;
    m_isLoading = false;
    Q_EMIT changed();
}

// Picks up a deck review that is already running, also one this model did not start. The result
// tells the caller whether anything else needs to be shown.
bool PitchDeckAnalysisOverlayViewModel::followReview()
{
    RunRecord *record = SessionServices::currentRuns().runOf(RunKind::DeckReview);
    if (record)
        follow(record);
    return record != nullptr;
}

void PitchDeckAnalysisOverlayViewModel::follow(RunRecord *record)
{
    // The earlier record is let go first, so its signals no longer arrive, and following the same
    // record again does not connect it twice.
    stopFollowing();
    m_review = record;
    m_reviewEnd.reset();
    connect(&record->progress(), &ProcessingStateManager::progressChanged, this, &PitchDeckAnalysisOverlayViewModel::changed);
    connect(record, &RunRecord::stopRequested, this, &PitchDeckAnalysisOverlayViewModel::changed);
    Q_EMIT changed();
}

void PitchDeckAnalysisOverlayViewModel::stopFollowing()
{
    if (m_review) {
        // The progress object is a sender of its own, so it needs a disconnect separate from the
        // record's.
        disconnect(&m_review->progress(), nullptr, this, nullptr);
        disconnect(m_review, nullptr, this, nullptr);
    }
    m_review = nullptr;
}

void PitchDeckAnalysisOverlayViewModel::stopReview()
{
    if (m_review)
        m_review->requestStop();
}

// Returns true when it has dealt with the display, and false when a review still runs or there is
// nothing to tell.
bool PitchDeckAnalysisOverlayViewModel::showReviewEnd()
{
    RunCenter &runs = SessionServices::currentRuns();
    // The record may still exist after its run is over; being absent from the run center's list is
    // what marks the end.
    const bool followedEnded = m_review && !runs.runs().contains(m_review.data());
    if (followedEnded)
        stopFollowing();
    // A review that still runs comes first; the outcome is not taken, so it remains for a later
    // call.
    if (m_review)
        return false;
    const std::optional<RunOutcome> outcome = runs.takeOutcome(RunFlow::PitchDeck);
    if (!outcome) {
        // The panel that started the review showed its end: the stored review is the news.
        if (followedEnded)
            loadAnalysis();
        // True here means a load has just been started, which keeps show() from starting a second
        // one.
        return followedEnded;
    }
    // A failure goes to the error page and is not kept as a review end, so m_reviewEnd holds a
    // finish or a stop.
    if (outcome->end == RunEnd::Failed) {
        showFailure(outcome->message);
        return true;
    }
    m_reviewEnd = outcome;
    m_isLoading = false;
    m_errorMessage.clear();
    Q_EMIT changed();
    return true;
}

void PitchDeckAnalysisOverlayViewModel::closeReviewEnd()
{
    // Must come before the load: while an end is set, the view stays on the review page. No signal
    // is needed here, as loadAnalysis() emits changed() before it first waits.
    m_reviewEnd.reset();
    loadAnalysis();
}

QString PitchDeckAnalysisOverlayViewModel::reviewTitle() const
{
    // The end is tested first, then a requested stop, then the plain running state; reviewStatus()
    // keeps the same order, so title and text match.
    if (m_reviewEnd)
        return m_reviewEnd->end == RunEnd::Finished ? QStringLiteral("Review Complete") : QStringLiteral("Review Stopped");
    if (m_review && m_review->isStopRequested())
        return QStringLiteral("Stopping the Review");
    return QStringLiteral("Reviewing Your Deck");
}

QString PitchDeckAnalysisOverlayViewModel::reviewStatus() const
{
    if (m_reviewEnd) {
        if (m_reviewEnd->end == RunEnd::Finished)
            return m_reviewEnd->message;
        // A stopped review stores nothing: the review on file is the one before it.
        return m_reviewEnd->message + QStringLiteral(" Your earlier review is kept.");
    }
    if (!m_review)
        return {};
    if (m_review->isStopRequested())
        return QStringLiteral("The review stops once the slide under review is done.");
    return m_review->progress().currentPhase();
}

QString PitchDeckAnalysisOverlayViewModel::reviewCount() const
{
    if (!m_review || m_reviewEnd)
        return {};
    const ProcessingStateManager &progress = m_review->progress();
    // The total is 0 until it is known, and the empty text then hides the label. The index is
    // printed as it is, without adding one: index 3 with a total of 12 reads "3 of 12 slides
    // reviewed".
    if (progress.totalProfiles() > 0)
        return QStringLiteral("%1 of %2 slides reviewed").arg(progress.currentIndex()).arg(progress.totalProfiles());
    return {};
}
