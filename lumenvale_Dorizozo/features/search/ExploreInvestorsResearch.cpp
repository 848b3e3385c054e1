// The research results of the founder's profiles, polled while the screen is open, the link
// form they are keyed by, and whether the founder has any fit score; and the Match's entry.
#include "features/search/ExploreInvestorsViewModel.h"

#include "features/search/BulkMatchRun.h"
#include "models/JsonRowReader.h"
#include "platform/DelayScale.h"
#include "services/infra/ConsoleLine.h"

namespace {

// The search for this text is case-sensitive, and a link that does not hold it is never cut.
const QString linkedInProfileMarker = QStringLiteral("linkedin.com/in/");

// Only the profile link is demanded of a row; a missing score or reason leaves its field empty.
// The reader is asked for a failure once, after all three reads.
Decoded<ExploreInvestorsViewModel::ProcessedInvestorData> processedProfileFromRow(const QJsonObject &row)
{
    JsonRowReader reader(row);
    ExploreInvestorsViewModel::ProcessedInvestorData data;
    data.profileUrl = reader.requiredText(QStringLiteral("profile_url"));
    data.finalSimilarityScore = reader.optionalNumber(QStringLiteral("final_similarity_score"));
    data.shortReason = reader.optionalText(QStringLiteral("short_reason"));
    if (reader.failed())
        return reader.error();
    return data;
}

} // namespace

QString ExploreInvestorsViewModel::normalizeLinkedInURL(const QString &link)
{
    QString text = link.trimmed();
    text.remove(QStringLiteral("https://"));
    text.remove(QStringLiteral("http://"));
    if (!text.startsWith(linkedInProfileMarker) && !text.startsWith(QStringLiteral("www.") + linkedInProfileMarker)) {
        // Reached when something else stands before the marker, such as a country subdomain. Text
        // without the marker gives -1 and stays uncut.
        const qsizetype marker = text.indexOf(linkedInProfileMarker);
        if (marker >= 0)
            text = text.mid(marker);
    }
    // Takes off one slash at most.
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The filter clauses are built at the moment of the call, from the filters as they then stand.
QCoro::Task<> ExploreInvestorsViewModel::matchAllFilteredInvestors(int quota)
{
    return BulkMatchRun::run(m_context, buildFilterClauses(), quota);
}

QCoro::Task<std::optional<QList<QUuid>>> ExploreInvestorsViewModel::fetchFilteredInvestorIDs()
{
    return BulkMatchRun::fetchFilteredInvestorIDs(m_context, buildFilterClauses());
}

QCoro::Task<std::optional<QList<QUuid>>> ExploreInvestorsViewModel::fetchFilteredInvestorIDsById()
{
    return BulkMatchRun::fetchFilteredInvestorIDsById(m_context, buildFilterClauses());
}

// Any earlier timer is stopped first, so repeated calls leave one timer running. The first check
// starts at once instead of after a full interval.
void ExploreInvestorsViewModel::startProcessedInvestorsTimer()
{
    stopProcessedInvestorsTimer();
    m_processedInvestorsTimer = new QTimer(this);
    connect(m_processedInvestorsTimer, &QTimer::timeout, this, [this] { runResearchPollTick(); });
    // The floor of one millisecond matters when scaling shrinks the interval to zero: a zero
    // QTimer fires on every pass of the event loop.
    m_processedInvestorsTimer->start(std::max(DelayScale::scaled(researchPollInterval), std::chrono::milliseconds(1)));
    runResearchPollTick();
}

// Ends future ticks only; a check already waiting for its answer carries on and may still publish.
// Calling this with no timer does nothing.
void ExploreInvestorsViewModel::stopProcessedInvestorsTimer()
{
    if (!m_processedInvestorsTimer)
        return;
    m_processedInvestorsTimer->stop();
    m_processedInvestorsTimer->deleteLater();
    m_processedInvestorsTimer = nullptr;
}

// The flag is raised before the first suspension and lowered once the check returns, whichever way
// the check ended. The model may be destroyed during the wait, hence the guarded pointer.
QCoro::Task<> ExploreInvestorsViewModel::runResearchPollTick()
{
    // A tick while the previous check still runs is skipped, so checks never pile up.
    if (m_researchCheckRunning)
        co_return;
    m_researchCheckRunning = true;
    QPointer<ExploreInvestorsViewModel> self = this;
    co_await checkProcessedInvestors();
    if (self)
        m_researchCheckRunning = false;
}

// Reads all researched profiles of the user, builds both collections aside and swaps them in
// together. When signed out or on a failure it leaves the previous results in place, so a failed
// poll does not blank the screen.
QCoro::Task<> ExploreInvestorsViewModel::checkProcessedInvestors()
{
    QPointer<ExploreInvestorsViewModel> self = this;
    const std::optional<QUuid> user = co_await m_context.session.signedInUser();
    if (!self || !user)
        co_return;
    BackendQuery query(m_context.session.client, QStringLiteral("linkedin_profiles"));
    // Null and empty reasons are excluded separately because SQL treats them as different values.
    // The id settles the order of rows created at the same moment.
    query.select(QStringLiteral("profile_url, final_similarity_score, short_reason"))
        .eq(QStringLiteral("user_id"), *user)
        .eq(QStringLiteral("archived"), false)
        .isNot(QStringLiteral("short_reason"), BackendFilter::IsValue::Null)
        .neq(QStringLiteral("short_reason"), QString())
        .order(QStringLiteral("created_at"))
        .order(QStringLiteral("id"));
    const BackendResult<QJsonArray> rows = co_await query.selectAll();
    if (!self)
        co_return;
    // A failed request is turned into a decode error, so the single test below covers both; the
    // message then picks the error that really occurred.
    const Decoded<QList<ProcessedInvestorData>> profiles =
        rows.ok() ? decodeRowArray<ProcessedInvestorData>(rows.value(), &processedProfileFromRow)
                  : Decoded<QList<ProcessedInvestorData>>(DecodeError{DecodeError::Kind::DataCorrupted, {}, rows.error().description()});
    if (!profiles) {
        printConsoleLine(QStringLiteral("🔄 ExploreInvestorsViewModel: Error checking processed investors: ")
                         + (rows.ok() ? profiles.error().description() : rows.error().description()));
        co_return;
    }
    QSet<QString> links;
    QHash<QString, ProcessedInvestorData> data;
    for (const ProcessedInvestorData &profile : profiles.value()) {
        const QString key = normalizeLinkedInURL(profile.profileUrl);
        links.insert(key);
        // Inserting under an existing key replaces the value. With rows oldest first, two profiles
        // that normalize to the same link leave the newer one.
        data.insert(key, profile);
    }
    // Published when anything changed, scores and reasons included; an unchanged poll is silent.
    if (links == m_processedInvestors && data == m_processedInvestorData)
        co_return;
    m_processedInvestors = links;
    m_processedInvestorData = data;
    Q_EMIT processedInvestorsChanged();
}

// One row with a score above zero is enough, so the query stops at the first. A failed request
// sets the flag to false, while a signed-out user leaves it as it was.
QCoro::Task<> ExploreInvestorsViewModel::checkInvestorFitScores()
{
    QPointer<ExploreInvestorsViewModel> self = this;
    const std::optional<QUuid> user = co_await m_context.session.signedInUser();
    if (!self || !user)
        co_return;
    BackendQuery query(m_context.session.client, QStringLiteral("matched_investors"));
    query.select(QStringLiteral("similarity_score")).eq(QStringLiteral("user_id"), *user).gt(QStringLiteral("similarity_score"), 0.0).limit(1);
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return;
    if (!response.ok()) {
        printConsoleLine(QStringLiteral("⚠️ Error checking for investor fit scores: ") + response.error().description());
        setHasInvestorFitScores(false);
        co_return;
    }
    const QJsonArray rows = response.value().rows();
    // The score must arrive as a JSON number; the emptiness test comes before the first row is
    // touched.
    const bool readable = !rows.isEmpty() && rows.first().toObject().value(QStringLiteral("similarity_score")).isDouble();
    setHasInvestorFitScores(readable);
}
