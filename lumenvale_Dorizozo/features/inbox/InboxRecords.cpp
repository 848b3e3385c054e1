/*
 * Maps each agent type to its display name and back; the reverse lookup tries only the listed
 * types, so an unlisted one is never found.
 */
#include "features/inbox/InboxRecords.h"

QString inboxAgentName(InboxAgentType type)
{
    return type == InboxAgentType::Draft ? QStringLiteral("Draft Responses") : QStringLiteral("Send Drafts");
}

std::optional<InboxAgentType> inboxAgentFromName(const QString &name)
{
    for (InboxAgentType type : allInboxAgentTypes()) {
        if (inboxAgentName(type) == name)
            return type;
    }
    return std::nullopt;
}

QList<InboxAgentType> allInboxAgentTypes()
{
    return {InboxAgentType::Draft, InboxAgentType::Send};
}
