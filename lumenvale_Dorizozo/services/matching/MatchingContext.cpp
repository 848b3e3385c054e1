#include "services/matching/MatchingContext.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"

namespace {

bool isSignedInToAuthService(const AuthService *auth)
{
    return auth && auth->isAuthenticated() && auth->currentUser();
}

// The account service keeps its user in step with every sign-in, sign-out and session check,
// and the client refreshes the tokens of each request itself: a known user is taken as it is.
// Only while nobody is signed in is the session checked, since the restore at start-up may
// still be under way.
QCoro::Task<std::optional<QUuid>> signedInUserOfAuthService()
{
    QPointer<AuthService> auth = &AuthService::shared();
    if (!isSignedInToAuthService(auth))
        co_await auth->checkSession();
    if (!isSignedInToAuthService(auth))
        co_return std::nullopt;
    co_return UuidText::parse(auth->currentUser()->id);
}

} // namespace

MatchingContext MatchingContext::fromAuthService()
{
    MatchingContext context;
    context.client = AuthService::shared().supabase();
    context.signedInUser = &signedInUserOfAuthService;
    return context;
}
