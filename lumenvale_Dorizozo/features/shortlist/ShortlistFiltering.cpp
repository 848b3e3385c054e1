/*
 * Works out which investors the shortlist lists and in what order, logging the counts on the way.
 * filteredInvestors() first drops the loaded investors that rejectionReason() names a reason for,
 * then appends the placeholders the search finds, then applies the score threshold and order if
 * score sorting is active, and otherwise sorts by activity and name. Until the end it handles
 * pointers into the caller's lists, and copiedRows() makes the real copies. listedCount() uses the
 * same role and location rules, so its number can be compared with the filtered one.
 */
#include "features/shortlist/ShortlistFiltering.h"

#include "services/infra/ConsoleLine.h"

#include <QMap>

#include <functional>

#include <algorithm>
#include <numeric>
#include <tuple>

namespace {

const QString shortlistInactiveHeadline = QStringLiteral("This investor is no longer active");
const QString filterLogPrefix = QStringLiteral("🔍 [INVESTOR TABLE FILTER] ");
const QString filterLogSeparator = QString(59, QChar(0x2500));

void printFinalCount(qsizetype count)
{
    printConsoleLine(filterLogPrefix + QStringLiteral("FINAL COUNT: %1 investors").arg(count));
    printConsoleLine(filterLogSeparator);
}

// The display headline is tried first. A profile summary that is present then decides alone: if it
// holds "-", the row has no role even when the plain summary has text, which counts only where
// there is no profile summary.
bool hasRole(const Investor &investor)
{
    using ShortlistFiltering::isMeaningfulText;
    if (isMeaningfulText(investor.displayHeadline))
        return true;
    if (investor.profileSummary)
        return isMeaningfulText(*investor.profileSummary);
    return isMeaningfulText(investor.summary);
}

// Rows ordered by a precomputed key; equal keys keep their order. The rows are pointed at, not
// copied: a long shortlist is copied once, when the result is made.
template<typename Key>
QList<const Investor *> stablySorted(const QList<const Investor *> &rows, const std::function<Key(const Investor &)> &keyOf)
{
    // Each key is made once per row here; made inside the comparison, it would be worked out again
    // for every pair compared, including the name normalisation.
    QList<Key> keys;
    keys.reserve(rows.size());
    for (const Investor *row : rows)
        keys.append(keyOf(*row));
    // Positions are sorted instead of rows, so that keys and rows keep matching by index. Keys 3,
    // 1, 2 give the order 1, 2, 0: the second row comes first, then the third, then the first.
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) { return keys[left] < keys[right]; });
    QList<const Investor *> sorted;
    sorted.reserve(rows.size());
    for (const qsizetype index : order)
        sorted.append(rows[index]);
    return sorted;
}

// Both ways out of filteredInvestors() end here, so the final count is logged once per
// computation.
QList<Investor> copiedRows(const QList<const Investor *> &rows)
{
    printFinalCount(rows.size());
    QList<Investor> copies;
    copies.reserve(rows.size());
    for (const Investor *row : rows)
        copies.append(*row);
    return copies;
}

void printRejections(const QMap<QString, qsizetype> &reasons)
{
    if (reasons.isEmpty())
        return;
    QList<std::pair<QString, qsizetype>> counted;
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        counted.append({it.key(), it.value()});
    // The map hands the reasons over in alphabetical order, and the stable sort keeps that order
    // between reasons with equal counts.
    std::stable_sort(counted.begin(), counted.end(), [](const auto &left, const auto &right) { return left.second > right.second; });
    printConsoleLine(filterLogPrefix + QStringLiteral("Filtered out reasons:"));
    for (const auto &[reason, count] : counted)
        printConsoleLine(QStringLiteral("   - %1: %2").arg(reason).arg(count));
}

} // namespace

namespace ShortlistFiltering {

ScoreSettings ScoreSettings::of(const InvestorTableViewModel &viewModel)
{
    return {viewModel.isScoreSortActive(), viewModel.scoreSortOrder(), viewModel.scoreFilterThreshold(), viewModel.scoreFilterMode()};
}

bool isMeaningfulText(const QString &text)
{
    static const QStringList empties = {QStringLiteral("-"), QStringLiteral("N/A"), QStringLiteral("null"), QStringLiteral("nil"),
                                        QStringLiteral("undefined")};
    // Only the surrounding space is ignored, not letter case: " N/A " counts as empty, while "n/a"
    // counts as text.
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && !empties.contains(trimmed);
}

bool matchesSearch(const Investor &investor, const QString &searchQuery)
{
    return investor.name.contains(searchQuery, Qt::CaseInsensitive) || investor.reasonToInvest.contains(searchQuery, Qt::CaseInsensitive);
}

std::optional<QString> rejectionReason(const Investor &investor, const QString &searchQuery)
{
    const bool role = hasRole(investor);
    const bool location = isMeaningfulText(investor.displayLocation);
    // Role and location are tested before the search, so a row lacking either is counted under
    // that reason whether or not the search would have found it.
    if (!role)
        return location ? QStringLiteral("No role/description") : QStringLiteral("No role AND no location");
    if (!location)
        return QStringLiteral("No location");
    if (!searchQuery.isEmpty() && !matchesSearch(investor, searchQuery))
        return QStringLiteral("Search query mismatch");
    return std::nullopt;
}

bool passesScoreFilter(const Investor &investor, double threshold, InvestorTableViewModel::ScoreFilterMode mode)
{
    const std::optional<double> score = investor.finalSimilarityScore();
    // A row with the founder's own messages was never scored: no fit filter takes it.
    if (!score || investor.hasOwnMessages())
        return false;
    switch (mode) {
    case InvestorTableViewModel::ScoreFilterMode::GreaterThan:
        return *score >= threshold;
    case InvestorTableViewModel::ScoreFilterMode::LessThan:
        return *score <= threshold;
    case InvestorTableViewModel::ScoreFilterMode::None:
        break;
    }
    return true;
}

qsizetype listedCount(const QList<Investor> &investors, const QList<Investor> &placeholders)
{
    // The empty search text switches the search test off, leaving role and location as the only
    // grounds for rejection. Placeholders are counted without a test, just as filteredInvestors()
    // does not ask them for a role or location.
    return placeholders.size() + std::count_if(investors.cbegin(), investors.cend(), [](const Investor &investor) {
               return !rejectionReason(investor, QString()).has_value();
           });
}

QList<Investor> filteredInvestors(const QList<Investor> &investors, const QList<Investor> &placeholders,
                                  const QString &searchQuery, const ScoreSettings &score)
{
    printConsoleLine(filterLogSeparator);
    printConsoleLine(filterLogPrefix + QStringLiteral("Starting filteredInvestors computation"));
    printConsoleLine(filterLogPrefix + QStringLiteral("Total investors to filter: %1").arg(investors.size()));
    // The pointers lead into the two lists passed in, which must stay unchanged until copiedRows()
    // has run.
    QList<const Investor *> rows;
    rows.reserve(investors.size() + placeholders.size());
    QMap<QString, qsizetype> reasons;
    for (const Investor &investor : investors) {
        const std::optional<QString> reason = rejectionReason(investor, searchQuery);
        if (reason)
            ++reasons[*reason];
        else
            rows.append(&investor);
    }
    printConsoleLine(filterLogPrefix + QStringLiteral("After field validation: %1 investors passed").arg(rows.size()));
    printRejections(reasons);
    const qsizetype validated = rows.size();
    // Placeholders skip rejectionReason(), which would drop those without a role or location; only
    // the search applies to them here.
    for (const Investor &placeholder : placeholders) {
        if (searchQuery.isEmpty() || matchesSearch(placeholder, searchQuery))
            rows.append(&placeholder);
    }
    printConsoleLine(filterLogPrefix + QStringLiteral("Profile Not Found entries: %1").arg(rows.size() - validated));
    printConsoleLine(filterLogPrefix + QStringLiteral("Combined total: %1").arg(rows.size()));

    using Order = InvestorTableViewModel::ScoreSortOrder;
    if (score.isScoreSortActive) {
        printConsoleLine(filterLogPrefix + QStringLiteral("Score filtering is ACTIVE"));
        // The threshold reaches placeholders too: one without a score is dropped here, as is any
        // row with the founder's own messages.
        if (score.threshold && score.mode != InvestorTableViewModel::ScoreFilterMode::None) {
            const qsizetype before = rows.size();
            rows.removeIf([&](const Investor *row) { return !passesScoreFilter(*row, *score.threshold, score.mode); });
            printConsoleLine(filterLogPrefix + QStringLiteral("Score filter applied: %1 → %2").arg(before).arg(rows.size()));
        }
        // With no order chosen, the rows that passed the threshold fall through to the default
        // sorting below.
        if (score.order != Order::None) {
            printConsoleLine(filterLogPrefix + QStringLiteral("Sorting by score: ")
                             + (score.order == Order::Ascending ? QStringLiteral("ascending") : QStringLiteral("descending")));
            // The sort always runs upwards, so descending order negates the scores: 80 and 60
            // become -80 and -60, which puts 80 first.
            const double sign = score.order == Order::Ascending ? 1.0 : -1.0;
            // The rows with the founder's own messages have no fit: after the scored rows, by name.
            return copiedRows(stablySorted<std::tuple<bool, double, QString>>(rows, [sign](const Investor &row) {
                // The leading true sorts after false whatever the sign, so these rows stay at the
                // end in both directions.
                if (row.hasOwnMessages())
                    return std::tuple<bool, double, QString>(true, 0.0, row.name.normalized(QString::NormalizationForm_C));
                // A row without a score counts as 0, which can happen when no threshold was
                // applied. The empty name leaves rows with equal scores in the order they came in.
                return std::tuple<bool, double, QString>(false, sign * row.finalSimilarityScore().value_or(0.0), QString());
            }));
        }
    }
    printConsoleLine(filterLogPrefix + QStringLiteral("Using default sorting"));
    // Inactive rows last; then names in code-point order after canonical normalisation.
    return copiedRows(stablySorted<std::pair<bool, QString>>(rows, [](const Investor &row) {
        return std::pair<bool, QString>(row.headline.contains(shortlistInactiveHeadline), row.name.normalized(QString::NormalizationForm_C));
    }));
}

} // namespace ShortlistFiltering
