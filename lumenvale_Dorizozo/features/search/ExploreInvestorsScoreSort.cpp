// The fit-score ranking: the founder's matches cut at the threshold and ordered by score, then
// the directory rows of the ranked ids, a page at a time and in ranking order.
#include "features/search/ExploreInvestorsViewModel.h"

#include "features/search/BulkMatchRun.h"

#include "models/JsonRowReader.h"
#include "models/UuidText.h"
#include "services/infra/ConsoleLine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The id stays text here and is parsed only after the cut and the sort.
struct ScoreSortMatchRow
{
    QString investorId;
    double similarityScore = 0.0;
};

Decoded<ScoreSortMatchRow> matchedScoreFromRow(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ScoreSortMatchRow score;
    score.investorId = reader.requiredText(QStringLiteral("investor_id"));
    const std::optional<QJsonValue> value = reader.requiredValue(QStringLiteral("similarity_score"), QJsonValue::Double);
    reader.optionalFlag(QStringLiteral("is_match"));
    if (reader.failed())
        return reader.error();
    // The optional may be dereferenced only because a failed read has already returned above.
    score.similarityScore = value->toDouble();
    return score;
}

// Both directions include the threshold itself: with 70, a score of 70 passes either way. Every
// mode but GreaterThan is treated as "at most", so the caller must keep None out. A NaN score
// passes neither.
bool passesScoreCut(double score, ExploreInvestorsViewModel::ScoreFilterMode mode, double threshold)
{
    if (std::isnan(score))
        return false;
    return mode == ExploreInvestorsViewModel::ScoreFilterMode::GreaterThan ? score >= threshold : score <= threshold;
}

// Rows in the order of their ids in the page; rows of other ids after them.
void putInPageOrder(QList<AngelInvestor> &rows, const QList<QUuid> &page)
{
    // Looking positions up in a hash spares the sort a search through the page at each comparison.
    // For a page A, B, C and rows C, A the result is A, C.
    QHash<QUuid, qsizetype> positions;
    for (qsizetype position = 0; position < page.size(); ++position)
        positions.insert(page.at(position), position);
    const auto positionOf = [&positions](const AngelInvestor &investor) {
        return positions.value(investor.id, std::numeric_limits<qsizetype>::max());
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const AngelInvestor &a, const AngelInvestor &b) { return positionOf(a) < positionOf(b); });
}

} // namespace

// Builds the whole ranking of ids first and then loads only its first page of directory rows;
// later pages come through loadMoreScoreSortedInvestors. The sort order and threshold must be set
// beforehand, as rankScoreRows reads them from the members.
QCoro::Task<> ExploreInvestorsViewModel::prepareAndLoadScoreSortedInvestors()
{
    // Raising the generation makes list loads already under way outdated. After each wait the
    // number is compared again, so an older preparation cannot overwrite a newer one.
    const quint64 generation = ++m_listGeneration;
    QPointer<ExploreInvestorsViewModel> self = this;
    m_isPreparingScoreSort = true;
    m_isScoreSortActive = true;
    Q_EMIT scoreSortChanged();
    setInvestors({});
    // The offset counts into the ranked ids, so it goes back to zero together with the emptied
    // list.
    m_currentOffset = 0;
    // A page load dropped as outdated returns without lowering this flag. Left raised, it would
    // make loadMoreScoreSortedInvestors refuse the first page.
    setIsLoadingMore(false);
    setError(std::nullopt);

    const std::optional<QUuid> user = co_await m_context.session.signedInUser();
    if (!self || generation != m_listGeneration)
        co_return;
    if (!user) {
        setError(signedOutText());
        resetScoreSortState();
        co_return;
    }
    BackendQuery query(m_context.session.client, QStringLiteral("matched_investors"));
    // This order decides between equal scores, because the ranking sort is stable.
    query.select(QStringLiteral("investor_id, similarity_score, is_match"))
        .eq(QStringLiteral("user_id"), *user)
        .order(QStringLiteral("created_at"))
        .order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!self || generation != m_listGeneration)
        co_return;
    if (!rows.ok()) {
        failScoreSort(Failure::fromBackend(rows.error()));
        co_return;
    }
    const Decoded<QList<QUuid>> ranking = rankScoreRows(rows.value());
    if (!ranking) {
        failScoreSort(Failure::because(Failure::Cause::AnswerUnreadable, ranking.error().description()));
        co_return;
    }
    m_sortedMatchedInvestorIDs = ranking.value();
    // Counts the ids that survived the cut and could be parsed, not the rows received.
    m_totalScoreFilteredCount = ranking.value().size();
    setTotalCount(m_totalScoreFilteredCount);
    // Lowered before the first page is requested; from here on the wait is an ordinary page load.
    m_isPreparingScoreSort = false;
    Q_EMIT scoreSortChanged();
    if (m_totalScoreFilteredCount > 0)
        co_await loadMoreScoreSortedInvestors();
}

// Decodes, cuts, sorts and only then parses the ids. Scores 40, 90 and 70 with a threshold of 50
// in GreaterThan mode give the ids of 90 and 70, in that order unless ascending is chosen.
Decoded<QList<QUuid>> ExploreInvestorsViewModel::rankScoreRows(const QJsonArray &rows) const
{
    Decoded<QList<ScoreSortMatchRow>> scores = decodeRowArray<ScoreSortMatchRow>(rows, &matchedScoreFromRow);
    if (!scores)
        return scores.error();
    QList<ScoreSortMatchRow> kept = std::move(scores).value();
    // The cut needs both a threshold and a mode; with either missing, every decoded row is ranked.
    if (m_scoreFilterThreshold && m_scoreFilterMode != ScoreFilterMode::None) {
        const double threshold = *m_scoreFilterThreshold;
        const ScoreFilterMode mode = m_scoreFilterMode;
        kept.removeIf([&](const ScoreSortMatchRow &score) { return !passesScoreCut(score.similarityScore, mode, threshold); });
    }
    // Any order other than Ascending, None included, ranks the highest score first.
    const bool ascending = m_scoreSortOrder == ScoreSortOrder::Ascending;
    std::stable_sort(kept.begin(), kept.end(), [ascending](const ScoreSortMatchRow &a, const ScoreSortMatchRow &b) {
        return ascending ? a.similarityScore < b.similarityScore : a.similarityScore > b.similarityScore;
    });
    QList<QUuid> ranking;
    ranking.reserve(kept.size());
    for (const ScoreSortMatchRow &score : kept)
        if (const std::optional<QUuid> id = UuidText::parse(score.investorId))
            ranking.append(*id);
    return ranking;
}

// The message outlives the reset, which does not touch the error.
void ExploreInvestorsViewModel::failScoreSort(const Failure &failure)
{
    setError(FailureWords::say(investorsNotLoaded(), failure));
    resetScoreSortState();
}

// Takes the next slice of the ranking and appends its rows. With 120 ids and a page size of 50,
// the offsets would run 0, 50, 100, and the last page would hold 20. Without a ranking, or at its
// end, it does nothing.
QCoro::Task<> ExploreInvestorsViewModel::loadMoreScoreSortedInvestors()
{
    if (m_isLoadingMore || !m_sortedMatchedInvestorIDs || m_currentOffset >= m_totalScoreFilteredCount)
        co_return;
    // Read but not raised, since a further page belongs to the current list.
    const quint64 generation = m_listGeneration;
    QPointer<ExploreInvestorsViewModel> self = this;
    setIsLoadingMore(true);
    setError(std::nullopt);
    const QList<QUuid> page = m_sortedMatchedInvestorIDs->mid(m_currentOffset, pageSize);
    if (page.isEmpty()) {
        setIsLoadingMore(false);
        co_return;
    }
    BackendResult<QList<AngelInvestor>> fetched = co_await BulkMatchRun::fetchInvestorRows(m_context.session.client, page);
    // An outdated page leaves the loading flag alone, as it now belongs to the newer load.
    if (!self || generation != m_listGeneration)
        co_return;
    if (!fetched.ok()) {
        setError(FailureWords::say(investorsNotLoaded(), Failure::fromBackend(fetched.error())));
        setIsLoadingMore(false);
        co_return;
    }
    QList<AngelInvestor> rows = std::move(fetched).value();
    putInPageOrder(rows, page);
    // Advances by the ids asked for, not by the rows received, so an id without a directory row is
    // not requested again and the next slice starts in the right place.
    m_currentOffset += page.size();
    setInvestors(m_investors + rows);
    setIsLoadingMore(false);
}

// The ordinary list is reloaded only if the ranking was active, so a needless call costs no
// request.
void ExploreInvestorsViewModel::clearScoreSort()
{
    if (!m_isScoreSortActive)
        return;
    resetScoreSortState();
    loadInvestors();
}

// The rows, the offset and the error are left to the caller. The signal goes out last, when all
// the fields agree.
void ExploreInvestorsViewModel::resetScoreSortState()
{
    // A preparation still under way is dropped with the rest: its generation is out of date.
    m_isPreparingScoreSort = false;
    m_isScoreSortActive = false;
    m_scoreSortOrder = ScoreSortOrder::None;
    m_scoreFilterThreshold.reset();
    m_scoreFilterMode = ScoreFilterMode::None;
    m_sortedMatchedInvestorIDs.reset();
    m_totalScoreFilteredCount = 0;
    Q_EMIT scoreSortChanged();
}
