/*
 * Runs one backend query per call and turns its outcome into an optional value, printing a failed
 * query through MatchingConsole. The profile read expects a single JSON object and leaves its
 * decoding to ProfileData. The experience read expects an array of rows and passes the body to
 * experiencesFromBody, which needs no backend itself. That function narrows step by step: UTF-8
 * text, JSON, the column's value, then text that opens like a list or an object.
 */
#include "services/matching/MatchingInputs.h"

#include "models/UuidText.h"
#include "services/matching/MatchingConsole.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace {

const QString experiencesColumn = QStringLiteral("simplified_relevant_experiences");

BackendQuery profileQuery(BackendClient *client, const QUuid &userId)
{
    BackendQuery query = client->from(QStringLiteral("onboarding_profiles"));
    // Asks for one row as a bare object, the only shape fetchProfileData goes on with; the
    // experience query uses limit(1) instead, and its reader takes the first element of a list.
    query.select(ProfileData::selectColumns).eq(QStringLiteral("user_id"), UuidText::lower(userId)).single();
    return query;
}

BackendQuery experiencesQuery(BackendClient *client, const QUuid &investorId)
{
    BackendQuery query = client->from(QStringLiteral("angel_investors"));
    query.select(experiencesColumn).eq(QStringLiteral("id"), UuidText::lower(investorId)).limit(1);
    return query;
}

// Spaces and tabs only: a leading line break keeps the text from counting as JSON.
QString trimmedOfBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // A line break is a control character, not a space separator, so it isn't blank here; a tab is
    // one too and has to be named. Two spaces before "[1]" are dropped, while a line break before
    // it stays.
    const auto isBlank = [](QChar character) {
        return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
    };
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

BackendError missingClient()
{
    return BackendError::network(QStringLiteral("no backend connection is set up for matching"));
}

} // namespace

QCoro::Task<std::optional<ProfileData>> MatchingInputs::fetchProfileData(QPointer<BackendClient> client, QUuid userId)
{
    MatchingConsole::print(QStringLiteral("[ProfileFetch] Fetching profile for user ") + UuidText::upper(userId));
    // The pointer reads as null once the client is destroyed, and the query builder dereferences
    // it, so this check comes first.
    if (!client) {
        MatchingConsole::print(QStringLiteral("[ProfileFetch] Error: ") + missingClient().description());
        co_return std::nullopt;
    }
    const BackendResult<QueryResponse> response = co_await profileQuery(client, userId).execute();
    if (!response) {
        MatchingConsole::print(QStringLiteral("[ProfileFetch] Error: ") + response.error().description());
        co_return std::nullopt;
    }
    // A body that isn't JSON gives a null document, which isn't an object either; this and a
    // failed decode return nothing without printing a line.
    const QJsonDocument document = QJsonDocument::fromJson(response->body);
    if (!document.isObject())
        co_return std::nullopt;
    Decoded<ProfileData> profile = ProfileData::fromJson(document.object());
    if (!profile)
        co_return std::nullopt;
    co_return std::move(profile).value();
}

QCoro::Task<std::optional<QString>> MatchingInputs::fetchSimplifiedExperiences(QPointer<BackendClient> client, QUuid investorId)
{
    const QString prefix = QStringLiteral("[ExperienceFetch/") + UuidText::upper(investorId) + QStringLiteral("]");
    MatchingConsole::print(prefix + QStringLiteral(" Fetching simplified experiences..."));
    if (!client) {
        MatchingConsole::print(prefix + QStringLiteral(" Backend query error: ") + missingClient().description());
        co_return std::nullopt;
    }
    const BackendResult<QueryResponse> response = co_await experiencesQuery(client, investorId).execute();
    if (!response) {
        MatchingConsole::print(prefix + QStringLiteral(" Backend query error: ") + response.error().description());
        co_return std::nullopt;
    }
    co_return experiencesFromBody(response->body, prefix);
}

std::optional<QString> MatchingInputs::experiencesFromBody(const QByteArray &body, const QString &prefix)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError below means something only
    // after it. Stateless makes a character cut off at the body's end count as an error instead of
    // being kept for a next chunk.
    const QString raw = decoder(body);
    if (decoder.hasError()) {
        MatchingConsole::print(prefix + QStringLiteral(" Failed to convert raw response data to string."));
        return std::nullopt;
    }
    MatchingConsole::print(prefix + QStringLiteral(" Raw response data string: ") + raw);
    // Compares exact spellings; "[ ]" gets past this and is stopped by the empty-rows check below.
    if (raw == QLatin1String("[]") || raw == QLatin1String("[null]") || raw.trimmed().isEmpty()) {
        MatchingConsole::print(prefix + QStringLiteral(" Response is empty or null, returning nil."));
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonArray rows = document.array();
    // The emptiness test has to stand before first(), which needs at least one element.
    const bool hasColumn = document.isArray() && !rows.isEmpty() && rows.first().isObject()
        && rows.first().toObject().contains(experiencesColumn);
    const QJsonValue value = hasColumn ? rows.first().toObject().value(experiencesColumn) : QJsonValue();
    // Numbers and flags are no experience list either.
    if (!hasColumn || value.isBool() || value.isDouble()) {
        MatchingConsole::print(prefix + QStringLiteral(" Failed to parse JSON or find 'simplified_relevant_experiences' key."));
        return std::nullopt;
    }
    QString text;
    // A row whose column is present but null gets this far, because contains() looks for the key
    // and not its value.
    if (value.isNull()) {
        MatchingConsole::print(prefix + QStringLiteral(" 'simplified_relevant_experiences' is null."));
        return std::nullopt;
    }
    if (value.isString()) {
        MatchingConsole::print(prefix + QStringLiteral(" Value is a String. Using it directly."));
        text = value.toString();
    } else {
        MatchingConsole::print(prefix + QStringLiteral(" Value is a JSON object. Re-serializing to string."));
        // Flags, numbers, null and strings are dealt with by now, so a value that isn't an array
        // is an object.
        const QJsonDocument nested = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
        text = QString::fromUtf8(nested.toJson(QJsonDocument::Compact));
    }
    if (text.isEmpty() || text == QLatin1String("null")) {
        MatchingConsole::print(prefix + QStringLiteral(" Final experiences string is empty or null."));
        return std::nullopt;
    }
    const QString blanksTrimmed = trimmedOfBlanks(text);
    // Blanks are skipped for this test only; the text is returned as it came, with them.
    if (blanksTrimmed.startsWith(QLatin1Char('[')) || blanksTrimmed.startsWith(QLatin1Char('{'))) {
        MatchingConsole::print(prefix + QStringLiteral(" Successfully extracted experiences JSON string."));
        return text;
    }
    MatchingConsole::print(prefix + QStringLiteral(" Extracted string does not appear to be valid JSON: ") + text);
    return std::nullopt;
}
