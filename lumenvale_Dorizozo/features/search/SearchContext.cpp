/*
 * Fills the search's context from the installed session's services and derives per-user storage
 * keys from it.
 */
#include "features/search/SearchContext.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"

namespace {

std::optional<QUuid> currentUserIdOfAuthService()
{
    const AuthService &auth = SessionServices::currentSession();
    if (!auth.currentUser())
        return std::nullopt;
    return UuidText::parse(auth.currentUser()->id);
}

} // namespace

SearchContext SearchContext::fromAuthService()
{
    SearchContext context;
    context.session = MatchingContext::fromAuthService();
    // Stored as a function, not a value, so each call reads the user signed in at that moment.
    context.currentUserId = &currentUserIdOfAuthService;
    context.engine = &SessionServices::currentMatching();
    context.queue = &ResearchQueueStore::shared();
    return context;
}

// Callers must handle the empty key, which is also returned when no currentUserId function is set.
QString SearchContext::userKey(const QString &key) const
{
    const std::optional<QUuid> user = currentUserId ? currentUserId() : std::nullopt;
    if (!user)
        return {};
    return UuidText::userKey(key, *user);
}
