/*
 * Switches one link in or out of the shortlist, changing the research queue first and the model's
 * set of links second, so a refused change leaves the model as it was.
 */
#include "features/search/ShortlistToggle.h"

#include "features/search/ExploreInvestorsViewModel.h"
#include "platform/NotificationCenter.h"

namespace ShortlistToggle {

namespace {

bool isQueued(const ResearchQueueStore &queue, const QString &link)
{
    const QList<InvestorData> &entries = queue.entries();
    return std::any_of(entries.cbegin(), entries.cend(), [&](const InvestorData &entry) { return entry.linkedinLink == link; });
}

// An empty result from append() means that nothing was queued, and the model is then left alone.
Outcome addToShortlist(ExploreInvestorsViewModel &model, ResearchQueueStore &queue, const QString &link)
{
    if (isQueued(queue, link) || queue.append({InvestorData::pending(link)}).isEmpty())
        return Outcome::Unchanged;
    QSet<QString> links = model.addedInvestors();
    links.insert(link);
    model.setAddedInvestors(links);
    return Outcome::Added;
}

Outcome removeFromShortlist(ExploreInvestorsViewModel &model, ResearchQueueStore &queue, const QString &link)
{
    if (!queue.hasStoredQueue())
        return Outcome::Unchanged;
    queue.remove(link);
    QSet<QString> links = model.addedInvestors();
    links.remove(link);
    model.setAddedInvestors(links);
    return Outcome::Removed;
}

} // namespace

// The model's set, not the queue, decides the direction: a link that is queued but absent from the
// set goes to addToShortlist and ends as Unchanged. Trimming serves only the test for blank links;
// the link itself is passed on untrimmed.
Outcome toggle(ExploreInvestorsViewModel &model, const AngelInvestor &investor)
{
    ResearchQueueStore *queue = model.context().queue;
    if (!investor.linkedin || investor.linkedin->trimmed().isEmpty() || !queue || !queue->isSignedIn())
        return Outcome::Unchanged;
    const QString &link = *investor.linkedin;
    const Outcome outcome = model.addedInvestors().contains(link) ? removeFromShortlist(model, *queue, link)
                                                                  : addToShortlist(model, *queue, link);
    // Posted for removals as well as additions, despite its name.
    if (outcome != Outcome::Unchanged)
        NotificationCenter::shared().post(QStringLiteral("InvestorAddedToLonglist"));
    return outcome;
}

} // namespace ShortlistToggle
