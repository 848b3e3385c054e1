/*
 * Reads the founder's match row and the investor's experiences in two overlapping coroutines and
 * publishes them through changed(). Both resolve the signed-in user first and stop early without
 * one. They work on copies of the investor and session, and after each wait check that the object
 * still exists before touching its members.
 */
#include "features/search/AngelInvestorDetailViewModel.h"

#include "services/failure/FailureWords.h"

#include <QCoro/QCoroTask>

#include <QJsonObject>

#include <cmath>

AngelInvestorDetailViewModel::AngelInvestorDetailViewModel(AngelInvestor investor, MatchingContext session, QObject *parent)
    : QObject(parent)
    , m_investor(std::move(investor))
    , m_session(std::move(session))
{
}

std::optional<qint64> AngelInvestorDetailViewModel::percentOf(double fraction)
{
    const double percent = fraction * 100.0;
    if (!std::isfinite(percent) || std::abs(percent) >= 9.0e18)
        return std::nullopt;
    return qint64(percent);
}

QCoro::Task<> AngelInvestorDetailViewModel::load()
{
    m_isLoading = true;
    m_isLoadingExperiences = true;
    Q_EMIT changed();
    // QCoro tasks start when called, so both reads are under way before the first co_await. No
    // member is used afterwards, so no guard is needed here.
    QCoro::Task<> match = loadMatchData();
    QCoro::Task<> experiences = loadRelevantExperiences();
    co_await match;
    co_await experiences;
}

QCoro::Task<> AngelInvestorDetailViewModel::loadMatchData()
{
    QPointer<AngelInvestorDetailViewModel> self = this;
    m_isLoading = true;
    const AngelInvestor investor = m_investor;
    const MatchingContext session = m_session;
    // A session without a signedInUser function counts as signed out.
    const std::optional<QUuid> user = session.signedInUser ? co_await session.signedInUser() : std::nullopt;
    if (!self)
        co_return;
    if (!user) {
        m_isLoading = false;
        Q_EMIT changed();
        co_return;
    }
    BackendQuery query(session.client, QStringLiteral("matched_investors"));
    query.select(QStringLiteral("similarity_score, is_match, reasoning"))
        .eq(QStringLiteral("user_id"), *user)
        .eq(QStringLiteral("investor_id"), investor.id)
        .single();
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return;
    m_isLoading = false;
    const QJsonObject row = response.ok() ? response.value().data.toObject() : QJsonObject();
    const QJsonValue score = row.value(QStringLiteral("similarity_score"));
    const QJsonValue reasoning = row.value(QStringLiteral("reasoning"));
    // A failed read leaves the row empty and its score undefined, so it ends here like a malformed
    // row: earlier score and reasoning stay. Null or absent reasoning is accepted.
    const bool decodable = score.isDouble() && (reasoning.isString() || reasoning.isNull() || reasoning.isUndefined());
    if (decodable) {
        m_matchScore = percentOf(score.toDouble());
        m_reasoning = reasoning.isString() ? std::optional<QString>(reasoning.toString().trimmed()) : std::nullopt;
    }
    Q_EMIT changed();
}

QCoro::Task<> AngelInvestorDetailViewModel::loadRelevantExperiences()
{
    QPointer<AngelInvestorDetailViewModel> self = this;
    const AngelInvestor investor = m_investor;
    const MatchingContext session = m_session;
    const std::optional<QUuid> user = session.signedInUser ? co_await session.signedInUser() : std::nullopt;
    if (!self)
        co_return;
    if (!user) {
        m_isLoadingExperiences = false;
        m_experiencesError = QStringLiteral("User not authenticated");
        Q_EMIT changed();
        co_return;
    }
    // The user only gates this read: the row is chosen by investor id alone, whereas the match row
    // needs both ids.
    BackendQuery query(session.client, QStringLiteral("angel_investors"));
    query.select(QStringLiteral("simplified_relevant_experiences")).eq(QStringLiteral("id"), investor.id).single();
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!self)
        co_return;
    m_isLoadingExperiences = false;
    if (!response.ok())
        m_experiencesError = FailureWords::say({.failed = QStringLiteral("The relevant experience could not be loaded"),
                                                .retry = QStringLiteral("open this investor again")},
                                               Failure::fromBackend(response.error()));
    else
        m_relevantExperiences = SimplifiedExperience::fromColumnRow(response.value().body, investor);
    Q_EMIT changed();
}
