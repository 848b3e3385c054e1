// ProfileDocument: writing the founder's edits back, merged with the stored copy as it is now.
#include "services/profile/ProfileDocument.h"

#include "models/UuidText.h"
#include "platform/Clock.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileTables.h"

#include <QJsonArray>

#include <utility>

namespace {

// The row's columns in the order and under the names the Profile record gives its fields.
const QList<std::pair<QString, QString>> &profileFieldNames()
{
    // Built once, on the first call, and handed out by reference. The order here is the order of
    // the printed lines, and a column missing from this list is not printed.
    static const QList<std::pair<QString, QString>> names{
        {QStringLiteral("id"), QStringLiteral("id")},
        {QStringLiteral("user_id"), QStringLiteral("userId")},
        {QStringLiteral("first_name"), QStringLiteral("firstName")},
        {QStringLiteral("last_name"), QStringLiteral("lastName")},
        {QStringLiteral("email"), QStringLiteral("email")},
        {QStringLiteral("phone_number"), QStringLiteral("phoneNumber")},
        {QStringLiteral("position"), QStringLiteral("position")},
        {QStringLiteral("company_name"), QStringLiteral("companyName")},
        {QStringLiteral("company_location"), QStringLiteral("companyLocation")},
        {QStringLiteral("company_description"), QStringLiteral("companyDescription")},
        {QStringLiteral("industry"), QStringLiteral("industry")},
        {QStringLiteral("business_details"), QStringLiteral("businessDetails")},
        {QStringLiteral("product_description"), QStringLiteral("productDescription")},
        {QStringLiteral("achievements"), QStringLiteral("achievements")},
        {QStringLiteral("competition"), QStringLiteral("competition")},
        {QStringLiteral("competitive_advantage"), QStringLiteral("competitiveAdvantage")},
        {QStringLiteral("funding_type"), QStringLiteral("fundingType")},
        {QStringLiteral("funding_amount"), QStringLiteral("fundingAmount")},
        {QStringLiteral("fund_use"), QStringLiteral("fundUse")},
        {QStringLiteral("past_funding"), QStringLiteral("pastFunding")},
        {QStringLiteral("billboard"), QStringLiteral("billboard")},
        {QStringLiteral("onboarding_completed"), QStringLiteral("onboardingCompleted")},
        {QStringLiteral("created_at"), QStringLiteral("createdAt")},
        {QStringLiteral("updated_at"), QStringLiteral("updatedAt")},
        {QStringLiteral("linkedin_connection_request_template"), QStringLiteral("linkedinConnectionRequestTemplate")},
        {QStringLiteral("linkedin_cold_outreach_template"), QStringLiteral("linkedinColdOutreachTemplate")},
        {QStringLiteral("batch_size"), QStringLiteral("batchSize")},
        {QStringLiteral("daily_limit"), QStringLiteral("dailyLimit")},
        {QStringLiteral("daily_connection_limit"), QStringLiteral("dailyConnectionLimit")},
        {QStringLiteral("linkedin_profile_url"), QStringLiteral("linkedin_profile_url")},
        {QStringLiteral("inbox_draft_context"), QStringLiteral("inboxDraftContext")},
        {QStringLiteral("days_inbox_to_process"), QStringLiteral("Days_Inbox_to_Process")},
        {QStringLiteral("knowledge_base_qa"), QStringLiteral("knowledge_base_qa")},
        {QStringLiteral("hide_browser_processing"), QStringLiteral("hideBrowserProcessing")},
    };
    return names;
}

// Gives one value as the console shows it. A column the row lacks and one holding null both read
// "nil"; a number goes through toInteger, so 20 prints as "20" with no decimal point.
QString savedRowPrintedValue(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("nil");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

// Walks the name list rather than the row's own keys, so each save prints the same lines in the
// same order. It runs before the request goes out and says nothing about whether the write
// succeeds.
void printSavedRow(const QJsonObject &row)
{
    printConsoleLine(QStringLiteral("💾 [SAVE PROFILE] Attempting to save profile data to onboarding_profiles:"));
    for (const auto &[column, name] : profileFieldNames())
        printConsoleLine(QStringLiteral("  -> %1: %2").arg(name, savedRowPrintedValue(row.value(column))));
}

// Turns an edited step into its table row: the blocks become encoded text, and a delay below zero
// is written as 0 (-3 becomes 0, 4 stays 4).
OutreachSequenceItemDB sequenceStepRow(const OutreachSequenceItem &step, const QUuid &userId)
{
    return OutreachSequenceItemDB{step.id, userId, step.sequenceOrder, step.title, encodeMessageBlocks(step.blocks), std::max<qint64>(step.delayDays, 0)};
}

// A template already holding these blocks (written in any order of keys or spacing).
bool templateHolds(const QString &templateText, const QList<MessageBlock> &blocks)
{
    // Compares the decoded blocks, so a template that differs only in spacing or key order is left
    // alone instead of counting as a change. Text that cannot be read as a block list has to equal
    // the encoded blocks exactly.
    const Decoded<QList<MessageBlock>> read = OutreachText::readBlockList(templateText);
    return read.ok() ? read.value() == blocks : templateText == encodeMessageBlocks(blocks);
}

// The two template columns follow the first two steps.
void deriveTemplates(ProfileCopy &result)
{
    // Goes by sequenceOrder, not by place in the list: order 0 feeds the connection request, order
    // 1 the cold outreach. With no step of that order the template keeps its text. This has to run
    // before saveRequest compares the rows, or the new template text would not be sent.
    for (const OutreachSequenceItem &step : std::as_const(result.steps)) {
        const QString blocksText = encodeMessageBlocks(step.blocks);
        if (step.sequenceOrder == 0 && !templateHolds(result.row->linkedinConnectionRequestTemplate, step.blocks)) {
            result.row->linkedinConnectionRequestTemplate = blocksText;
            printConsoleLine(QStringLiteral("ℹ️ Updating onboarding_profiles.linkedinConnectionRequestTemplate."));
        } else if (step.sequenceOrder == 1 && !templateHolds(result.row->linkedinColdOutreachTemplate, step.blocks)) {
            result.row->linkedinColdOutreachTemplate = blocksText;
            printConsoleLine(QStringLiteral("ℹ️ Updating onboarding_profiles.linkedinColdOutreachTemplate."));
        }
    }
}

// What a save writes: the steps that differ from the stored ones, the stored steps no longer
// there, and the changed columns of the row, with the console's line for each step.
struct SaveRequest
{
    // Changed columns only, keyed by column name.
    QJsonObject profile;
    QJsonArray steps;
    // The ids as upper-case text.
    QJsonArray deletedSteps;
    QStringList consoleLines;

    // When this holds, writeChanges sends no request at all.
    bool isEmpty() const { return profile.isEmpty() && steps.isEmpty() && deletedSteps.isEmpty(); }
    QJsonObject body() const
    {
        // The three keys are the procedure's parameters. They are sent together even when one of
        // them is empty.
        return QJsonObject{{QStringLiteral("p_profile"), profile}, {QStringLiteral("p_steps"), steps}, {QStringLiteral("p_deleted_step_ids"), deletedSteps}};
    }
};

// Works out the difference between the merged copy and the stored one; both must have their row
// set. With stored steps A and B, and a result holding A unchanged and a new C, C goes to steps, B
// to deletedSteps, and A is not sent. Without withSteps both step lists stay empty, so stored
// steps are neither rewritten nor deleted.
SaveRequest saveRequest(const QUuid &userId, const ProfileCopy &result, const ProfileCopy &stored, bool withSteps)
{
    SaveRequest request;
    if (withSteps) {
        for (const OutreachSequenceItem &step : result.steps) {
            // Steps are matched by id, so one that only moved to another order is found here,
            // differs, and is written again under the same id.
            const OutreachSequenceItem *was = stored.step(step.id);
            if (was && *was == step)
                continue;
            request.steps.append(sequenceStepRow(step, userId).toJson());
            request.consoleLines.append(QStringLiteral("ℹ️ Upserted sequence item order %1 with ID %2 to outreach_sequences table.")
                                            .arg(step.sequenceOrder)
                                            .arg(UuidText::upper(step.id)));
        }
        for (const OutreachSequenceItem &was : stored.steps) {
            if (result.step(was.id))
                continue;
            request.deletedSteps.append(UuidText::upper(was.id));
            request.consoleLines.append(QStringLiteral("ℹ️ Deleted sequence item with ID %1 from outreach_sequences table.").arg(UuidText::upper(was.id)));
        }
    }
    const QJsonObject written = result.row->toProfile().toJson();
    // A part is sent when its value differs from the stored row and the encoded profile has the
    // column; one that toJson leaves out is skipped.
    for (const ProfilePart &part : ProfileMerge::rowParts()) {
        if (!part.same(*result.row, *stored.row) && written.contains(part.column))
            request.profile.insert(part.column, written.value(part.column));
    }
    // The timestamp only accompanies another changed column. writeEdits stamps a new one at each
    // save, so sending it by itself would mean a request even when nothing was edited.
    if (!request.profile.isEmpty())
        request.profile.insert(QStringLiteral("updated_at"), written.value(QStringLiteral("updated_at")));
    return request;
}

// An outcome with empty text is what a save returns when the document was destroyed while it
// waited: there is nothing left to tell the user about.
ProfileDocument::SaveOutcome failed(const QString &failure)
{
    return ProfileDocument::SaveOutcome{false, failure};
}

// A write the backend failed: what was not saved, why and the next step; the backend's words to the log.
ProfileDocument::SaveOutcome failedWrite(const QString &whatWasNotSaved, const Failure &failure, const QString &retry)
{
    return failed(FailureWords::say({.failed = whatWasNotSaved, .retry = retry, .kept = QStringLiteral("Your edits are kept.")}, failure));
}

} // namespace

// Queues the save at the gate and keeps the permit until the coroutine returns, so it is held
// through the fetch, the question to the user and the write. The busy count goes up before the
// wait, so a save still queueing already counts as running.
QCoro::Task<ProfileDocument::SaveOutcome> ProfileDocument::save(ConflictQuestion ask, QString retry)
{
    // The document can be destroyed while the coroutine is suspended. The pointer then reads null,
    // so it is tested after each co_await before a member is touched.
    QPointer<ProfileDocument> self(this);
    setBusy(&m_savesRunning, 1);
    const AsyncSemaphore::Permit permit = co_await m_gate.acquire();
    if (!self)
        co_return failed(QString());
    setSaveFlag(&m_saveHoldsTurn, true);
    const SaveOutcome outcome = co_await writeEdits(std::move(ask), std::move(retry));
    if (!self)
        co_return outcome;
    // Reset here rather than in writeEdits, whose many early returns would each need to do it.
    setSaveFlag(&m_saveHoldsTurn, false);
    setSaveFlag(&m_saveAwaitsAnswer, false);
    // Balances the 1 added before the gate.
    setBusy(&m_savesRunning, -1);
    co_return outcome;
}

// Carries one save through: check what was typed, fetch the stored copy, merge the base, the edits
// and the stored copy, ask about conflicts, write the differences, then take the result over as
// the new base. Each refusal or failure returns before m_working and m_base are assigned, which is
// how the edits are kept.
QCoro::Task<ProfileDocument::SaveOutcome> ProfileDocument::writeEdits(ConflictQuestion ask, QString retry)
{
    QPointer<ProfileDocument> self(this);
    // The code below dereferences the row without testing it again, so this check has to come
    // first.
    if (!m_working.row)
        co_return failed(QStringLiteral("Nothing was saved: your profile has not loaded yet. Wait until it shows, then save again."));
    const std::optional<QUuid> userId = sessionUser();
    if (!userId)
        co_return failed(QStringLiteral("Nothing was saved: you are signed out. Sign in again, then save."));
    const bool standIns = !m_standInSteps.isEmpty();
    if (standIns) {
        // Its stand-in steps would become second rows of order 0 and 1.
        printConsoleLine(QStringLiteral("⚠️ The outreach sequence could not be loaded; its steps are not saved."));
        // Edited stand-ins would be dropped without a word: the save fails and keeps them.
        if (m_working.steps != m_standInSteps)
            co_return failed(QStringLiteral("Your outreach sequence was never loaded, so its steps were not saved. Your edits are kept; "
                                            "load the sequence again with Retry, then save."));
    }
    // Copied before the first request because the user can go on typing while it is out. "typed"
    // stays as it was at this moment and is compared with m_working at the end; "mine" is a
    // separate copy for the checks and the merge to work with.
    const ProfileCopy typed = m_working;
    const ProfileCopy base = m_base;
    ProfileCopy mine = typed;
    QString refusal = ProfileMerge::emptiedRequiredRefusal(*mine.row, *base.row);
    // The numbers are looked at only when no required field was emptied, so the user gets one
    // refusal at a time, before any request is sent.
    if (refusal.isEmpty())
        refusal = ProfileMerge::settleTypedNumbers(*mine.row, *base.row);
    if (!refusal.isEmpty())
        co_return failed(QStringLiteral("Your changes were not saved. ") + refusal);

    std::optional<Failure> failure;
    const std::optional<ProfileCopy> fetched = co_await fetchStored(*userId, &failure);
    // Has to come before the test of fetched: when the document is gone, fetchStored returns empty
    // without filling in failure, and dereferencing it below would be invalid.
    if (!self)
        co_return failed(QString());
    if (!fetched)
        co_return failedWrite(QStringLiteral("Nothing was saved"), *failure, retry);
    ProfileCopy stored = *fetched;
    // Stand-ins were never stored: the stored steps are left alone.
    if (standIns)
        stored.steps = base.steps;
    // The first pass has no decision yet and serves to find the conflicts. With none, its result
    // is what gets written.
    ProfileMerge::Merged merged = ProfileMerge::laidOver(base, mine, stored, std::nullopt);
    if (!merged.conflicts.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ Changed here and elsewhere since the last load: ") + merged.conflicts.join(QStringLiteral(", ")));
        // Starts with every conflict and then takes out those deleted elsewhere, so a name is
        // asked about once. Conflicts A and B with B deleted elsewhere leave only A in changed.
        Conflicts conflicts{merged.conflicts, merged.deletedElsewhere};
        for (const QString &deleted : std::as_const(merged.deletedElsewhere))
            conflicts.changed.removeAll(deleted);
        // Cancel is the default, so a save started without a question to ask stops at a conflict
        // instead of overwriting either side.
        ConflictChoice choice = ConflictChoice::Cancel;
        if (ask) {
            // Raised only while the answer is awaited. If the document goes meanwhile, the flag
            // goes with it.
            setSaveFlag(&m_saveAwaitsAnswer, true);
            choice = co_await ask(conflicts);
            if (!self)
                co_return failed(QString());
            setSaveFlag(&m_saveAwaitsAnswer, false);
        }
        if (choice == ConflictChoice::Cancel)
            co_return failed(QStringLiteral("Nothing was saved: %1 changed elsewhere too. Your edits are kept.").arg(merged.conflicts.join(QStringLiteral(", "))));
        // Merges anew from the same three copies, now with the conflicts decided: true for
        // KeepMine, false for the remaining choice.
        merged = ProfileMerge::laidOver(base, mine, stored, choice == ConflictChoice::KeepMine);
    }
    // The templates are derived from the merged steps, not the typed ones, so they also follow a
    // step that was changed elsewhere.
    ProfileCopy result = merged.result;
    deriveTemplates(result);
    result.row->updatedAt = Clock::now();
    printSavedRow(result.row->toProfile().toJson());
    failure = co_await writeChanges(*userId, result, stored, !standIns);
    if (!self)
        co_return failed(QString());
    if (failure)
        co_return failedWrite(QStringLiteral("Your changes were not saved"), *failure, retry);
    printConsoleLine(QStringLiteral("ℹ️ Saved data to onboarding_profiles."));
    // What was typed while the save was writing stays over what it wrote.
    const ProfileCopy before = m_working;
    m_working = ProfileMerge::keepTypedSince(typed, m_working, result);
    // The next save measures its edits against what was just written. Text typed during the write
    // differs from this base and so still counts as an edit.
    m_base = result;
    // Gets the working copy from before the takeover, and runs once both copies are in place.
    publish(before);
    co_await AuthService::shared().refreshProfile();
    // The document may have gone during the refresh; the outcome is then false with no text, as at
    // the other waits.
    co_return SaveOutcome{bool(self), {}};
}

// Reads the row, then the steps, and returns a copy only when both were read. An empty return
// comes with *failure set, except when the document was destroyed, where it is left untouched. The
// pointer must stay valid until the task ends, as it does for a caller that awaits it.
QCoro::Task<std::optional<ProfileCopy>> ProfileDocument::fetchStored(QUuid userId, std::optional<Failure> *failure)
{
    QPointer<ProfileDocument> self(this);
    const BackendResult<QueryResponse> rowResponse =
        co_await backend()->from(QStringLiteral("onboarding_profiles")).select().eq(QStringLiteral("user_id"), UuidText::upper(userId)).execute();
    if (!self)
        co_return std::nullopt;
    if (!rowResponse) {
        *failure = Failure::fromBackend(rowResponse.error());
        co_return std::nullopt;
    }
    const Decoded<QList<Profile>> rows = Profile::listFromBody(rowResponse->body);
    // A body that cannot be decoded and an account without a row are told apart here, as they lead
    // to different failure causes.
    if (!rows || rows->isEmpty()) {
        *failure = rows ? Failure::because(Failure::Cause::NotFound, QStringLiteral("No profile found"))
                        : Failure::because(Failure::Cause::StoredDataUnreadable, QStringLiteral("Failed to decode profile data"));
        co_return std::nullopt;
    }
    const BackendResult<QueryResponse> stepResponse = co_await backend()
                                                          ->from(QStringLiteral("outreach_sequences"))
                                                          .select()
                                                          .eq(QStringLiteral("user_id"), userId)
                                                          .order(QStringLiteral("sequence_order"))
                                                          .execute();
    if (!self)
        co_return std::nullopt;
    if (!stepResponse) {
        *failure = Failure::fromBackend(stepResponse.error());
        co_return std::nullopt;
    }
    const Decoded<QList<OutreachSequenceItemDB>> stepRows = OutreachSequenceItemDB::listFromBody(stepResponse->body);
    if (!stepRows) {
        *failure = Failure::because(Failure::Cause::StoredDataUnreadable, stepRows.error().description());
        co_return std::nullopt;
    }
    // The steps keep the order of the query, by sequence_order. A row without a delay gets
    // defaultDelayDays.
    ProfileCopy stored{editableCopyOf(rows->constFirst()), {}};
    for (const OutreachSequenceItemDB &row : stepRows.value()) {
        stored.steps.append(OutreachSequenceItem{row.id, row.sequenceOrder, row.messageTitle, decodeMessageBlocks(row.messageBlocks),
                                                 row.delayDays.value_or(defaultDelayDays)});
    }
    co_return stored;
}

// Empty means no failure: either the write went through or there was nothing to send. It is also
// returned when the document is gone, so the caller tests for that first.
QCoro::Task<std::optional<Failure>> ProfileDocument::writeChanges(QUuid userId, const ProfileCopy &result, const ProfileCopy &stored, bool withSteps)
{
    QPointer<ProfileDocument> self(this);
    const SaveRequest request = saveRequest(userId, result, stored, withSteps);
    if (request.isEmpty())
        co_return std::nullopt;
    // One request, which the backend applies in one transaction: a save cut off anywhere (a quit,
    // a lost connection) leaves the stored copy as it was or with every change.
    const BackendResult<QJsonValue> saved = co_await ProfileTables(backend()).rpc(QStringLiteral("save_founder_edits"), request.body());
    if (!self)
        co_return std::nullopt;
    if (!saved)
        co_return Failure::fromBackend(saved.error());
    // Held back until the backend has accepted the request, so the console does not report steps
    // that were not written.
    for (const QString &line : request.consoleLines)
        printConsoleLine(line);
    co_return std::nullopt;
}
