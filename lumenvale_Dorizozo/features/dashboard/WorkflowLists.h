// The fund-raising workflow's small list rules: orderings of score rows, membership filters over
// id sets, filter-name lists, the review rules for researched investors and the daily-limit text.
// Ids compare as UUIDs wherever they are UUID texts, so letter case never matters.
#pragma once

#include "features/dashboard/WorkflowRows.h"
#include "models/Investor.h"
#include "models/SupabaseProfile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace WorkflowLists {

// An id text as a comparison key: the UUID when it is one, else the text itself.
QString idKey(const QString &id);
QSet<QString> idKeys(const QStringList &ids);

// Highest score first; equal scores keep their order.
void sortMatchesByScore(QList<WorkflowRows::MatchedInvestor> &rows);
// Highest score first; equal scores by investor id ascending.
void sortMatchesByScoreThenId(QList<WorkflowRows::MatchedInvestor> &rows);

// The rows whose investor is among the ids and whose score is at least the threshold.
QList<WorkflowRows::MatchedInvestor> relevantMatches(const QList<WorkflowRows::MatchedInvestor> &rows, const QSet<QString> &idKeys,
                                                     double threshold);
// The rows whose investor has a LinkedIn link and is not researched yet, in their order.
QList<WorkflowRows::MatchedInvestor> researchableMatches(const QList<WorkflowRows::MatchedInvestor> &rows, const QSet<QString> &linkedIdKeys,
                                                         const QSet<QString> &processedIdKeys);

// Filter names of a list that are not excluded (exact text).
QStringList availableFilters(const QStringList &names, const QStringList &excluded);
// Suggestions that are not empty and are available (exact text); repeats kept.
QStringList acceptedSuggestions(const QStringList &suggestions, const QStringList &available);
// Each name at its first occurrence only.
QStringList uniqueFilterNames(const QStringList &names);
// A stored name list: split at "," (an industry name holding a comma kept whole), each part
// trimmed, empty parts dropped; absent reads empty.
QStringList nameList(const std::optional<QString> &stored);
// The stored form: joined by "," without spaces.
QString joinedNames(const QStringList &names);

// Whether a researched investor may be offered for review.
bool isSuitableForReview(const Investor &investor);
// A profile that research did not find, by its name or headline.
bool isProfileNotFoundEntry(const SupabaseProfile &profile);
// A not-found entry, or a profile whose company, position and summary hold no error text.
bool isProfileValid(const SupabaseProfile &profile);

// Distinct non-empty supabase ids of the review list.
QSet<QString> reviewIds(const QList<Investor> &investorsForReview);
// Investors whose id is in neither decision list.
QList<Investor> pendingReviewInvestors(const QList<Investor> &investorsForReview, const QStringList &approved,
                                       const QStringList &rejected);
// Every distinct investor of a non-empty review list decided.
bool allInvestorsReviewed(const QList<Investor> &investorsForReview, const QStringList &approved, const QStringList &rejected);

} // namespace WorkflowLists
