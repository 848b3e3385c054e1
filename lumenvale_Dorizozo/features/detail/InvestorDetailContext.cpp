/*
 * Fills the context from the current account session.
 */
#include "features/detail/InvestorDetailContext.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"
#include "services/session/SessionServices.h"

InvestorDetailContext InvestorDetailContext::fromAuthService()
{
    InvestorDetailContext context;
    context.client = SessionServices::currentSession().supabase();
    // The user is looked up at each call, so a sign-out after the context was built is noticed;
    // the client, in contrast, is taken once here.
    context.currentUserId = []() -> std::optional<QUuid> {
        const AuthService &auth = SessionServices::currentSession();
        if (!auth.isAuthenticated() || !auth.currentUser())
            return std::nullopt;
        return UuidText::parse(auth.currentUser()->id);
    };
    return context;
}
