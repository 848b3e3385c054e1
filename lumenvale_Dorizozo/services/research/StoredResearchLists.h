// The signed-in founder's two stored research lists (the queue and the CSV screen's list) as
// decoded from their stored bytes, with the queue's index: what ResearchQueueStore installs
// after a read, made on a worker when the stored lists are long.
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

        // How long both lists are as JSON, packed or not.
        qsizetype size() const;
    };

    QList<InvestorData> entries;
    // Whether the stored queue could not be decoded (it reads as empty and is kept on its next save).
    bool entriesUnreadable = false;
    QList<CombinedProfileData> combinedProfiles;
    bool combinedProfilesUnreadable = false;
    // The queue's index, when it was made with the read.
    std::optional<ResearchQueueIndex> index;

    // Decodes both lists; the index is left to the caller.
    static StoredResearchLists decode(const Bytes &bytes);
};
