#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"

#include "features/pitchdeck/PitchDeckReviewRun.h"
#include "features/pitchdeck/PitchDeckStorage.h"
#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/ai/AiConsole.h"
#include "services/auth/AuthService.h"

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
        if (!QImage::fromData(slide.png).isNull())
            kept.append(slide);
    }
    return kept;
}

} // namespace

PitchDeckAnalysisOverlayViewModel::PitchDeckAnalysisOverlayViewModel(InitialPitchDeckScore *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine ? engine : &InitialPitchDeckScore::shared())
{
}

QImage PitchDeckAnalysisOverlayViewModel::currentSlideImage() const
{
    if (m_currentSlideIndex < 0 || m_currentSlideIndex >= m_slideImages.size())
        return {};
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
    const QString key = QStringLiteral("slide_%1").arg(m_slideImages.at(m_currentSlideIndex).slideNumber);
    const auto found = m_analysisData.constFind(key);
    if (found == m_analysisData.constEnd())
        return std::nullopt;
    return *found;
}

QCoro::Task<> PitchDeckAnalysisOverlayViewModel::loadAnalysis()
{
    if (!m_userId) {
        m_errorMessage = QStringLiteral("No user ID provided");
        m_isLoading = false;
        Q_EMIT changed();
        co_return;
    }
    QPointer<PitchDeckAnalysisOverlayViewModel> self(this);
    const QUuid userId = *m_userId;
    m_isLoading = true;
    m_errorMessage.clear();
    printResultsLine(QStringLiteral("🔍"), QStringLiteral("Loading analysis for user: ") + UuidText::upper(userId));
    Q_EMIT changed();

    co_await loadSlideImages();
    if (!self)
        co_return;
    m_loadingText = QStringLiteral("Loading analysis results...");
    Q_EMIT changed();

    const QPointer<BackendClient> backend = AuthService::shared().supabase();
    std::optional<QString> failure;
    std::optional<QJsonObject> stored;
    if (!backend) {
        failure = QStringLiteral("The backend client is closed.");
    } else {
        const auto response = co_await backend->from(QStringLiteral("onboarding_profiles"))
                                  .select(QStringLiteral("pitch_deck_analysis"))
                                  .eq(QStringLiteral("user_id"), UuidText::lower(userId))
                                  .execute();
        if (!self)
            co_return;
        if (!response) {
            failure = response.error().description();
        } else if (!response->rows().isEmpty()) {
            const QJsonValue text = response->rows().first().toObject().value(QStringLiteral("pitch_deck_analysis"));
            if (text.isString()) {
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(text.toString().toUtf8(), &error);
                if (error.error != QJsonParseError::NoError) {
                    // The parser's words ("illegal value") stay in the log; the founder reads what failed.
                    printResultsLine(QStringLiteral("❌"), QStringLiteral("Stored analysis is not JSON: ") + error.errorString());
                    failure = QStringLiteral("the saved review of your deck could not be read.");
                }
                else if (document.isObject())
                    stored = document.object();
            }
        }
    }
    if (failure) {
        m_errorMessage = QStringLiteral("Failed to load analysis: ") + *failure;
        m_isLoading = false;
        printResultsLine(QStringLiteral("❌"), QStringLiteral("Error loading analysis: ") + *failure);
        Q_EMIT changed();
        co_return;
    }
    if (stored)
        applyAnalysis(*stored);
    m_isLoading = false;
    printResultsLine(QStringLiteral("✅"), QStringLiteral("Loaded analysis for %1 slides").arg(m_analysisData.size()));
    Q_EMIT changed();
}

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
        if (!bytes) {
            printResultsLine(QStringLiteral("❌"), QStringLiteral("Error loading slide images: ") + bytes.error().description());
            co_return;
        }
        downloaded.append({PitchDeckStorage::slideNumberOfFileName(name).value_or(0), bytes.value()});
    }
    const QList<SlideImage> kept = co_await QtConcurrent::run(decodableSlides, downloaded);
    if (!self)
        co_return;
    m_slideImages = kept;
    m_decodedIndex = -1;
    printResultsLine(QStringLiteral("✅"), QStringLiteral("Loaded %1 slide images").arg(kept.size()));
    Q_EMIT changed();
}

QHash<QString, PitchDeckAnalysisOverlayViewModel::AnalysisResult> PitchDeckAnalysisOverlayViewModel::acceptedResults(const QJsonObject &data)
{
    QHash<QString, AnalysisResult> accepted;
    for (auto member = data.begin(); member != data.end(); ++member) {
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
    m_analysisData = acceptedResults(data);
    Q_EMIT changed();
}

void PitchDeckAnalysisOverlayViewModel::nextSlide()
{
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

void PitchDeckAnalysisOverlayViewModel::triggerNewAnalysis()
{
    if (!m_userId)
        return;
    Q_EMIT hideRequested();
    runNewAnalysis(*m_userId);
}

void PitchDeckAnalysisOverlayViewModel::runNewAnalysis(const QUuid &userId)
{
    if (!m_engine)
        return;
    QPointer<PitchDeckAnalysisOverlayViewModel> self(this);
    PitchDeckReviewRun::start(*m_engine, userId, 0, {}, [self, userId](const PitchDeckRunResult &result) {
        return self && self->showNewAnalysisEnd(result, userId);
    });
}

bool PitchDeckAnalysisOverlayViewModel::showNewAnalysisEnd(const PitchDeckRunResult &result, const QUuid &userId)
{
    if (result.ok()) {
        Q_EMIT reanalysisStored(userId);
        return true;
    }
    // The new review has no Stop of its own: only a sign-out stops it, and then nothing opens.
    if (result.failure().kind == PitchDeckRunFailure::Kind::Stopped)
        return true;
    AiConsole::printLine(QStringLiteral("❌ PitchDeckAnalysisOverlay: Error triggering new analysis: ") + result.failure().description);
    showFailure(PitchDeckReviewRun::outcomeOf(result).message);
    Q_EMIT showRequested();
    return true;
}

void PitchDeckAnalysisOverlayViewModel::showFailure(const QString &message)
{
    m_errorMessage = message;
    m_isLoading = false;
    Q_EMIT changed();
}
