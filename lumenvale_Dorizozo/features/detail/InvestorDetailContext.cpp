#include "features/detail/InvestorDetailContext.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"

InvestorDetailContext InvestorDetailContext::fromAuthService()
{
    InvestorDetailContext context;
    context.client = AuthService::shared().supabase();
    context.currentUserId = []() -> std::optional<QUuid> {
        const AuthService &auth = AuthService::shared();
        if (!auth.isAuthenticated() || !auth.currentUser())
            return std::nullopt;
        return UuidText::parse(auth.currentUser()->id);
    };
    return context;
}
