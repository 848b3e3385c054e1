#include "features/pitchdeck/PitchDeckUploadOverlayViewModel.h"

#include "services/failure/FailureLog.h"
#include "features/pitchdeck/PitchDeckStorage.h"
#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "platform/SystemLog.h"
#include "services/ai/AiConsole.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/LogsViewModel.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/session/SessionServices.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

const Logger &uploadLog()
{
    static const Logger logger(LogsViewModel::bundleIdentifier(), QStringLiteral("PitchDeckUpload"));
    return logger;
}

void printUploadLine(const QString &marker, const QString &words)
{
    AiConsole::printLine(marker + QStringLiteral(" PitchDeckUploadOverlayViewModel: ") + words);
}

// The slide labels and the review belong to the deck before: a new deck starts without them, so
// that the review opens on labelling it and no run pairs it with the old labels or review.
QCoro::Task<std::optional<Failure>> setAsideEarlierReview(QUuid userId)
{
    const QPointer<BackendClient> backend = SessionServices::currentSession().supabase();
    if (!backend)
        co_return Failure::worded(PitchDeckStorage::connectionEnded);
    const QJsonObject cleared{{QStringLiteral("slide_labels"), QJsonValue()}, {QStringLiteral("pitch_deck_analysis"), QJsonValue()}};
    const BackendResult<bool> response = co_await ProfileRowWriter(backend).update(userId, cleared);
    if (!response)
        co_return Failure::fromBackend(response.error());
    co_return std::nullopt;
}

} // namespace

PitchDeckUploadOverlayViewModel::PitchDeckUploadOverlayViewModel(QObject *parent)
    : QObject(parent)
{
}

PitchDeckUploadOverlayViewModel::DeckFile PitchDeckUploadOverlayViewModel::readDeckFile(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (info.isDir())
        return {{}, QStringLiteral("\"%1\" is a folder. Choose the PDF file of your deck.").arg(info.fileName())};
    if (!info.isFile())
        return {{}, QStringLiteral("\"%1\" could not be found. It may have been moved or renamed; choose it again.").arg(info.fileName())};
    if (info.size() > maxDeckBytes)
        return {{}, QStringLiteral("\"%1\" is larger than 50 MB.").arg(info.fileName())};
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        uploadLog().error(QStringLiteral("%1 could not be opened: %2").arg(filePath, file.errorString()));
        return {{}, QStringLiteral("\"%1\" could not be opened. Check that you may read it, then choose it again.").arg(info.fileName())};
    }
    // Read one byte past the limit, so a file that grew since it was checked is still refused.
    const QByteArray bytes = file.read(maxDeckBytes + 1);
    if (bytes.size() > maxDeckBytes)
        return {{}, QStringLiteral("\"%1\" is larger than 50 MB.").arg(info.fileName())};
    if (!bytes.startsWith("%PDF-"))
        return {{}, QStringLiteral("\"%1\" is not a PDF file.").arg(info.fileName())};
    return {bytes, {}};
}

QCoro::Task<> PitchDeckUploadOverlayViewModel::uploadPitchDeck(QString filePath)
{
    QPointer<PitchDeckUploadOverlayViewModel> self(this);
    const QString fileName = QFileInfo(filePath).fileName();
    printUploadLine(QStringLiteral("📤"), QStringLiteral("Starting upload for: ") + fileName);
    m_isUploading = true;
    m_uploadProgress = QStringLiteral("Uploading...");
    m_uploadError.clear();
    Q_EMIT changed();

    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    const std::optional<QUuid> userId = user ? UuidText::parse(user->id) : std::nullopt;
    if (!userId) {
        fail(FailureWords::notSignedIn(QStringLiteral("upload it again")));
        co_return;
    }
    const DeckFile deck = co_await QtConcurrent::run(readDeckFile, filePath);
    if (!self)
        co_return;
    if (!deck.problem.isEmpty()) {
        fail(deck.problem);
        co_return;
    }
    printUploadLine(QStringLiteral("📤"), QStringLiteral("File data read - %1 bytes").arg(deck.bytes.size()));
    printUploadLine(QStringLiteral("📤"), QStringLiteral("Uploading to path: ") + PitchDeckStorage::userFolder(*userId) + QLatin1Char('/') + fileName);
    const auto stored = co_await PitchDeckStorage::ofSignedInUser().uploadDeck(*userId, fileName, deck.bytes);
    if (!self)
        co_return;
    if (!stored) {
        // After fail()'s own "Upload failed: ".
        fail(FailureWords::reason({.failed = QStringLiteral("Upload failed"), .retry = QStringLiteral("upload it again")},
                                  Failure::fromBackend(stored.error())));
        co_return;
    }
    printUploadLine(QStringLiteral("✅"), QStringLiteral("Upload successful"));
    const std::optional<Failure> kept = co_await setAsideEarlierReview(*userId);
    if (!self)
        co_return;
    if (kept) {
        FailureLog::printPrivate(QStringLiteral("❌ PitchDeckUploadOverlayViewModel: The earlier deck's labels and review were not set aside - "), *kept);
        m_uploadError = FailureWords::say({.failed = QStringLiteral("Your new deck was saved, but the slide labels and review of your earlier deck "
                                                                    "could not be cleared"),
                                           .retry = QStringLiteral("upload the new deck again")},
                                          *kept);
        m_isUploading = false;
        Q_EMIT changed();
        co_return;
    }
    // Ready for the next opening: the panel shows its file button again.
    m_isUploading = false;
    m_uploadProgress.clear();
    Q_EMIT changed();
    Q_EMIT uploaded();
}

void PitchDeckUploadOverlayViewModel::fail(const QString &description)
{
    printUploadLine(QStringLiteral("❌"), QStringLiteral("Upload failed - ") + description);
    m_uploadError = QStringLiteral("Upload failed: ") + description;
    m_isUploading = false;
    Q_EMIT changed();
}
