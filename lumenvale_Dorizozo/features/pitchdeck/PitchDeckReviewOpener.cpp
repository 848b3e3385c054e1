/*
 * Decides which pitch-deck panel a founder sees and announces it as a signal. openForSignedInUser
 * asks the storage for a deck and then the founder's row for a usable review, and emits one of
 * three requests; the end of an upload leads straight to the labelling request. The connections to
 * the real panels are made in shared alone, so an instance built directly emits its requests
 * without opening a panel.
 */
#include "features/pitchdeck/PitchDeckReviewOpener.h"

#include "features/pitchdeck/PitchDeckAnalysisOverlay.h"
#include "features/pitchdeck/PitchDeckAnalysisOverlayViewModel.h"
#include "features/pitchdeck/PitchDeckStorage.h"
#include "features/pitchdeck/PitchDeckUploadOverlay.h"
#include "features/pitchdeck/SlideLabelingOverlay.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "platform/backend/BackendClient.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QPointer>

namespace {

// Empty when nobody is signed in, and also when the user's id does not parse as a UUID.
std::optional<QUuid> reviewSignedInUserId()
{
    const std::optional<BackendUser> user = SessionServices::currentSession().currentUser();
    return user ? UuidText::parse(user->id) : std::nullopt;
}

// Whether the founder's row keeps a review with at least one usable slide.
QCoro::Task<bool> hasStoredReview(QUuid userId)
{
    const QPointer<BackendClient> backend = SessionServices::currentSession().supabase();
    if (!backend)
        co_return false;
    const auto response = co_await backend->from(QStringLiteral("onboarding_profiles"))
                              .select(QStringLiteral("pitch_deck_analysis"))
                              .eq(QStringLiteral("user_id"), UuidText::lower(userId))
                              .execute();
    if (!response || response->rows().isEmpty())
        co_return false;
    // The column holds the review as JSON text. A null or non-string value turns into an empty
    // string, which parses to no object and so counts as no review.
    const QJsonValue text = response->rows().first().toObject().value(QStringLiteral("pitch_deck_analysis"));
    const QJsonDocument document = QJsonDocument::fromJson(text.toString().toUtf8());
    co_return document.isObject() && !PitchDeckAnalysisOverlayViewModel::acceptedResults(document.object()).isEmpty();
}

} // namespace

PitchDeckReviewOpener &PitchDeckReviewOpener::shared()
{
    // The lambda runs on the first call only, so each request is connected once. The instance is
    // never deleted, which keeps it out of the destruction of statics at exit.
    static PitchDeckReviewOpener *instance = [] {
        auto *opener = new PitchDeckReviewOpener;
        connect(opener, &PitchDeckReviewOpener::resultsRequested, opener, [](const QUuid &userId) { PitchDeckAnalysisOverlay::shared().show(userId); });
        connect(opener, &PitchDeckReviewOpener::labellingRequested, opener, [](const QUuid &userId) { SlideLabelingOverlay::shared().show(userId); });
        connect(opener, &PitchDeckReviewOpener::uploadRequested, opener, [] { PitchDeckUploadOverlay::shared().show(); });
        return opener;
    }();
    return *instance;
}

PitchDeckReviewOpener::PitchDeckReviewOpener(QObject *parent)
    : QObject(parent)
{
    // The user is looked up when the notification arrives, not when the opener is built, so a
    // later sign-in counts.
    NotificationCenter::shared().observe(PitchDeckUploadOverlay::uploadCompleteNotification, this, [this](const QVariantMap &) {
        if (const auto userId = reviewSignedInUserId())
            Q_EMIT labellingRequested(*userId);
    });
}

QCoro::Task<> PitchDeckReviewOpener::openForSignedInUser()
{
    const std::optional<QUuid> userId = reviewSignedInUserId();
    if (!userId)
        co_return;
    // The opener may be destroyed while a lookup is awaited, so self is checked after each
    // co_await before a signal is emitted.
    QPointer<PitchDeckReviewOpener> self(this);
    const auto lookup = co_await PitchDeckStorage::ofSignedInUser().findDeck(*userId);
    if (!self)
        co_return;
    // Only a listing that succeeded and found no deck asks for an upload. A failed listing skips
    // the review query as well and falls through to labelling with reviewed still false.
    if (lookup && !lookup->deckName) {
        Q_EMIT uploadRequested();
        co_return;
    }
    // Seeing a review again needs neither new labels nor a new run.
    bool reviewed = false;
    if (lookup) {
        reviewed = co_await hasStoredReview(*userId);
        if (!self)
            co_return;
    }
    if (reviewed)
        Q_EMIT resultsRequested(*userId);
    else
        Q_EMIT labellingRequested(*userId);
}
