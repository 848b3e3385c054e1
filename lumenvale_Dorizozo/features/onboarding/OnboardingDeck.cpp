// The pitch-deck operations of OnboardingViewModel: choosing by the file chooser or a drop, and
// the upload to the founder's folder of the "pitch-decks" bucket.
#include "features/onboarding/OnboardingViewModel.h"

#include "services/failure/FailureLog.h"
#include "models/UuidText.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/AnalyticsService.h"
#include "services/infra/ConsoleLine.h"
#include "services/infra/PitchDeckFile.h"
#include "services/infra/UserActionTracker.h"
#include "services/session/SessionServices.h"

#include <QFileInfo>
#include <QPointer>

#include <string_view>

namespace {

// The storage client's description of a failure, in the founder's words.
struct UploadErrorClass
{
    const char *needle;
    const char *consoleLine;
    const char *message;
};

constexpr UploadErrorClass uploadErrorClasses[] = {
    {"unauthorized", "ERROR TYPE: Authentication error (401)", "Authentication failed. Please try logging in again."},
    {"401", "ERROR TYPE: Authentication error (401)", "Authentication failed. Please try logging in again."},
    {"403", "ERROR TYPE: Permission denied (403)", "Permission denied. Please check your account permissions."},
    {"network", "ERROR TYPE: Network error", "Network error. Please check your connection and try again."},
    {"timeout", "ERROR TYPE: Network error", "Network error. Please check your connection and try again."},
};

QString upperUserId(const QString &userId)
{
    const std::optional<QUuid> id = UuidText::parse(userId);
    return id ? UuidText::upper(*id) : userId.toUpper();
}

} // namespace

void OnboardingViewModel::selectPitchDeck()
{
    printConsoleLine(QStringLiteral("\n=== PITCH DECK SELECTION STARTED ==="));
    printConsoleLine(QStringLiteral("Current upload state: ") + m_pitchDeckUploadState.describe());
    const std::optional<QString> picked = m_fileChooser ? m_fileChooser() : std::nullopt;
    if (!picked) {
        printConsoleLine(QStringLiteral("User cancelled file selection"));
        track(QStringLiteral("next_button_clicked"), 2, {{QStringLiteral("action"), QStringLiteral("pitch_deck_selection_cancelled")}});
    } else {
        printConsoleLine(QStringLiteral("Selected file: ") + *picked);
        acceptChosenDeck(*picked, false);
    }
    printConsoleLine(QStringLiteral("=== PITCH DECK SELECTION COMPLETED ===\n"));
}

bool OnboardingViewModel::dropPitchDeck(const QList<QUrl> &urls)
{
    printConsoleLine(QStringLiteral("PitchDeckUploaderView: Files dropped"));
    if (m_pitchDeckUploadState.is(PitchDeckUploadState::Kind::Uploading)) {
        printConsoleLine(QStringLiteral("PitchDeckUploaderView: Ignoring drop - upload in progress"));
        return false;
    }
    const auto local = std::find_if(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
    if (local == urls.cend()) {
        printConsoleLine(QStringLiteral("PitchDeckUploaderView: No file provider found"));
        return false;
    }
    return acceptChosenDeck(local->toLocalFile(), true);
}

bool OnboardingViewModel::acceptChosenDeck(const QString &path, bool fromDrop)
{
    const QString problem = PitchDeckFile::problem(path);
    const QString fileName = QFileInfo(path).fileName();
    if (!problem.isEmpty()) {
        printConsoleLine(QStringLiteral("ERROR: ") + problem + QStringLiteral(": ") + path);
        if (hasChosenDeck()) {
            // The refused file replaces nothing: the deck chosen before stays, and the founder
            // reads why the new one was not taken.
            m_deckRefusal = QStringLiteral("%1 was not taken: %2. Your chosen deck is kept.").arg(fileName.isEmpty() ? path : fileName, problem);
            Q_EMIT changed();
        } else {
            setPitchDeckUploadState(PitchDeckUploadState::failure(problem));
        }
        track(QStringLiteral("next_button_clicked"), 2,
              {{QStringLiteral("action"), QStringLiteral("pitch_deck_upload_failed")}, {QStringLiteral("reason"), QStringLiteral("file_check_failed")}, {QStringLiteral("error"), problem}});
        return false;
    }
    const double sizeMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    printConsoleLine(QStringLiteral("File size: %1 bytes (%2 MB)").arg(QFileInfo(path).size()).arg(sizeMb, 0, 'f', 2));
    if (fromDrop)
        printConsoleLine(QStringLiteral("PitchDeckUploaderView: Successfully loaded dropped file: ") + fileName);
    m_chosenDeckPath = path;
    setPitchDeckUploadState(PitchDeckUploadState::selected(path));
    printConsoleLine(QStringLiteral("SUCCESS: File selected and validated"));
    track(QStringLiteral("next_button_clicked"), 2,
          {{QStringLiteral("action"), QStringLiteral("pitch_deck_selected")}, {QStringLiteral("file_name"), fileName}, {QStringLiteral("file_size_mb"), sizeMb}});
    return true;
}

QString OnboardingViewModel::failureMessage(const Failure &refused) const
{
    // A server that cannot be reached is a network error, whatever words the client gave it.
    const bool unreachable = refused.cause == Failure::Cause::BackendUnreachable;
    for (const UploadErrorClass &errorClass : uploadErrorClasses) {
        if (FailureLog::mentions(refused, QLatin1String(errorClass.needle)) || (unreachable && errorClass.needle == std::string_view("network"))) {
            printConsoleLine(QLatin1String(errorClass.consoleLine));
            return QLatin1String(errorClass.message);
        }
    }
    printConsoleLine(QStringLiteral("ERROR TYPE: Unknown error"));
    return QStringLiteral("Upload failed: ")
        + FailureWords::reason({.failed = QStringLiteral("Upload failed"), .retry = QStringLiteral("upload it again")}, refused);
}

QCoro::Task<> OnboardingViewModel::uploadPitchDeck(QString path, QString userId)
{
    QPointer<OnboardingViewModel> self(this);
    printConsoleLine(QStringLiteral("\n=== PITCH DECK UPLOAD STARTED ==="));
    printConsoleLine(QStringLiteral("File: ") + path);
    printConsoleLine(QStringLiteral("User ID: ") + userId);
    setPitchDeckUploadState(PitchDeckUploadState::uploading());
    const QString fileName = QFileInfo(path).fileName();
    PitchDeckFile::Contents contents = PitchDeckFile::read(path);
    // A file the founder chose is refused in words of its own; a refused upload has its failure.
    std::optional<Failure> refused;
    if (contents.error.isEmpty()) {
        const QString storagePath = PitchDeckFile::storagePath(userId, fileName);
        printConsoleLine(QStringLiteral("- Original filename: ") + fileName);
        printConsoleLine(QStringLiteral("- Storage path: ") + storagePath);
        printConsoleLine(QStringLiteral("- File size: %1 bytes").arg(contents.bytes.size()));
        BackendResult<QJsonObject> uploaded(BackendError::network(QStringLiteral("The backend is not available")));
        if (BackendClient *client = SessionServices::currentSession().supabase())
            uploaded = co_await client->storage().upload(PitchDeckFile::bucket, storagePath, contents.bytes, PitchDeckFile::uploadOptions());
        if (!self)
            co_return;
        if (uploaded) {
            printConsoleLine(QStringLiteral("✓ Upload successful!"));
            setPitchDeckUploadState(PitchDeckUploadState::success(fileName));
            AnalyticsService::shared().logEvent(QStringLiteral("pitch_deck_uploaded"),
                                                {{QStringLiteral("user_id"), upperUserId(userId)}, {QStringLiteral("file_name"), fileName},
                                                 {QStringLiteral("file_size"), contents.bytes.size()}});
            printConsoleLine(QStringLiteral("=== PITCH DECK UPLOAD COMPLETED ===\n"));
            co_return;
        }
        // The server's own words stay the detail: the kinds of refusal are told by them.
        refused = Failure::because(Failure::fromBackend(uploaded.error()).cause, uploaded.error().description());
    }
    // A file that could not be read is said in the founder's words already; the log takes them as its detail.
    const Failure logged = refused ? *refused : Failure::because(Failure::Cause::FileUnreadable, contents.error);
    printConsoleLine(QStringLiteral("ERROR: Pitch deck upload failed"));
    FailureLog::print(QStringLiteral("Error description: "), logged);
    setPitchDeckUploadState(PitchDeckUploadState::failure(refused ? failureMessage(*refused) : contents.error));
    AnalyticsService::shared().logEvent(QStringLiteral("pitch_deck_upload_failed"),
                                        {{QStringLiteral("user_id"), upperUserId(userId)},
                                         {QStringLiteral("error_type"), refused ? QStringLiteral("BackendError") : QStringLiteral("FileError")}});
    printConsoleLine(QStringLiteral("=== PITCH DECK UPLOAD COMPLETED ===\n"));
}
