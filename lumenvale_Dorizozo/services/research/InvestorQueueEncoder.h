// The stored form of the research queue, kept entry by entry: an entry that has not changed
// since the last write reuses its encoded text, so a status change on a long queue encodes one
// entry instead of all of them. The result is byte for byte InvestorData::listToJson.
#pragma once

#include "services/research/InvestorData.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUuid>

class InvestorQueueEncoder
{
public:
    QByteArray encode(const QList<InvestorData> &entries);

private:
    struct EncodedEntry
    {
        InvestorData entry;
        QByteArray json;
    };

    const QByteArray &encodedEntry(const InvestorData &entry);
    void dropEntriesNoLongerQueued(const QList<InvestorData> &entries);

    QHash<QUuid, EncodedEntry> m_encoded;
};
