/*
 * These helpers clean participant rows for the inbox loads and build conversation lines from
 * stored rows. They keep no state, and results come back as new lists or hashes, so the caller's
 * input stays untouched. Recognising the owner by link compares canonical forms, while grouping
 * and choosing representatives both go through nameKey, so the two agree on which participants
 * count as the same person. Lists keep the order of their input; the hashes promise no order of
 * keys.
 */
#include "features/inbox/InboxParticipants.h"

#include <algorithm>

namespace {

// Lower case, because profileBeforeTail looks for it in text that canonicalInboxProfileLink has
// already lower-cased.
const QString profileMarker = QStringLiteral("linkedin.com/in/");

QString withoutOneTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The marker and the part of the rest before the member-id or urn tail, when there is one.
std::optional<QString> profileBeforeTail(const QString &text)
{
    const qsizetype marker = text.indexOf(profileMarker);
    if (marker < 0)
        return std::nullopt;
    const QString rest = text.mid(marker + profileMarker.size());
    // The slash belongs to the search, so only an id after a profile name is cut:
    // "jane-doe/acoab1" gives "jane-doe", while "acoab1" directly behind the marker has no match
    // and stays whole.
    const qsizetype memberId = rest.indexOf(QStringLiteral("/acoa"), 0, Qt::CaseInsensitive);
    if (memberId >= 0)
        return profileMarker + withoutOneTrailingSlash(rest.left(memberId));
    const qsizetype urn = rest.indexOf(QStringLiteral("/urn:li:fs_miniiprofile:"), 0, Qt::CaseInsensitive);
    if (urn < 0)
        return std::nullopt;
    const QString part = withoutOneTrailingSlash(rest.left(urn));
    // With nothing in front of the urn the caller keeps its full text, since the bare marker would
    // no longer tell one person from another.
    if (part.isEmpty())
        return std::nullopt;
    return profileMarker + part;
}

QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool isMemberLink(const QString &link)
{
    // Works on the link as stored, not on its canonical form: the capitals are part of the match,
    // and lower-casing first would make "/ACoA" unfindable.
    return link.contains(QStringLiteral("/ACoA")) || link.contains(QStringLiteral("/urn:li:fs_mini"));
}

// The full load's representative order: a non-empty link first, then a public link, then text order.
bool publicLinkFirst(const ChatParticipant &a, const ChatParticipant &b)
{
    const QString left = a.profileLink.value_or(QString());
    const QString right = b.profileLink.value_or(QString());
    // Each test decides only where the two links differ, which keeps this a consistent order for
    // sorting. An absent link counts as empty, so links ending in "/in/ACoA1" and "/in/zoe" and a
    // missing one sort as zoe, ACoA1, missing.
    if (left.isEmpty() != right.isEmpty())
        return !left.isEmpty();
    if (isMemberLink(left) != isMemberLink(right))
        return !isMemberLink(left);
    return left < right;
}

// An absent link counts as empty text here and therefore sorts ahead of a filled one, the reverse
// of publicLinkFirst.
bool linkInTextOrder(const ChatParticipant &a, const ChatParticipant &b)
{
    return a.profileLink.value_or(QString()) < b.profileLink.value_or(QString());
}

} // namespace

std::optional<QString> InboxParticipants::canonicalInboxProfileLink(const std::optional<QString> &link)
{
    if (!link)
        return std::nullopt;
    QString text = link->trimmed().toLower();
    if (text.startsWith(QStringLiteral("https://")))
        text.remove(0, 8);
    else if (text.startsWith(QStringLiteral("http://")))
        text.remove(0, 7);
    if (text.startsWith(QStringLiteral("www.")))
        text.remove(0, 4);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (const std::optional<QString> profile = profileBeforeTail(text))
        text = *profile;
    // Both cuts keep the front of the text, so whichever of '?' and '#' stands first decides where
    // the link ends: "a#b?c" becomes "a#b" and then "a".
    const qsizetype query = text.indexOf(QLatin1Char('?'));
    if (query >= 0)
        text.truncate(query);
    const qsizetype fragment = text.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        text.truncate(fragment);
    return text;
}

QList<ChatParticipant> InboxParticipants::removeOwnerByLink(const QList<ChatParticipant> &participants,
                                                            const std::optional<QString> &ownerCanonicalLink)
{
    QList<ChatParticipant> kept;
    for (const ChatParticipant &participant : participants) {
        const std::optional<QString> link = canonicalInboxProfileLink(participant.profileLink);
        // The owner's link is compared as given, so the caller must pass it through
        // canonicalInboxProfileLink first. If either side is absent the participant stays.
        if (!(link && ownerCanonicalLink && *link == *ownerCanonicalLink))
            kept.append(participant);
    }
    return kept;
}

QList<ChatParticipant> InboxParticipants::removeOwnerByName(const QList<ChatParticipant> &participants, const QString &ownerName)
{
    QList<ChatParticipant> kept;
    for (const ChatParticipant &participant : participants) {
        // Only the participant's name is trimmed, so ownerName must arrive without surrounding
        // spaces. A missing name is compared as empty text.
        if (participant.profileName.value_or(QString()).trimmed().compare(ownerName, Qt::CaseInsensitive) != 0)
            kept.append(participant);
    }
    return kept;
}

QHash<QString, QList<ChatParticipant>> InboxParticipants::groupParticipantsByChat(const QList<ChatParticipant> &participants)
{
    QHash<QString, QList<ChatParticipant>> groups;
    for (const ChatParticipant &participant : participants)
        groups[participant.chatId.value_or(QStringLiteral("unknown"))].append(participant);
    return groups;
}

QString InboxParticipants::nameKey(const ChatParticipant &participant)
{
    // Lower-casing also covers the substitute for a missing name, so all nameless participants
    // share one key. Line breaks are not trimmed and remain part of the key.
    return trimmedOfSpacesAndTabs(participant.profileName.value_or(QStringLiteral("__NIL_NAME__")).toLower());
}

QHash<QString, QList<ChatParticipant>> InboxParticipants::groupParticipantsByName(const QList<ChatParticipant> &participants)
{
    QHash<QString, QList<ChatParticipant>> groups;
    for (const ChatParticipant &participant : participants)
        groups[nameKey(participant)].append(participant);
    return groups;
}

QList<ChatParticipant> InboxParticipants::representatives(const QList<ChatParticipant> &participants, Representative rule)
{
    // The hash has no dependable order, so the keys are listed separately as they first appear.
    QStringList keys;
    QHash<QString, QList<ChatParticipant>> groups;
    for (const ChatParticipant &participant : participants) {
        const QString key = nameKey(participant);
        if (!groups.contains(key))
            keys.append(key);
        groups[key].append(participant);
    }
    QList<ChatParticipant> chosen;
    for (const QString &key : std::as_const(keys)) {
        QList<ChatParticipant> members = groups.value(key);
        // The sort is stable, so members with equal links keep their input order and the earliest
        // one wins. A group exists only once a participant was added to it, which is why first()
        // always finds one.
        std::stable_sort(members.begin(), members.end(),
                         rule == Representative::PreferPublicLink ? publicLinkFirst : linkInTextOrder);
        chosen.append(members.first());
    }
    return chosen;
}

QStringList InboxParticipants::nonEmptyNames(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        if (!name.isEmpty())
            kept.append(name);
    }
    return kept;
}

QList<ChatThreadInfo> InboxParticipants::threadsNotYetListed(const QList<ChatThreadInfo> &threads, const QSet<QString> &listedIds)
{
    QList<ChatThreadInfo> fresh;
    for (const ChatThreadInfo &thread : threads) {
        // Only listedIds is consulted, so an id that occurs twice in threads is returned twice.
        if (!listedIds.contains(thread.id))
            fresh.append(thread);
    }
    return fresh;
}

QList<NewMessage> InboxParticipants::newMessagesOfChat(const QList<NewMessage> &rows, const QString &chatId)
{
    QList<NewMessage> ofChat;
    for (const NewMessage &row : rows) {
        if (row.chatId == chatId)
            ofChat.append(row);
    }
    return ofChat;
}

QList<QDateTime> InboxParticipants::creationDates(const QList<NewMessage> &rows,
                                                  const std::function<std::optional<QDateTime>(const QString &)> &parse)
{
    QList<QDateTime> dates;
    for (const NewMessage &row : rows) {
        // Unreadable dates are dropped, so the result can be shorter than rows and its positions
        // need not match theirs.
        if (const std::optional<QDateTime> date = parse(row.createdAt))
            dates.append(*date);
    }
    return dates;
}

QList<LinkedInMessage> InboxParticipants::convertStoredMessages(const QList<StoredMessage> &rows, const QString &partnerName)
{
    QList<LinkedInMessage> lines;
    for (const StoredMessage &row : rows) {
        if (!row.text)
            continue;
        LinkedInMessage line;
        // A new id is made at each conversion, so the same stored row gets another id next time
        // and lines cannot be matched by id across loads.
        line.id = QUuid::createUuid();
        line.isIncoming = row.senderSide == QStringLiteral("left");
        line.sender = line.isIncoming ? partnerName : QStringLiteral("You");
        line.content = *row.text;
        line.timestamp = row.timestampDisplay.value_or(QString());
        line.chatId = row.chatId;
        lines.append(line);
    }
    return lines;
}

LinkedInMessage InboxParticipants::draftLine(const MessageDraft &draft)
{
    LinkedInMessage line;
    // Unlike converted stored messages, the line keeps the row's own id, which ties it to its
    // draft. The timestamp is a fixed word, not a time to parse.
    line.id = draft.id;
    line.sender = QStringLiteral("You");
    line.content = draft.draftText.value_or(QStringLiteral("<Empty Draft>"));
    line.timestamp = QStringLiteral("Draft");
    line.chatId = draft.chatId;
    line.status = MessageStatus::Draft;
    return line;
}

LinkedInMessage InboxParticipants::scheduledLine(const FetchedScheduledMessage &message)
{
    LinkedInMessage line;
    line.id = message.id;
    line.sender = QStringLiteral("You");
    // The substitute stands in only for an absent text; a present but empty one is shown as it is.
    line.content = message.draftText.value_or(QStringLiteral("<Empty Scheduled Message>"));
    line.timestamp = QStringLiteral("Scheduled");
    line.chatId = message.chatId;
    line.status = MessageStatus::Scheduled;
    return line;
}
