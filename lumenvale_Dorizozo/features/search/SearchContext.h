// What the investor search model needs of the rest of the application: the backend client and
// signed-in user (the matching engine's context), the user's id at once for per-user keys, and
// the matching engine that a Match drives, the research queue the shortlist belongs to, and the
// founder's profile document that learns what the search writes into the founder's row. Tests
// build one over the embedded backend.
#pragma once

#include "services/matching/LLMMatchingService.h"
#include "services/matching/MatchingContext.h"
#include "services/profile/ProfileDocument.h"
#include "services/research/ResearchQueueStore.h"

#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

struct SearchContext
{
    MatchingContext session;
    // The signed-in user's id as known now, without asking the backend.
    std::function<std::optional<QUuid>()> currentUserId;
    QPointer<LLMMatchingService> engine;
    QPointer<ResearchQueueStore> queue;
    // Told what the search stored in the founder's row; none leaves the row's copy to its next load.
    QPointer<ProfileDocument> profile;
    // The user-defaults key (per user) a search model keeps its filters under: the search
    // screen's by default; a search of another screen keeps its own apart from the founder's.
    QString savedFiltersKey = QStringLiteral("SavedFilters");

    // The installed session's account, matching engine and profile document, and the research queue.
    static SearchContext fromAuthService();

    // The user-defaults key of this user ("SavedFilters_<ID>"); empty when nobody is signed in.
    QString userKey(const QString &key) const;
};
