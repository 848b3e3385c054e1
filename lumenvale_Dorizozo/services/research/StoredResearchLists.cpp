#include "services/research/StoredResearchLists.h"

#include "services/research/StoredListText.h"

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

} // namespace

qsizetype StoredResearchLists::Bytes::size() const
{
    return (entries ? StoredListText::jsonSize(*entries) : 0) + (combinedProfiles ? StoredListText::jsonSize(*combinedProfiles) : 0);
}

StoredResearchLists StoredResearchLists::decode(const Bytes &bytes)
{
    StoredResearchLists lists;
    lists.entries = decodeList<InvestorData>(bytes.entries, &lists.entriesUnreadable);
    lists.combinedProfiles = decodeList<CombinedProfileData>(bytes.combinedProfiles, &lists.combinedProfilesUnreadable);
    return lists;
}
