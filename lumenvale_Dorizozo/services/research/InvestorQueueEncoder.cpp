#include "services/research/InvestorQueueEncoder.h"

#include <QJsonDocument>
#include <QSet>

QByteArray InvestorQueueEncoder::encode(const QList<InvestorData> &entries)
{
    // Room for a usual entry of each at once, so that a long queue is not copied as it grows.
    qsizetype room = 2;
    for (const InvestorData &entry : entries)
        room += entry.linkedinLink.size() + 150;
    QByteArray json;
    json.reserve(room);
    json.append('[');
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (index > 0)
            json.append(',');
        json.append(encodedEntry(entries.at(index)));
    }
    json.append(']');
    dropEntriesNoLongerQueued(entries);
    return json;
}

const QByteArray &InvestorQueueEncoder::encodedEntry(const InvestorData &entry)
{
    EncodedEntry &cached = m_encoded[entry.id];
    if (cached.json.isEmpty() || !(cached.entry == entry)) {
        cached.entry = entry;
        cached.json = QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact);
    }
    return cached.json;
}

void InvestorQueueEncoder::dropEntriesNoLongerQueued(const QList<InvestorData> &entries)
{
    // Removed entries linger until the cache holds twice the queue, then go all at once.
    if (m_encoded.size() <= 2 * entries.size() + 64)
        return;
    QSet<QUuid> queued;
    queued.reserve(entries.size());
    for (const InvestorData &entry : entries)
        queued.insert(entry.id);
    m_encoded.removeIf([&queued](const auto &cached) { return !queued.contains(cached.key()); });
}
