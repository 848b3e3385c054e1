/*
 * Counts the queue's links in three hashes that must change together: entries per link as written,
 * entries per person, and written links per normalised form. add and remove adjust all of them,
 * and follow turns a difference between two lists into such calls. Each written link keeps its
 * computed keys, so a repeat or a removal need not parse the link again.
 */
#include "services/research/ResearchQueueIndex.h"

#include "platform/BackgroundRelease.h"
#include "services/research/LinkedInLinkNormalizers.h"
#include "services/research/LinkedInProfileLink.h"

#include <utility>

namespace {

// Lowers a count kept per key by one, dropping the key at zero.
void countDown(QHash<QString, qsizetype> &counts, const QString &key)
{
    const auto found = counts.find(key);
    if (found == counts.end())
        return;
    if (--found.value() == 0)
        counts.erase(found);
}

bool sameEntry(const InvestorData &one, const InvestorData &other)
{
    return one.id == other.id && one.linkedinLink == other.linkedinLink;
}

} // namespace

ResearchQueueIndex::Keys ResearchQueueIndex::Keys::of(const QString &link)
{
    return {LinkedInProfileLink::keyOf(link), normalizeLinkedInURL(link)};
}

ResearchQueueIndex ResearchQueueIndex::of(const QList<InvestorData> &entries)
{
    ResearchQueueIndex index;
    index.reserve(entries.size());
    for (qsizetype at = 0; at < entries.size(); ++at)
        index.add(entries.at(at).linkedinLink, at);
    return index;
}

void ResearchQueueIndex::reserve(qsizetype links)
{
    m_written.reserve(m_written.size() + links);
    m_people.reserve(m_people.size() + links);
    m_normalized.reserve(m_normalized.size() + links);
}

void ResearchQueueIndex::add(const QString &link, const Keys &keys, qsizetype at)
{
    Written &written = m_written[link];
    if (written.entries++ == 0) {
        written.keys = keys;
        written.firstAt = at;
        ++m_normalized[keys.normalized];
    }
    // Taken from the stored keys, not the passed ones, so that remove later counts down the same
    // person. This count rises with each entry, whereas the normalised one rises only with a
    // link's first.
    ++m_people[written.keys.person];
    ++m_entryCount;
}

void ResearchQueueIndex::add(const QString &link, qsizetype at)
{
    add(link, keysOf(link), at);
}

void ResearchQueueIndex::remove(const QString &link)
{
    const auto found = m_written.find(link);
    if (found == m_written.end())
        return;
    countDown(m_people, found->keys.person);
    --m_entryCount;
    if (--found->entries > 0)
        return;
    countDown(m_normalized, found->keys.normalized);
    m_written.erase(found);
}

void ResearchQueueIndex::follow(const QList<InvestorData> &before, const QList<InvestorData> &after)
{
    if (after.isEmpty()) {
        // A long queue's index is taken apart on a worker: on this thread it would hold the
        // window about as long as building it did.
        releaseInBackground(std::exchange(*this, ResearchQueueIndex{}));
        return;
    }
    // Needs an index that matches before. From A, B, C to A, C, D: A stays, B is removed, C
    // matches the second place, and D is added at 2. C's place hint still says 2 although it now
    // stands at 1.
    qsizetype kept = 0;
    for (const InvestorData &entry : before) {
        if (kept < after.size() && sameEntry(entry, after[kept]))
            ++kept;
        else
            remove(entry.linkedinLink);
    }
    for (qsizetype at = kept; at < after.size(); ++at)
        add(after[at].linkedinLink, at);
}

// Walks done rather than the queue. With two spellings of one normalised link and one other link
// queued, three are written; if done holds the first form and an unqueued link, 3 - 2 - 0 leaves
// 1.
qsizetype ResearchQueueIndex::pendingCount(const QSet<QString> &done) const
{
    qsizetype researched = 0;
    for (const QString &normalized : done)
        researched += m_normalized.value(normalized);
    return m_written.size() - researched;
}

ResearchQueueIndex::Keys ResearchQueueIndex::keysOf(const QString &link) const
{
    const auto found = m_written.constFind(link);
    if (found != m_written.cend())
        return found->keys;
    return Keys::of(link);
}

qsizetype ResearchQueueIndex::entriesOf(const QString &link) const
{
    const auto found = m_written.constFind(link);
    return found == m_written.cend() ? 0 : found->entries;
}

qsizetype ResearchQueueIndex::placeHint(const QString &link) const
{
    const auto found = m_written.constFind(link);
    return found == m_written.cend() ? -1 : found->firstAt;
}

void ResearchQueueIndex::setPlaceHint(const QString &link, qsizetype at)
{
    // find rather than operator[], which would insert a link without entries and raise the pending
    // count.
    const auto found = m_written.find(link);
    if (found != m_written.end())
        found->firstAt = at;
}
