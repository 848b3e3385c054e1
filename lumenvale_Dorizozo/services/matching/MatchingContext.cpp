#include "services/matching/MatchingContext.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"

namespace {

QCoro::Task<std::optional<QUuid>> signedInUserOfAuthService()
{
    QPointer<AuthService> auth = &AuthService::shared();
    co_await auth->checkSession();
    if (!auth || !auth->isAuthenticated() || !auth->currentUser())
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
