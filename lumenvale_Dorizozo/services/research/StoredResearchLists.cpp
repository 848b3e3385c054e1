#include "services/research/StoredResearchLists.h"

#include <utility>

namespace {

template<typename Record>
QList<Record> decodeList(const std::optional<QByteArray> &stored, bool *unreadable)
{
    *unreadable = false;
    if (!stored)
        return {};
    Decoded<QList<Record>> decoded = Record::listFromJson(*stored);
    if (!decoded) {
        *unreadable = true;
        return {};
    }
    return std::move(decoded).value();
}

} // namespace

qsizetype StoredResearchLists::Bytes::size() const
{
    return (entries ? entries->size() : 0) + (combinedProfiles ? combinedProfiles->size() : 0);
}

StoredResearchLists StoredResearchLists::decode(const Bytes &bytes)
{
    StoredResearchLists lists;
    lists.entries = decodeList<InvestorData>(bytes.entries, &lists.entriesUnreadable);
    lists.combinedProfiles = decodeList<CombinedProfileData>(bytes.combinedProfiles, &lists.combinedProfilesUnreadable);
    return lists;
}
