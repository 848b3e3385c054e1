/*
 * Checks the shape of the request body, then opens one transaction in which it upserts the steps,
 * deletes the removed ones and updates the profile, in that order. Each helper reports through an
 * ApiError, and the first one set ends the run before the commit. The owner written or matched is
 * the caller's id and is never taken from the body. Column names are looked up in the table's
 * catalogue entry before they enter the SQL, and values are bound.
 */
#include "FounderEditsSave.h"

#include "ValueCodec.h"

#include <QJsonArray>

#include <sqlite3.h>

namespace {

// The constant is one of SQLite's extended result codes, so the test works only while errorCode()
// gives the extended code and not the plain SQLITE_CONSTRAINT. Other failures are answered as
// general database failures.
ApiError founderEditsWriteError(const SqliteStatement &statement, const TableInfo &table)
{
    if (statement.errorCode() == SQLITE_CONSTRAINT_NOTNULL)
        return {400, QStringLiteral("23502"), QStringLiteral("null value violates not-null constraint of relation \"%1\"").arg(table.name),
                statement.error(), {}};
    return ApiError::databaseFailure(statement.error());
}

ApiError unknownFounderColumn(const TableInfo &table, const QString &column)
{
    return {400, QStringLiteral("PGRST204"), QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(column, table.name), {}, {}};
}

// Letter case is ignored, so the same id written in capitals still counts as the caller's.
bool isCaller(const QVariant &value, const Caller &caller)
{
    return value.toString().compare(caller.userId, Qt::CaseInsensitive) == 0;
}

} // namespace

FounderEditsSave::FounderEditsSave(BackendContext &context) : m_context(context) {}

BackendResponse FounderEditsSave::run(const Caller &caller, const QJsonObject &body)
{
    const TableInfo *steps = m_context.catalogue().table(QStringLiteral("outreach_sequences"));
    const TableInfo *profiles = m_context.catalogue().table(QStringLiteral("onboarding_profiles"));
    if (!steps || !profiles)
        return ApiError::databaseFailure(QStringLiteral("the founder's tables are missing")).toResponse();
    // A list that is absent or null counts as empty. Another kind of value must be refused here,
    // because toArray() would quietly turn it into an empty list and the save would seem to
    // succeed.
    for (const char *list : {"p_steps", "p_deleted_step_ids"}) {
        const QJsonValue value = body.value(QLatin1String(list));
        if (!value.isUndefined() && !value.isNull() && !value.isArray())
            return ApiError::badRequest(QStringLiteral("22023"), QStringLiteral("%1 must be a JSON array").arg(QLatin1String(list))).toResponse();
    }
    const QJsonValue profile = body.value(QLatin1String("p_profile"));
    if (!profile.isUndefined() && !profile.isNull() && !profile.isObject())
        return ApiError::badRequest(QStringLiteral("22023"), QStringLiteral("p_profile must be a JSON object")).toResponse();

    // Left without a commit, the transaction takes back whatever was written before a refusal.
    SqliteTransaction transaction(m_context.db());
    if (!transaction.isActive())
        return ApiError::databaseFailure(m_context.db().lastError()).toResponse();
    // Steps are written in array order, so when two share an id the later one's columns win.
    for (const QJsonValue &step : body.value(QLatin1String("p_steps")).toArray()) {
        if (!step.isObject())
            return ApiError::badRequest(QStringLiteral("22023"), QStringLiteral("Every step of p_steps must be a JSON object")).toResponse();
        if (const ApiError error = upsertStep(caller, *steps, step.toObject()); error.isSet())
            return error.toResponse();
    }
    // Deletions follow the upserts, so a step named in both lists ends up deleted.
    for (const QJsonValue &id : body.value(QLatin1String("p_deleted_step_ids")).toArray()) {
        if (const ApiError error = deleteStep(caller, *steps, id); error.isSet())
            return error.toResponse();
    }
    // An absent or null profile becomes an empty object, for which updateProfile writes nothing.
    if (const ApiError error = updateProfile(caller, *profiles, profile.toObject()); error.isSet())
        return error.toResponse();
    if (!transaction.commit())
        return ApiError::databaseFailure(m_context.db().lastError()).toResponse();
    return BackendResponse::empty(204);
}

ApiError FounderEditsSave::upsertStep(const Caller &caller, const TableInfo &steps, const QJsonObject &step)
{
    QStringList columns;
    QVariantList values;
    // `columns` and `values` are filled side by side, so an index into one is valid for the other.
    for (auto it = step.begin(); it != step.end(); ++it) {
        const ColumnInfo *column = steps.column(it.key());
        if (!column)
            return unknownFounderColumn(steps, it.key());
        QVariant value;
        ApiError error;
        if (!ValueCodec::fromJson(*column, it.value(), &value, &error))
            return error;
        // An owner in the step is accepted only if it is the caller, and is then left out. The
        // caller's id is added once below, so the column does not appear twice in the INSERT and
        // is not among the updated ones.
        if (column->name == steps.ownerColumn) {
            if (!isCaller(value, caller))
                return ApiError::forbiddenRow(steps.name);
            continue;
        }
        columns.append(column->name);
        values.append(value);
    }
    // The id decides between inserting and updating, so a step without one is refused instead of
    // being given a new id.
    const qsizetype idAt = columns.indexOf(steps.primaryKey);
    if (idAt < 0 || values.at(idAt).isNull())
        return {400, QStringLiteral("23502"), QStringLiteral("Every step of p_steps needs its id"), {}, {}};
    // A step id of another founder's row is theirs: it is neither taken over nor changed.
    SqliteStatement owner = m_context.db().prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(steps.ownerColumn), q(steps.name), q(steps.primaryKey)));
    owner.bind(1, values.at(idAt));
    // No row means a new step and the caller's own row means an update. The check and the write
    // share run()'s transaction, so the row cannot change owner between them.
    if (owner.next() && !isCaller(QVariant(owner.text(0)), caller))
        return ApiError::forbiddenRow(steps.name);
    // Only columns present in the step are updated, so those left out keep their stored values.
    QStringList assignments;
    for (const QString &column : std::as_const(columns)) {
        if (column != steps.primaryKey)
            assignments.append(QStringLiteral("%1 = excluded.%1").arg(q(column)));
    }
    QStringList inserted = columns;
    QVariantList insertedValues = values;
    inserted.append(steps.ownerColumn);
    insertedValues.append(caller.userId);
    // The default time goes into the inserted columns but not into the assignments, so editing an
    // existing step keeps its creation time.
    if (steps.hasColumn(QStringLiteral("created_at")) && !inserted.contains(QStringLiteral("created_at"))) {
        inserted.append(QStringLiteral("created_at"));
        insertedValues.append(ValueCodec::nowTimestamp());
    }
    QStringList quoted;
    for (const QString &column : std::as_const(inserted))
        quoted.append(q(column));
    // A step with an id and one column x inserts id, x, the owner and created_at where the table
    // has it, with one mark for each. If the id exists, only x is set from the new row.
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO ")
                      .arg(q(steps.name), quoted.join(QStringLiteral(", ")), QStringList(inserted.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                           q(steps.primaryKey));
    // A step with nothing but its id has no assignments, and an UPDATE SET with an empty list
    // would not parse. DO NOTHING leaves an existing step as it is.
    sql += assignments.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + assignments.join(QStringLiteral(", "));
    SqliteStatement upsert = m_context.db().prepare(sql);
    upsert.bindAll(insertedValues);
    // The conflict clause covers only the id. A missing value for a NOT NULL column without a
    // default fails the statement even when the step already exists.
    if (!upsert.run())
        return founderEditsWriteError(upsert, steps);
    return {};
}

ApiError FounderEditsSave::deleteStep(const Caller &caller, const TableInfo &steps, const QJsonValue &id)
{
    QVariant value;
    ApiError error;
    // An id that is not a string never reaches the codec, so no error is set and the general
    // answer is used. A string that the codec rejects is answered with the codec's own error.
    if (!id.isString() || !ValueCodec::fromJson(*steps.column(steps.primaryKey), id, &value, &error))
        return error.isSet() ? error : ApiError::badRequest(QStringLiteral("22P02"), QStringLiteral("p_deleted_step_ids holds step ids"));
    // The owner is part of the condition, so an id that is unknown or belongs to another founder
    // deletes nothing and is not an error, unlike in upsertStep.
    SqliteStatement remove = m_context.db().prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(q(steps.name), q(steps.primaryKey), q(steps.ownerColumn)));
    remove.bindAll({value, caller.userId});
    if (!remove.run())
        return founderEditsWriteError(remove, steps);
    return {};
}

ApiError FounderEditsSave::updateProfile(const Caller &caller, const TableInfo &profiles, const QJsonObject &columns)
{
    QStringList assignments;
    QVariantList binds;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        const ColumnInfo *column = profiles.column(it.key());
        // Unlike a step, the profile may not name its owner at all, even when that is the caller.
        if (!column)
            return unknownFounderColumn(profiles, it.key());
        // The row's identity and owner stay as they are.
        if (column->name == profiles.primaryKey || column->name == profiles.ownerColumn)
            return ApiError::forbiddenRow(profiles.name);
        QVariant value;
        ApiError error;
        if (!ValueCodec::fromJson(*column, it.value(), &value, &error))
            return error;
        // Refused before any SQL is run, with the same code that founderEditsWriteError gives for
        // a NOT NULL failure.
        if (value.isNull() && profiles.notNull.contains(column->name))
            return {400, QStringLiteral("23502"), QStringLiteral("null value violates not-null constraint of relation \"%1\"").arg(profiles.name), {}, {}};
        assignments.append(q(column->name) + QStringLiteral(" = ?"));
        binds.append(value);
    }
    if (assignments.isEmpty())
        return {};
    SqliteStatement update = m_context.db().prepare(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(q(profiles.name), assignments.join(QStringLiteral(", ")), q(profiles.ownerColumn)));
    // The WHERE mark comes after those of the assignments, so the caller's id must be bound last:
    // two changed columns bind value, value, id.
    binds.append(caller.userId);
    update.bindAll(binds);
    // An UPDATE that matches no row is no failure, so a caller without a profile row gets none
    // created here.
    if (!update.run())
        return founderEditsWriteError(update, profiles);
    return {};
}
