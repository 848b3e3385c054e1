// The signed-in founder's two stored research lists (the queue and the CSV screen's list) as
// decoded from their stored bytes, with the queue's index: what ResearchQueueStore installs
// after a read, made on a worker when the stored lists are long. A list an older release could
// not read and set aside under its key's ".unreadable" copy is read as well, and the people it
// holds that the list does not are added back.
#pragma once

#include "services/research/CombinedProfileData.h"
#include "services/research/InvestorData.h"
#include "services/research/ResearchQueueIndex.h"

#include <QByteArray>
#include <QList>

#include <optional>

struct StoredResearchLists
{
    // The stored values as read from the user defaults; none when nothing is stored.
    struct Bytes
    {
        std::optional<QByteArray> entries;
        std::optional<QByteArray> combinedProfiles;
        // The values kept under the keys' ".unreadable" copies; none when nothing is kept.
        std::optional<QByteArray> entriesSetAside;
        std::optional<QByteArray> combinedProfilesSetAside;

        // How long both lists are as JSON, packed or not.
        qsizetype size() const;
    };

    QList<InvestorData> entries;
    // Whether the stored queue could not be decoded (it reads as empty and is kept on its next save).
    bool entriesUnreadable = false;
    // Whether the queue's set-aside copy was read and its people are in entries: once the queue
    // is saved with them, the copy is no longer needed.
    bool entriesSetAsideRead = false;
    QList<CombinedProfileData> combinedProfiles;
    bool combinedProfilesUnreadable = false;
    bool combinedProfilesSetAsideRead = false;
    // The queue's index, when it was made with the read.
    std::optional<ResearchQueueIndex> index;

    // Decodes both lists, each with the people of its readable set-aside copy that it lacks
    // added after its own (compared by LinkedInProfileLink::keyOf); the index is left to the caller.
    static StoredResearchLists decode(const Bytes &bytes);
};
