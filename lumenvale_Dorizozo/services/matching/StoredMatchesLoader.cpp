/*
 * Loads the investors matched to a user from two places in turn. load() asks matched_investors
 * first and answers from it when the list decodes and isn't empty; an error, a bad body or an
 * empty list falls through to loadFromProfile(), which reads the match list in the profile and
 * fetches its investors one by one. The client is held through a QPointer because it may be
 * destroyed while a request is awaited, so it is tested again before the next request.
 */
#include "services/matching/StoredMatchesLoader.h"

#include "models/UuidText.h"
#include "services/matching/MatchingConsole.h"
#include "services/matching/MatchingRecords.h"

#include <QJsonDocument>

namespace {

const QString storedMatchesLoaderMatchTable = QStringLiteral("matched_investors");

BackendQuery storedMatchesQuery(BackendClient *client, const QUuid &userId)
{
    BackendQuery query = client->from(storedMatchesLoaderMatchTable);
    // The limit cuts after the sorting, so the best rows stay. Rows with rank 2, no rank and score
    // 0.7, rank 1, and no rank and score 0.9 come out as rank 1, rank 2, 0.9, 0.7.
    query.select(QStringLiteral("*, angel_investors(*)"))
        .eq(QStringLiteral("user_id"), UuidText::lower(userId))
        .order(QStringLiteral("rank"), true, TableRequest::Nulls::Last)
        .order(QStringLiteral("similarity_score"), false, TableRequest::Nulls::Last)
        .limit(StoredMatchesLoader::maxMatches);
    return query;
}

BackendQuery profileMatchesQuery(BackendClient *client, const QUuid &userId)
{
    BackendQuery query = client->from(QStringLiteral("onboarding_profiles"));
    // single() gives one object instead of an array as the body, which is why loadFromProfile()
    // reads it with object().
    query.select(QStringLiteral("match_results")).eq(QStringLiteral("user_id"), UuidText::lower(userId)).single();
    return query;
}

BackendQuery investorQuery(BackendClient *client, const QString &investorId)
{
    BackendQuery query = client->from(QStringLiteral("angel_investors"));
    query.select(QStringLiteral("*")).eq(QStringLiteral("id"), investorId).single();
    return query;
}

void printProfileError(const QString &description)
{
    MatchingConsole::print(QStringLiteral("Error fetching from user profile: ") + description);
}

} // namespace

QCoro::Task<QList<AngelInvestor>> StoredMatchesLoader::load(QPointer<BackendClient> client, QUuid userId)
{
    if (!client)
        co_return QList<AngelInvestor>();
    MatchingConsole::print(QStringLiteral("Attempting to fetch from table: ") + storedMatchesLoaderMatchTable);
    const BackendResult<QueryResponse> response = co_await storedMatchesQuery(client, userId).execute();
    if (!response) {
        MatchingConsole::print(QStringLiteral("Error fetching from ") + storedMatchesLoaderMatchTable + QStringLiteral(": ") + response.error().description());
    } else if (Decoded<QList<MatchResult>> matches = MatchResult::listFromBody(response->body); !matches) {
        MatchingConsole::print(QStringLiteral("Error fetching from ") + storedMatchesLoaderMatchTable + QStringLiteral(": ") + matches.error().description());
    } else if (!matches.value().isEmpty()) {
        MatchingConsole::print(QStringLiteral("Successfully found matches in table: ") + storedMatchesLoaderMatchTable);
        QList<AngelInvestor> investors;
        for (const MatchResult &match : matches.value())
            investors.append(match.angel_investors);
        co_return investors;
    }
    MatchingConsole::print(QStringLiteral("No matches found in standard tables, checking user profile for match_results"));
    co_return co_await loadFromProfile(client, userId);
}

QCoro::Task<QList<AngelInvestor>> StoredMatchesLoader::loadFromProfile(QPointer<BackendClient> client, QUuid userId)
{
    QList<AngelInvestor> investors;
    if (!client)
        co_return investors;
    const BackendResult<QueryResponse> response = co_await profileMatchesQuery(client, userId).execute();
    if (!response) {
        printProfileError(response.error().description());
        co_return investors;
    }
    const Decoded<ProfileMatchResults> results = ProfileMatchResults::fromJson(QJsonDocument::fromJson(response->body).object());
    // A profile that holds no match_results just has no matches, so the empty list goes back
    // without a printed line.
    if (!results || !results->match_results)
        co_return investors;
    const Decoded<QList<ProfileMatch>> entries = ProfileMatch::listFromText(*results->match_results);
    if (!entries) {
        printProfileError(entries.error().description());
        co_return investors;
    }
    // One request after another keeps the investors in the order of the stored list. The first
    // failure ends the loop with those gathered so far: if the second of three fails, one investor
    // is returned. An entry's score and reason play no part here.
    for (const ProfileMatch &entry : entries.value()) {
        if (!client)
            co_return investors;
        const BackendResult<QueryResponse> row = co_await investorQuery(client, entry.investor_id).execute();
        if (!row) {
            printProfileError(row.error().description());
            co_return investors;
        }
        Decoded<AngelInvestor> investor = AngelInvestor::fromJson(QJsonDocument::fromJson(row->body).object());
        if (!investor) {
            printProfileError(investor.error().description());
            co_return investors;
        }
        investors.append(std::move(investor).value());
    }
    MatchingConsole::print(QStringLiteral("Found %1 matches in user profile").arg(investors.size()));
    co_return investors;
}
