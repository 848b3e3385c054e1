#include "features/pitchdeck/PitchDeckReviewOpener.h"

#include "features/pitchdeck/PitchDeckStorage.h"
#include "features/pitchdeck/PitchDeckUploadOverlay.h"
#include "features/pitchdeck/SlideLabelingOverlay.h"
#include "models/UuidText.h"
#include "platform/NotificationCenter.h"
#include "services/auth/AuthService.h"

#include <QPointer>

namespace {

std::optional<QUuid> reviewSignedInUserId()
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    return user ? UuidText::parse(user->id) : std::nullopt;
}

} // namespace

PitchDeckReviewOpener &PitchDeckReviewOpener::shared()
{
    static PitchDeckReviewOpener *instance = [] {
        auto *opener = new PitchDeckReviewOpener;
        connect(opener, &PitchDeckReviewOpener::labellingRequested, opener, [](const QUuid &userId) { SlideLabelingOverlay::shared().show(userId); });
        connect(opener, &PitchDeckReviewOpener::uploadRequested, opener, [] { PitchDeckUploadOverlay::shared().show(); });
        return opener;
    }();
    return *instance;
}

PitchDeckReviewOpener::PitchDeckReviewOpener(QObject *parent)
    : QObject(parent)
{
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
    QPointer<PitchDeckReviewOpener> self(this);
    const auto lookup = co_await PitchDeckStorage::ofSignedInUser().findDeck(*userId);
    if (!self)
        co_return;
    if (lookup && !lookup->deckName)
        Q_EMIT uploadRequested();
    else
        Q_EMIT labellingRequested(*userId);
}
