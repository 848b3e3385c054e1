// What the investor search model needs of the rest of the application: the backend client and
// signed-in user (the matching engine's context), the user's id at once for per-user keys, and
// the matching engine that a Match drives, and the research queue the shortlist belongs to.
// Tests build one over the embedded backend.
#pragma once

#include "services/matching/LLMMatchingService.h"
#include "services/matching/MatchingContext.h"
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
    // The user-defaults key (per user) a search model keeps its filters under: the search
    // screen's by default; a search of another screen keeps its own apart from the founder's.
    QString savedFiltersKey = QStringLiteral("SavedFilters");

    // The account service's session, the shared matching engine and research queue.
    static SearchContext fromAuthService();

    // The user-defaults key of this user ("SavedFilters_<ID>"); empty when nobody is signed in.
    QString userKey(const QString &key) const;
};
