#include "services/research/StoredResearchLists.h"

#include "services/research/LinkedInProfileLink.h"
#include "services/research/StoredListText.h"

#include <QSet>

#include <utility>

namespace {

template<typename Record>
QList<Record> decodeList(const std::optional<QByteArray> &stored, bool *unreadable)
{
    *unreadable = false;
    if (!stored)
        return {};
    // A damaged packed value reads as empty text, which is no list either.
    Decoded<QList<Record>> decoded = Record::listFromJson(StoredListText::unpack(*stored).value_or(QByteArray()));
    if (!decoded) {
        *unreadable = true;
        return {};
    }
    return std::move(decoded).value();
}

QString linkOf(const InvestorData &entry)
{
    return entry.linkedinLink;
}

QString linkOf(const CombinedProfileData &row)
{
    return row.linkedinUrl;
}

// Adds to list the records of the set-aside copy whose people it does not hold yet, the first
// record of a person only; true when the copy could be read.
template<typename Record>
bool addSetAside(QList<Record> &list, const std::optional<QByteArray> &setAside)
{
    if (!setAside)
        return false;
    bool unreadable = false;
    const QList<Record> kept = decodeList<Record>(setAside, &unreadable);
    if (unreadable)
        return false;
    QSet<QString> people;
    people.reserve(list.size() + kept.size());
    for (const Record &record : std::as_const(list))
        people.insert(LinkedInProfileLink::keyOf(linkOf(record)));
    for (const Record &record : kept) {
        const QString person = LinkedInProfileLink::keyOf(linkOf(record));
        if (people.contains(person))
            continue;
        people.insert(person);
        list.append(record);
    }
    return true;
}

qsizetype sizeOf(const std::optional<QByteArray> &stored)
{
    return stored ? StoredListText::jsonSize(*stored) : 0;
}

} // namespace

qsizetype StoredResearchLists::Bytes::size() const
{
    return sizeOf(entries) + sizeOf(combinedProfiles) + sizeOf(entriesSetAside) + sizeOf(combinedProfilesSetAside);
}

StoredResearchLists StoredResearchLists::decode(const Bytes &bytes)
{
    StoredResearchLists lists;
    lists.entries = decodeList<InvestorData>(bytes.entries, &lists.entriesUnreadable);
    lists.combinedProfiles = decodeList<CombinedProfileData>(bytes.combinedProfiles, &lists.combinedProfilesUnreadable);
    lists.entriesSetAsideRead = addSetAside(lists.entries, bytes.entriesSetAside);
    lists.combinedProfilesSetAsideRead = addSetAside(lists.combinedProfiles, bytes.combinedProfilesSetAside);
    return lists;
}
