// What the investor search model needs of the rest of the application: the backend client and
// signed-in user (the matching engine's context), the user's id at once for per-user keys, and
// the matching engine that a Match drives. Tests build one over the embedded backend.
#pragma once

#include "services/matching/LLMMatchingService.h"
#include "services/matching/MatchingContext.h"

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

    // The account service's session and the shared matching engine.
    static SearchContext fromAuthService();

    // The user-defaults key of this user ("SavedFilters_<ID>"); empty when nobody is signed in.
    QString userKey(const QString &key) const;
};
