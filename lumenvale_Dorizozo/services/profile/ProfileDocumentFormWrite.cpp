// ProfileDocument: a form's write of its own columns of the row, with the steps its templates are
// made from.
#include "services/profile/ProfileDocument.h"

#include "models/UuidText.h"
#include "platform/backend/BackendClient.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileRowWriter.h"
#include "services/profile/ProfileTables.h"

#include <QJsonArray>

namespace {

const QString formRowTable = QStringLiteral("onboarding_profiles");
const QString formStepTable = QStringLiteral("outreach_sequences");

// The template columns, each with the order of the step it follows.
const QList<std::pair<QString, qint64>> &templateColumns()
{
    // namesTemplate() and templateSteps() both go by this list, but the query in templateSteps()
    // names orders 0 and 1 itself, so a template for another order needs a change there too.
    static const QList<std::pair<QString, qint64>> columns{
        {QStringLiteral("linkedin_connection_request_template"), 0},
        {QStringLiteral("linkedin_cold_outreach_template"), 1},
    };
    return columns;
}

bool namesTemplate(const QJsonObject &columns)
{
    // The presence of the column counts, not its value: a template being emptied is still written
    // with its step.
    return std::any_of(templateColumns().cbegin(), templateColumns().cend(), [&columns](const auto &column) { return columns.contains(column.first); });
}

// The stored steps of order 0 and 1 with the blocks of the templates among the columns.
QCoro::Task<BackendResult<QList<OutreachSequenceItem>>> templateSteps(QPointer<BackendClient> client, QUuid userId, QJsonObject columns)
{
    BackendQuery query(client, formStepTable);
    query.select().eq(QStringLiteral("user_id"), userId).inValues(QStringLiteral("sequence_order"), {FilterValue(qint64(0)), FilterValue(qint64(1))});
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response)
        co_return response.error();
    const Decoded<QList<OutreachSequenceItemDB>> rows = OutreachSequenceItemDB::listFromBody(response->body);
    if (!rows)
        co_return BackendError::decoding(rows.error().description());
    QList<OutreachSequenceItem> steps;
    for (const std::pair<QString, qint64> &templateColumn : templateColumns()) {
        const QString &column = templateColumn.first;
        if (!columns.contains(column))
            continue;
        const QList<MessageBlock> blocks = decodeMessageBlocks(columns.value(column).toString());
        for (const OutreachSequenceItemDB &row : rows.value()) {
            // The stored id, title and delay are kept and only the blocks are replaced; a row
            // without a delay gets 3 days. An account with no step of this order adds nothing, so
            // the list can be empty although a template was named.
            if (row.sequenceOrder == templateColumn.second)
                steps.append(OutreachSequenceItem{row.id, row.sequenceOrder, row.messageTitle, blocks, row.delayDays.value_or(ProfileDocument::defaultDelayDays)});
        }
    }
    co_return steps;
}

QCoro::Task<BackendResult<bool>> hasRow(QPointer<BackendClient> client, QUuid userId)
{
    BackendQuery query(client, formRowTable);
    query.select(QStringLiteral("user_id")).eq(QStringLiteral("user_id"), UuidText::lower(userId));
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response)
        co_return response.error();
    // An account without a row is a successful answer of false, distinct from a request that
    // failed.
    co_return !response->rows().isEmpty();
}

// The columns and the steps in one request, which the backend applies in one transaction.
QCoro::Task<BackendResult<bool>> writeTogether(ProfileTables tables, QUuid userId, QJsonObject columns, QList<OutreachSequenceItem> steps)
{
    QJsonArray stepRows;
    for (const OutreachSequenceItem &step : std::as_const(steps)) {
        // The whole step goes out, its stored title, order and delay beside the new blocks,
        // encoded in their stored form.
        stepRows.append(OutreachSequenceItemDB{step.id, userId, step.sequenceOrder, step.title, encodeMessageBlocks(step.blocks), step.delayDays}.toJson());
        printConsoleLine(QStringLiteral("ℹ️ Writing the template of sequence item order %1 to outreach_sequences.").arg(step.sequenceOrder));
    }
    QJsonObject body;
    body.insert(QStringLiteral("p_profile"), columns);
    body.insert(QStringLiteral("p_steps"), stepRows);
    const BackendResult<QJsonValue> written = co_await tables.rpc(QStringLiteral("save_founder_edits"), body);
    if (!written)
        co_return written.error();
    co_return true;
}

} // namespace

QCoro::Task<BackendResult<bool>> ProfileDocument::writeForm(QPointer<BackendClient> client, QUuid userId, QJsonObject columns, FormWriteStart begun,
                                                             bool createRow)
{
    // The document may be destroyed while a request is awaited. The writing below uses just the
    // parameters and locals, and this pointer is checked before members are touched again.
    QPointer<ProfileDocument> self(this);
    QList<OutreachSequenceItem> written;
    // The steps are read before anything is written, so a failed read ends the call with the
    // stored row untouched.
    if (namesTemplate(columns)) {
        const BackendResult<QList<OutreachSequenceItem>> steps = co_await templateSteps(client, userId, columns);
        if (!steps)
            co_return steps.error();
        written = steps.value();
    }
    const ProfileRowWriter writer(client);
    if (createRow) {
        const BackendResult<bool> rowThere = co_await hasRow(client, userId);
        if (!rowThere)
            co_return rowThere.error();
        // From here createRow means that the row is really missing; an existing one goes through
        // the update branch.
        createRow = !rowThere.value();
    }
    BackendResult<bool> answer = false;
    if (createRow) {
        QJsonObject row = columns;
        if (!row.contains(QStringLiteral("user_id")))
            row.insert(QStringLiteral("user_id"), UuidText::lower(userId));
        const BackendResult<QueryResponse> upserted = co_await writer.upsertAny(row);
        if (!upserted)
            co_return upserted.error();
        answer = true;
        // The upsert has already stored the columns, so this request carries the steps alone.
        const QJsonObject noColumns;
        if (!written.isEmpty())
            answer = co_await writeTogether(ProfileTables(client), userId, noColumns, written);
    } else {
        columns.remove(QStringLiteral("user_id"));
        if (written.isEmpty()) {
            answer = co_await writer.updateAny(userId, columns);
        } else {
            // writeTogether() answers true whenever its request succeeds, so whether there is a
            // row has to be asked first. Without one the answer stays false and nothing is
            // written.
            answer = co_await hasRow(client, userId);
            if (answer && answer.value())
                answer = co_await writeTogether(ProfileTables(client), userId, columns, written);
        }
    }
    // An error or a missing row leaves both copies as they were, since nothing may count as stored
    // that was not written.
    if (!self || !answer || !answer.value())
        co_return answer;
    adoptWritten(userId, columns, begun.row);
    adoptWrittenSteps(userId, written, begun.steps);
    co_return answer;
}

void ProfileDocument::adoptWrittenSteps(const QUuid &userId, const QList<OutreachSequenceItem> &written, const QList<OutreachSequenceItem> &begun)
{
    if (written.isEmpty() || !m_base.row || m_base.row->userId != userId)
        return;
    const ProfileCopy before = m_working;
    const ProfileCopy typedWhenBegun{std::nullopt, begun};
    for (const OutreachSequenceItem &step : written) {
        // Only the blocks move into the baseline, so an unsaved title or delay of the same step
        // still differs from it and stays unsaved.
        for (OutreachSequenceItem &stored : m_base.steps) {
            if (stored.id == step.id)
                stored.blocks = step.blocks;
        }
        const OutreachSequenceItem *then = typedWhenBegun.step(step.id);
        for (OutreachSequenceItem &now : m_working.steps) {
            // Blocks unchanged since the write began take the written ones; blocks edited
            // meanwhile stay and count as unsaved against the new baseline. A step that was not in
            // the list at the beginning has nothing to compare with and takes the written blocks.
            if (now.id == step.id && (!then || now.blocks == then->blocks))
                now.blocks = step.blocks;
        }
    }
    publish(before);
}
