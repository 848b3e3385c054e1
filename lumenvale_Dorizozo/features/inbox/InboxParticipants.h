// Pure helpers of the inbox loads: the canonical form of a LinkedIn profile link as the inbox
// compares it, recognising the founder among a conversation's participants, grouping
// participants, choosing whom a conversation shows as its partner, and turning stored message
// rows into conversation lines.
#pragma once

#include "features/inbox/InboxRecords.h"
#include "features/inbox/InboxRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class InboxParticipants
{
public:
    // Trimmed, lower case, without scheme, "www.", trailing slashes, member-id or urn tail,
    // query and fragment; absent for an absent link, possibly empty.
    static std::optional<QString> canonicalInboxProfileLink(const std::optional<QString> &link);

    // Drops the participants whose canonical link equals the founder's (both present).
    static QList<ChatParticipant> removeOwnerByLink(const QList<ChatParticipant> &participants,
                                                    const std::optional<QString> &ownerCanonicalLink);
    // Drops the participants whose trimmed name equals the founder's, ignoring case.
    static QList<ChatParticipant> removeOwnerByName(const QList<ChatParticipant> &participants, const QString &ownerName);
    // Keyed by chat_id, "unknown" for participants without one.
    static QHash<QString, QList<ChatParticipant>> groupParticipantsByChat(const QList<ChatParticipant> &participants);
    // Keyed by the name lower-cased and trimmed of spaces and tabs ("__nil_name__" without a name).
    static QHash<QString, QList<ChatParticipant>> groupParticipantsByName(const QList<ChatParticipant> &participants);
    static QString nameKey(const ChatParticipant &participant);
    static QStringList nonEmptyNames(const QStringList &names);
    static QList<ChatThreadInfo> threadsNotYetListed(const QList<ChatThreadInfo> &threads, const QSet<QString> &listedIds);
    static QList<NewMessage> newMessagesOfChat(const QList<NewMessage> &rows, const QString &chatId);
    static QList<QDateTime> creationDates(const QList<NewMessage> &rows,
                                          const std::function<std::optional<QDateTime>(const QString &)> &parse);
    // Lines of stored rows: rows without text are skipped; "left" (exactly) marks the partner.
    static QList<LinkedInMessage> convertStoredMessages(const QList<StoredMessage> &rows, const QString &partnerName);
    // The line of a draft row ("<Empty Draft>" without text) and of an unsent scheduled row.
    static LinkedInMessage draftLine(const MessageDraft &draft);
    static LinkedInMessage scheduledLine(const FetchedScheduledMessage &message);

    // One participant per name group, in the order of first appearance. The full load prefers
    // a non-empty public link over a member-id or urn link; the incremental fetch takes the
    // link that comes first in text order.
    enum class Representative { PreferPublicLink, FirstLinkInTextOrder };
    static QList<ChatParticipant> representatives(const QList<ChatParticipant> &participants, Representative rule);
};
