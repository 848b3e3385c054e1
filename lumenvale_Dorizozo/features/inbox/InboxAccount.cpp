/*
 * Adapts the auth service to the inbox's account interface, reading the session anew on each call
 * and caching nothing. The service is held by reference and must outlive this object.
 */
#include "features/inbox/InboxAccount.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"

AuthInboxAccount::AuthInboxAccount(AuthService &auth)
    : m_auth(auth)
{
}

BackendClient *AuthInboxAccount::client() const
{
    return m_auth.supabase();
}

std::optional<QUuid> AuthInboxAccount::userId() const
{
    const std::optional<BackendUser> user = m_auth.currentUser();
    return user ? UuidText::parse(user->id) : std::nullopt;
}

QString AuthInboxAccount::ownerFullName() const
{
    const std::optional<Profile> profile = m_auth.currentProfile();
    if (!profile)
        return {};
    // Trimming after the join drops the separator when one name is empty.
    return (profile->firstName + QLatin1Char(' ') + profile->lastName).trimmed();
}

QCoro::Task<std::optional<QString>> AuthInboxAccount::ownerLinkedInURL(QUuid userId)
{
    return m_auth.fetchOwnerLinkedInURL(userId);
}
