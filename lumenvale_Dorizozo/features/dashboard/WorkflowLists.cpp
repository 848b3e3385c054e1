/*
 * Supplies the workflow's pure list decisions: inputs are read, and a new list, set or verdict is
 * returned, except that the two sorts reorder the caller's rows in place. Id membership rests on
 * idKey, which gives different spellings of one UUID the same text. The review functions build on
 * that: both decision lists become key sets, and an investor counts as decided once its key is in
 * either. Filter names and error markers, by contrast, are compared with letter case.
 */
#include "features/dashboard/WorkflowLists.h"

#include "models/IndustryTable.h"
#include "models/UuidText.h"

#include <algorithm>

namespace WorkflowLists {

namespace {

const QString reviewNotFoundMarker = QStringLiteral("(Profile Not Found)");

// An absent field matches no marker. The search is case-sensitive, which is why the marker lists
// below spell out several variants.
bool containsAnyText(const std::optional<QString> &field, const QStringList &markers)
{
    if (!field)
        return false;
    return std::any_of(markers.cbegin(), markers.cend(), [&](const QString &marker) { return field->contains(marker); });
}

bool isDecided(const QString &key, const QSet<QString> &approved, const QSet<QString> &rejected)
{
    return approved.contains(key) || rejected.contains(key);
}

} // namespace

// Any set that is tested against these keys must be built with the same function; a raw upper-case
// UUID put into such a set would never be found.
QString idKey(const QString &id)
{
    if (const std::optional<QUuid> uuid = UuidText::parse(id))
        return UuidText::lower(*uuid);
    return id;
}

QSet<QString> idKeys(const QStringList &ids)
{
    QSet<QString> keys;
    keys.reserve(ids.size());
    for (const QString &id : ids)
        keys.insert(idKey(id));
    return keys;
}

void sortMatchesByScore(QList<WorkflowRows::MatchedInvestor> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.similarity_score > b.similarity_score; });
}

// Rows scored 0.9 for "b", 0.9 for "a" and 0.95 for "c" come out as c, a, b, whatever order the
// backend sent them in.
void sortMatchesByScoreThenId(QList<WorkflowRows::MatchedInvestor> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        if (a.similarity_score != b.similarity_score)
            return a.similarity_score > b.similarity_score;
        return a.investor_id < b.investor_id;
    });
}

// The set must already hold idKey texts, as only the row's side is converted here. The threshold
// is inclusive: at 0.7 a score of 0.7 stays and 0.69 goes.
QList<WorkflowRows::MatchedInvestor> relevantMatches(const QList<WorkflowRows::MatchedInvestor> &rows, const QSet<QString> &idKeys,
                                                     double threshold)
{
    QList<WorkflowRows::MatchedInvestor> kept;
    for (const auto &row : rows) {
        if (idKeys.contains(idKey(row.investor_id)) && row.similarity_score >= threshold)
            kept.append(row);
    }
    return kept;
}

// Both sets must hold idKey texts. An investor in both is left out, so finished research is not
// queued again.
QList<WorkflowRows::MatchedInvestor> researchableMatches(const QList<WorkflowRows::MatchedInvestor> &rows, const QSet<QString> &linkedIdKeys,
                                                         const QSet<QString> &processedIdKeys)
{
    QList<WorkflowRows::MatchedInvestor> kept;
    for (const auto &row : rows) {
        const QString key = idKey(row.investor_id);
        if (linkedIdKeys.contains(key) && !processedIdKeys.contains(key))
            kept.append(row);
    }
    return kept;
}

QStringList availableFilters(const QStringList &names, const QStringList &excluded)
{
    QStringList kept;
    for (const QString &name : names) {
        if (!excluded.contains(name))
            kept.append(name);
    }
    return kept;
}

QStringList acceptedSuggestions(const QStringList &suggestions, const QStringList &available)
{
    QStringList kept;
    for (const QString &suggestion : suggestions) {
        if (!suggestion.isEmpty() && available.contains(suggestion))
            kept.append(suggestion);
    }
    return kept;
}

// The set only answers whether a name was seen; the list carries the order, which a QSet does not
// keep.
QStringList uniqueFilterNames(const QStringList &names)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        kept.append(name);
    }
    return kept;
}

QStringList nameList(const std::optional<QString> &stored)
{
    return stored ? IndustryTable::splitNames(*stored) : QStringList();
}

QString joinedNames(const QStringList &names)
{
    return IndustryTable::joinNames(names);
}

bool isSuitableForReview(const Investor &investor)
{
    // The founder's own messages were never researched: nothing of theirs is the AI's to review.
    if (investor.hasOwnMessages())
        return false;
    if (investor.name == u"This investor is no longer active")
        return false;
    if (investor.name.contains(reviewNotFoundMarker))
        return false;
    // Any headline other than "N/A" settles the matter, whatever the company says. Only an "N/A"
    // headline lets the company decide, so "N/A" with an ordinary company is still suitable.
    if (investor.headline != u"N/A")
        return true;
    return investor.company != u"Profile No Longer Available";
}

bool isProfileNotFoundEntry(const SupabaseProfile &profile)
{
    static const QStringList markers = {QStringLiteral("Profile Not Found"), QStringLiteral("profile not found"),
                                        QStringLiteral("LinkedIn profile no longer exists"),
                                        QStringLiteral("linkedin profile no longer exists"), QStringLiteral("profile no longer exists")};
    return containsAnyText(profile.name, markers) || containsAnyText(profile.headline, markers);
}

bool isProfileValid(const SupabaseProfile &profile)
{
    // A not-found entry is accepted before the other fields are looked at, so error text in its
    // summary does not count against it. For any other profile, one marker in company, position or
    // summary makes it invalid, while absent fields do no harm.
    if (isProfileNotFoundEntry(profile))
        return true;
    static const QStringList markers = {QStringLiteral("profile not found"), QStringLiteral("linkedin profile no longer exists"),
                                        QStringLiteral("Profile not found"), QStringLiteral("profile no longer exists")};
    return !containsAnyText(profile.company, markers) && !containsAnyText(profile.current_position, markers)
        && !containsAnyText(profile.summary, markers);
}

QSet<QString> reviewIds(const QList<Investor> &investorsForReview)
{
    QSet<QString> keys;
    for (const Investor &investor : investorsForReview) {
        if (!investor.supabaseId().isEmpty())
            keys.insert(idKey(investor.supabaseId()));
    }
    return keys;
}

// Keeps the review list's order and its repeats: two entries with the same id are either both
// pending or both gone.
QList<Investor> pendingReviewInvestors(const QList<Investor> &investorsForReview, const QStringList &approved,
                                       const QStringList &rejected)
{
    const QSet<QString> approvedKeys = idKeys(approved);
    const QSet<QString> rejectedKeys = idKeys(rejected);
    QList<Investor> pending;
    for (const Investor &investor : investorsForReview) {
        if (!isDecided(idKey(investor.supabaseId()), approvedKeys, rejectedKeys))
            pending.append(investor);
    }
    return pending;
}

bool allInvestorsReviewed(const QList<Investor> &investorsForReview, const QStringList &approved, const QStringList &rejected)
{
    const QSet<QString> ids = reviewIds(investorsForReview);
    // all_of is true for an empty set, so without this check a list with nothing to review would
    // count as fully reviewed.
    if (investorsForReview.isEmpty())
        return false;
    const QSet<QString> approvedKeys = idKeys(approved);
    const QSet<QString> rejectedKeys = idKeys(rejected);
    // Repeats have collapsed into one key by now: entries A, B, B with A approved and B rejected
    // give true, and with B undecided give false.
    return std::all_of(ids.cbegin(), ids.cend(), [&](const QString &key) { return isDecided(key, approvedKeys, rejectedKeys); });
}

} // namespace WorkflowLists
