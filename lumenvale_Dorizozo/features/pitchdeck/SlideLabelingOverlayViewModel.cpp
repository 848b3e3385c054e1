/*
 * Holds the state behind the labelling panel and runs its three long steps as coroutines: loading
 * the deck as slide images, saving labels and images, and running the review. A start notification
 * begins a load; nextSlide and previousSlide walk through the slides, and finishing the last one
 * saves and then starts the review. Each step can be overtaken while it waits, so a load compares
 * its generation number and a review its shared stop flag before touching state again. Typed
 * labels are also held outside this object until they are saved.
 */
#include "features/pitchdeck/SlideLabelingOverlayViewModel.h"

#include "services/failure/FailureLog.h"
#include "features/pitchdeck/PitchDeckReviewRun.h"
#include "features/pitchdeck/PitchDeckStorage.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "platform/PdfPageRenderer.h"
#include "platform/backend/BackendClient.h"
#include "services/ai/AiConsole.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/runs/RunRecord.h"
#include "services/session/HeldTyping.h"
#include "services/session/SessionServices.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void printLabelingLine(const QString &marker, const QString &words)
{
    AiConsole::printLine(marker + QStringLiteral(" SlideLabelingOverlayViewModel: ") + words);
}

QString slidesNotLoaded(const Failure &failure)
{
    return FailureWords::say({.failed = QStringLiteral("Your slides could not be loaded"), .retry = QStringLiteral("press Close and open your slides again")},
                             failure);
}

} // namespace

// A null engine means the shared one. The two callbacks given to HeldTyping put held labels back
// into this model or empty them.
SlideLabelingOverlayViewModel::SlideLabelingOverlayViewModel(InitialPitchDeckScore *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine ? engine : &InitialPitchDeckScore::shared())
    , m_analysis(new PitchDeckAnalysisProgressViewModel(this))
    , m_typing(new HeldTyping({.key = QStringLiteral("pitchdeck/slide-labels"), .caption = QStringLiteral("your slide labels for the pitch deck review")},
                              [this](const QJsonValue &held) { restoreLabels(held.toObject()); }, [this] { clearLabels(); }, this))
{
    NotificationCenter::shared().observe(startNotification, this, [this](const QVariantMap &info) { startLabeling(info); });
    // Progress of the analysis is passed on as this model's own change, so a view needs to listen
    // to one signal only.
    connect(m_analysis, &PitchDeckAnalysisProgressViewModel::changed, this, &SlideLabelingOverlayViewModel::changed);
}

// Decodes the current slide on demand and keeps that one result, since the view asks again at
// every change, including each keystroke. An index outside the list gives a null image.
QImage SlideLabelingOverlayViewModel::currentSlideImage() const
{
    if (m_currentSlideIndex < 0 || m_currentSlideIndex >= m_slideImages.size())
        return {};
    if (m_decodedIndex != m_currentSlideIndex) {
        m_decodedSlide = QImage::fromData(m_slideImages.at(m_currentSlideIndex), "PNG");
        // Remembered even when decoding gave a null image, so a broken slide is not decoded again
        // at each refresh.
        m_decodedIndex = m_currentSlideIndex;
    }
    return m_decodedSlide;
}

void SlideLabelingOverlayViewModel::setSlideDescription(const QString &text)
{
    if (m_slideDescription == text)
        return;
    m_slideDescription = text;
    holdUnsavedLabels();
    Q_EMIT changed();
}

// The current slide's text lives in m_slideDescription until nextSlide stores it, so it is laid
// over a copy of the list here.
QStringList SlideLabelingOverlayViewModel::labelsAsTyped() const
{
    QStringList labels = m_slideLabels;
    if (m_currentSlideIndex >= 0 && m_currentSlideIndex < labels.size())
        labels[m_currentSlideIndex] = m_slideDescription;
    return labels;
}

// Keeps the held copy in step with the typing. With three slides labelled "cover", "problem" and
// "", the list is held, blank included; once the same list has been saved, or when all labels are
// blank, the copy is released.
void SlideLabelingOverlayViewModel::holdUnsavedLabels()
{
    const QStringList labels = labelsAsTyped();
    const bool typed = std::any_of(labels.cbegin(), labels.cend(), [](const QString &label) { return !label.trimmed().isEmpty(); });
    if (!typed || labels == m_savedLabels) {
        m_typing->release();
        return;
    }
    m_typing->hold(QJsonObject{{QStringLiteral("deck"), m_deckName}, {QStringLiteral("labels"), QJsonArray::fromStringList(labels)}});
}

void SlideLabelingOverlayViewModel::restoreLabels(const QJsonObject &held)
{
    QStringList labels;
    for (const QJsonValue &label : held.value(QStringLiteral("labels")).toArray())
        labels.append(label.toString());
    // Labels of another deck, or of one with another number of slides, name none of these.
    if (held.value(QStringLiteral("deck")).toString() != m_deckName || labels.size() != m_slideImages.size())
        return;
    // The list and the current slide's text are replaced together; otherwise labelsAsTyped() would
    // lay the old text over the restored label.
    m_slideLabels = labels;
    m_slideDescription = labels.value(m_currentSlideIndex);
    Q_EMIT changed();
}

// Keeps the number of entries, because nextSlide writes by index into this list.
void SlideLabelingOverlayViewModel::clearLabels()
{
    m_slideLabels = QStringList(m_slideLabels.size(), QString());
    m_slideDescription.clear();
    Q_EMIT changed();
}

// Entry point for the posted notification. A missing or unreadable user id converts to a null
// QUuid and is ignored.
void SlideLabelingOverlayViewModel::startLabeling(const QVariantMap &info)
{
    const QUuid id = info.value(QStringLiteral("userId")).toUuid();
    if (id.isNull())
        return;
    // m_runStop is set for as long as a run is being saved or reviewed; loading now would replace
    // the slides that run is working with.
    if (m_runStop) {
        printLabelingLine(QStringLiteral("⚠️"), QStringLiteral("An analysis is running; labelling was not restarted"));
        return;
    }
    m_userId = id;
    m_slideDescription.clear();
    m_isAnalyzing = false;
    m_labelsSaveFailed = false;
    m_analysis->clear();
    loadSlides(id);
}

// Each load takes a new number, which makes an older one stale: if load 1 is still waiting when
// load 2 starts, it wakes to find 2 and returns without writing anything.
QCoro::Task<> SlideLabelingOverlayViewModel::loadSlides(QUuid userId)
{
    return runLoad(userId, ++m_loadGeneration);
}

QCoro::Task<> SlideLabelingOverlayViewModel::runLoad(QUuid userId, int generation)
{
    QPointer<SlideLabelingOverlayViewModel> self(this);
    // Must be asked after every co_await and before any member is touched, as the object may have
    // been destroyed or another load begun meanwhile. The test for self comes first for that
    // reason.
    const auto replaced = [&self, generation] { return !self || self->m_loadGeneration != generation; };
    printLabelingLine(QStringLiteral("🏷️"), QStringLiteral("Loading slides for user: ") + UuidText::upper(userId));
    m_isLoading = true;
    m_loadingText = QStringLiteral("Loading your pitch deck slides...");
    m_errorMessage.clear();
    m_deckNeeded = false;
    Q_EMIT changed();

    const PitchDeckStorage storage = PitchDeckStorage::ofSignedInUser();
    const auto lookup = co_await storage.findDeck(userId);
    if (replaced())
        co_return;
    // A failed lookup and a successful one that finds no deck are different cases: only the second
    // offers an upload.
    if (!lookup) {
        failLoad(slidesNotLoaded(Failure::fromBackend(lookup.error())));
        co_return;
    }
    if (!lookup->deckName) {
        failLoad(QStringLiteral("You have not uploaded a pitch deck yet. Upload one to label its slides."), true);
        co_return;
    }
    const auto deck = co_await storage.download(PitchDeckStorage::userFolder(userId) + QLatin1Char('/') + *lookup->deckName);
    if (replaced())
        co_return;
    if (!deck) {
        failLoad(slidesNotLoaded(Failure::fromBackend(deck.error())));
        co_return;
    }
    setLoadingText(QStringLiteral("Converting slides to images..."));
    const std::optional<QList<QByteArray>> pages = co_await PdfPageRenderer::renderPages(deck.value());
    if (replaced())
        co_return;
    if (!pages) {
        failLoad(QStringLiteral("Your pitch deck could not be read as a PDF. Upload it again, or another PDF."), true);
        co_return;
    }
    // All slide state is replaced without a wait in between, so no view sees new images with old
    // labels. Name, images and index must be set before bringBack(), because restoreLabels()
    // checks held labels against them.
    m_deckName = *lookup->deckName;
    m_slideImages = *pages;
    m_slideLabels = QStringList(pages->size(), QString());
    m_savedLabels.clear();
    m_currentSlideIndex = 0;
    // Slide 0 of the previous deck may still be decoded; without this reset it would be shown for
    // slide 0 of the new one.
    m_decodedIndex = -1;
    m_isLoading = false;
    m_typing->bringBack();
    printLabelingLine(QStringLiteral("✅"), QStringLiteral("Loaded %1 slides").arg(pages->size()));
    Q_EMIT changed();
}

// Ends a load with a message; deckNeeded decides whether the failure page also offers an upload.
void SlideLabelingOverlayViewModel::failLoad(const QString &reason, bool deckNeeded)
{
    m_deckNeeded = deckNeeded;
    m_errorMessage = reason;
    m_isLoading = false;
    printLabelingLine(QStringLiteral("❌"), QStringLiteral("Error loading slides: ") + reason);
    Q_EMIT changed();
}

void SlideLabelingOverlayViewModel::setLoadingText(const QString &text)
{
    m_loadingText = text;
    Q_EMIT changed();
}

// Stores the current text, then moves on or, on the last slide, starts the review. With 10 slides,
// index 9 is the last.
void SlideLabelingOverlayViewModel::nextSlide()
{
    const int index = m_currentSlideIndex;
    if (index < 0 || index >= m_slideLabels.size())
        return;
    const bool last = index >= m_slideImages.size() - 1;
    // Return in the field can arrive again while a run is under way; this keeps the last slide
    // from starting a second one.
    if (last && (m_isAnalyzing || m_runStop))
        return;
    m_slideLabels[index] = m_slideDescription;
    if (last) {
        startAnalysis();
        return;
    }
    m_currentSlideIndex = index + 1;
    // The new slide's text must be in place before holdUnsavedLabels(), which writes
    // m_slideDescription into the entry at the current index; the other order would copy the
    // previous slide's label onto this one.
    m_slideDescription = m_slideLabels.at(m_currentSlideIndex);
    holdUnsavedLabels();
    Q_EMIT changed();
}

void SlideLabelingOverlayViewModel::previousSlide()
{
    // Keeps the index from falling below 0, the first slide.
    if (m_currentSlideIndex < 1)
        return;
    --m_currentSlideIndex;
    m_slideDescription = m_slideLabels.value(m_currentSlideIndex);
    holdUnsavedLabels();
    Q_EMIT changed();
}

// Saves the labels first and starts the review only when that worked. m_runStop is set before the
// first co_await, so a second call finds it and returns at once.
QCoro::Task<> SlideLabelingOverlayViewModel::startAnalysis()
{
    if (!m_userId || m_runStop)
        co_return;
    QPointer<SlideLabelingOverlayViewModel> self(this);
    const QUuid userId = *m_userId;
    // Shared by this model and the run; the local copy keeps the flag readable after m_runStop has
    // been reset or belongs to a later run.
    const InitialPitchDeckScore::StopFlag stop = std::make_shared<bool>(false);
    m_runStop = stop;
    m_errorMessage.clear();
    m_labelsSaveFailed = false;
    m_isAnalyzing = true;
    m_analysis->begin(m_slideLabels);

    const bool saved = co_await saveLabels();
    // A stop during the save has already cleared the panel, so nothing is left to undo here.
    if (!self || *stop)
        co_return;
    if (!saved) {
        // Releases the run slot so that Next can try again; the labels stay in m_slideLabels.
        m_runStop.reset();
        m_isAnalyzing = false;
        m_labelsSaveFailed = true;
        m_analysis->clear();
        co_return;
    }
    // Tested after the save, so the labels are kept even when no review can follow.
    if (!m_engine) {
        m_runStop.reset();
        m_isAnalyzing = false;
        m_errorMessage = QStringLiteral("Analysis failed: the review service is not available.");
        Q_EMIT changed();
        co_return;
    }
    // The callback holds a guarded pointer because the run may end after this model is gone; it
    // then returns false.
    PitchDeckReviewRun *run = PitchDeckReviewRun::start(*m_engine, userId, m_slideLabels.size(), stop,
                                                        [self, stop, userId](const PitchDeckRunResult &result) {
        return self && self->showRunEnd(result, userId, stop);
    });
    m_run = run;
    connect(run, &PitchDeckReviewRun::slideReported, this, [this, stop](qint64 slideNumber, const QString &status) {
        // Reports arriving after a stop would otherwise write into progress that has been cleared.
        if (!*stop)
            m_analysis->applyProgress(slideNumber, AnalysisProgressWindow::stateOfStatus(status));
    });
    // A Stop from elsewhere (a sign-out) leaves the panel as the founder's own Stop does.
    if (RunRecord *record = run->record())
        connect(record, &RunRecord::stopRequested, this, [this, stop] {
            if (m_runStop == stop)
                clearStoppedAnalysis();
        });
}

bool SlideLabelingOverlayViewModel::showRunEnd(const PitchDeckRunResult &result, const QUuid &userId, const InitialPitchDeckScore::StopFlag &stop)
{
    // A stopped review was shown when its panel went.
    if (*stop)
        return true;
    // The run is over either way, so the slot is freed. On success m_isAnalyzing stays set, which
    // keeps the progress page in place while the panel hides; the next startLabeling resets it.
    m_runStop.reset();
    if (result.ok()) {
        m_analysis->markCompleted();
        Q_EMIT hideRequested();
        Q_EMIT analysisSucceeded(userId);
        return true;
    }
    m_errorMessage = PitchDeckReviewRun::outcomeOf(result).message;
    m_isAnalyzing = false;
    printLabelingLine(QStringLiteral("❌"), QStringLiteral("Analysis failed: ") + result.failure().description);
    Q_EMIT changed();
    return true;
}

// Uploads the images, then writes one document of labels and image paths to the user's profile
// row. Returns false with m_errorMessage set when the write fails; images that failed to upload do
// not count as failure.
QCoro::Task<bool> SlideLabelingOverlayViewModel::saveLabels()
{
    if (!m_userId)
        co_return false;
    QPointer<SlideLabelingOverlayViewModel> self(this);
    const QUuid userId = *m_userId;
    // A copy taken before the waits, so m_savedLabels later records exactly what was sent.
    const QStringList labels = m_slideLabels;
    const qsizetype imageCount = m_slideImages.size();
    const QHash<int, QString> paths = co_await uploadSlideImages();
    if (!self)
        co_return false;

    const QPointer<BackendClient> backend = SessionServices::currentSession().supabase();
    std::optional<Failure> failure;
    if (!backend) {
        failure = Failure::because(Failure::Cause::SessionEnded, QStringLiteral("no backend client for the session"));
    } else {
        const QJsonObject update{{QStringLiteral("slide_labels"), labelDocument(labels, paths)}};
        const BackendResult<bool> response = co_await ProfileRowWriter(backend).update(userId, update);
        if (!self)
            co_return false;
        // Two ways to fail: the request itself went wrong, or it succeeded with false, which is
        // treated as no profile found.
        if (!response)
            failure = Failure::fromBackend(response.error());
        else if (!response.value())
            failure = Failure::because(Failure::Cause::NotFound, QStringLiteral("No founder profile found"));
    }
    if (failure) {
        m_errorMessage = FailureWords::say({.failed = QStringLiteral("Failed to save labels"), .retry = QStringLiteral("press Next again")}, *failure);
        m_isLoading = false;
        FailureLog::printPrivate(QStringLiteral("❌ SlideLabelingOverlayViewModel: Error saving labels: "), *failure);
        Q_EMIT changed();
        co_return false;
    }
    m_savedLabels = labels;
    // The labels now equal m_savedLabels, so this releases the held copy.
    holdUnsavedLabels();
    printLabelingLine(QStringLiteral("✅"), QStringLiteral("Saved slide labels for user: ") + UuidText::upper(userId));
    printLabelingLine(QStringLiteral("📊"), QStringLiteral("Uploaded %1/%2 slide images").arg(paths.size()).arg(imageCount));
    co_return true;
}

// Uploads the slides one after another and returns the paths by slide number, counted from 1.
// Slides that fail are missing from the result.
QCoro::Task<QHash<int, QString>> SlideLabelingOverlayViewModel::uploadSlideImages()
{
    // Local copies keep the loop's bounds and data steady across the waits.
    const QList<QByteArray> images = m_slideImages;
    const std::optional<QUuid> userId = m_userId;
    QHash<int, QString> paths;
    if (images.isEmpty() || !userId) {
        printLabelingLine(QStringLiteral("❌"), QStringLiteral("No slide images or userId to save"));
        co_return paths;
    }
    QPointer<SlideLabelingOverlayViewModel> self(this);
    const QString folder = PitchDeckStorage::userFolder(*userId) + QLatin1Char('/') + PitchDeckStorage::slidesFolderName(QDateTime::currentDateTime());
    printLabelingLine(QStringLiteral("💾"), QStringLiteral("Uploading %1 slide images to %2").arg(images.size()).arg(folder));
    const PitchDeckStorage storage = PitchDeckStorage::ofSignedInUser();
    for (int n = 1; n <= images.size(); ++n) {
        const auto uploaded = co_await storage.uploadSlide(folder, n, images.at(n - 1));
        if (!self)
            co_return paths;
        if (!uploaded) {
            printLabelingLine(QStringLiteral("❌"), QStringLiteral("Error uploading slide %1: %2").arg(n).arg(uploaded.error().description()));
            // One lost image does not stop the others; its label is still saved, with an empty
            // path.
            continue;
        }
        paths.insert(n, uploaded.value());
        printLabelingLine(QStringLiteral("✅"), QStringLiteral("Uploaded ") + uploaded.value());
        // Counts the slide just handled, not the successes: if slide 2 of 3 fails, the text goes
        // from 1/3 to 3/3.
        setLoadingText(QStringLiteral("Saving slide images... (%1/%2)").arg(n).arg(images.size()));
    }
    printLabelingLine(QStringLiteral("📊"), QStringLiteral("Uploaded %1/%2 slide images").arg(paths.size()).arg(images.size()));
    co_return paths;
}

// Entry 0 becomes "slide_1" with its label and path; a number missing from imagePaths gives an
// empty path. QJsonObject sorts its keys as text, putting "slide_10" before "slide_2", so a reader
// must take the order from the number.
QString SlideLabelingOverlayViewModel::labelDocument(const QStringList &labels, const QHash<int, QString> &imagePaths)
{
    QJsonObject document;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const int number = int(i + 1);
        document.insert(QStringLiteral("slide_%1").arg(number),
                        QJsonObject{{QStringLiteral("label"), labels.at(i)}, {QStringLiteral("image_path"), imagePaths.value(number)}});
    }
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

void SlideLabelingOverlayViewModel::stopAnalysis()
{
    if (RunRecord *record = m_run ? m_run->record() : nullptr) {
        // The record's Stop sets the run's flag and clears the panel.
        record->requestStop();
        return;
    }
    // No record to ask, as while the labels are still being saved, so the flag is set directly.
    clearStoppedAnalysis();
}

// The flag is raised before the pointer is dropped, since the waiting coroutine and the run's
// callbacks read their own copies of it. Afterwards the panel is back to labelling with its slides
// and labels kept, and hidden.
void SlideLabelingOverlayViewModel::clearStoppedAnalysis()
{
    if (m_runStop)
        *m_runStop = true;
    m_runStop.reset();
    m_run = nullptr;
    m_isAnalyzing = false;
    m_errorMessage.clear();
    m_analysis->clear();
    printLabelingLine(QStringLiteral("🛑"), QStringLiteral("Analysis stopped by user"));
    Q_EMIT changed();
    Q_EMIT hideRequested();
}

// Only asks for the panel to be hidden; labels, slides and any load under way are left alone.
void SlideLabelingOverlayViewModel::closeOverlay()
{
    Q_EMIT hideRequested();
}
