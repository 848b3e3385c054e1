/*
 * Dispatches a remote procedure call by name to the code that performs it. The handler checks the
 * name, method, body and caller in that order, so the first failed check decides the error. What
 * passes goes to the counter update, the founder edits save or one of two index builds, all
 * working on the database of the shared context. Both index builds answer 204 with no body, while
 * the counter answers its new value as JSON.
 */
#include "RpcHandler.h"

#include "FounderEditsSave.h"
#include "SchemaMigrator.h"

#include <QJsonDocument>

RpcHandler::RpcHandler(BackendContext &context) : m_context(context) {}

BackendResponse RpcHandler::handle(const BackendRequest &request, const Caller &caller, const QString &name)
{
    static const QStringList known = {QStringLiteral("increment_daily_researched_count"),
                                      QStringLiteral("create_name_index_if_not_exists"),
                                      QStringLiteral("create_relevant_experiences_index_if_not_exists"),
                                      QStringLiteral("save_founder_edits")};
    if (!known.contains(name)) {
        return ApiError{404, QStringLiteral("PGRST202"),
                        QStringLiteral("Could not find the function public.%1 in the schema cache").arg(name), {}, {}}
            .toResponse();
    }
    // Every procedure here writes, and a write is never a GET.
    if (request.method != "POST")
        return ApiError{405, QStringLiteral("PGRST101"), QStringLiteral("Remote procedures that write are called with POST"), {}, {}}.toResponse();
    // An empty or blank body passes, since not all procedures need arguments; a body such as [1]
    // is valid JSON but is refused because it is not an object.
    if (!request.body.trimmed().isEmpty() && !QJsonDocument::fromJson(request.body).isObject())
        return ApiError::badRequest(QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json")).toResponse();
    if (!caller.isUser()) {
        return ApiError{401, QStringLiteral("42501"), QStringLiteral("permission denied for function %1").arg(name), {}, {}}
            .toResponse();
    }
    if (name == QLatin1String("increment_daily_researched_count"))
        return incrementDailyResearchedCount(caller);
    // With an empty body the parse gives an empty object, so the save runs with no fields.
    if (name == QLatin1String("save_founder_edits"))
        return FounderEditsSave(m_context).run(caller, QJsonDocument::fromJson(request.body).object());
    if (name == QLatin1String("create_name_index_if_not_exists")) {
        QString error;
        const TableInfo *investors = m_context.catalogue().table(QStringLiteral("angel_investors"));
        // An index whose stored SQL already matches is left alone, so repeated calls are cheap; a
        // table not in the catalogue also ends in 204.
        if (investors && !SchemaMigrator::createSearchIndex(m_context.db(), *investors, &error))
            return ApiError::databaseFailure(error).toResponse();
        return BackendResponse::empty(204);
    }
    // Reached by elimination: a name added to the list above without its own branch would end up
    // here.
    return createIndex(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS angel_investors_relevant_experiences_idx ON angel_investors (relevant_experiences)"));
}

BackendResponse RpcHandler::incrementDailyResearchedCount(const Caller &caller)
{
    // One UPDATE statement: concurrent calls each add exactly one.
    SqliteStatement update = m_context.db().prepare(QStringLiteral(
        "UPDATE onboarding_profiles SET investors_researched_today = coalesce(investors_researched_today, 0) + 1"
        " WHERE user_id = ? RETURNING investors_researched_today"));
    update.bind(1, caller.userId);
    // Stays null when no row matches the user; a row with a NULL count answers 1.
    QByteArray answer = "null";
    if (update.next())
        answer = QByteArray::number(update.int64(0));
    // Runs the statement to its end, so that an error after the returned row is still seen by the
    // check below.
    while (update.next()) {
    }
    if (update.failed())
        return ApiError::databaseFailure(update.error()).toResponse();
    return BackendResponse::json(200, answer);
}

// Runs the text as it stands with no bound values, so it must be constant SQL.
BackendResponse RpcHandler::createIndex(const QString &sql)
{
    QString error;
    if (!m_context.db().exec(sql, &error))
        return ApiError::databaseFailure(error).toResponse();
    return BackendResponse::empty(204);
}
