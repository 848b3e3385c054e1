// ProfileViewModel: writing the steps and the founder's row back.
#include "features/profile/store/ProfileViewModel.h"

#include "models/UuidText.h"
#include "platform/Clock.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The row's columns in the order and under the names the Profile record gives its fields.
const QList<std::pair<QString, QString>> &profileFieldNames()
{
    // Each pair is the column to look up in the JSON row and the name to print for it. The list
    // serves the log only: what is saved comes from toProfile().toJson(), so a column missing here
    // is still written but not printed.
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

QString savedRowPrintedValue(const QJsonValue &value)
{
    // A column absent from the row reads as undefined and prints the same as one holding null.
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("nil");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Printed as an integer because QString::number on a double would turn 1500000 into 1.5e+06.
    if (value.isDouble())
        return QString::number(value.toInteger());
    // Gives the text of a string; an array or object would print as empty.
    return value.toString();
}

void printSavedRow(const QJsonObject &row)
{
    printConsoleLine(QStringLiteral("💾 [SAVE PROFILE] Attempting to save profile data to onboarding_profiles:"));
    for (const auto &[column, name] : profileFieldNames())
        printConsoleLine(QStringLiteral("  -> %1: %2").arg(name, savedRowPrintedValue(row.value(column))));
}

OutreachSequenceItemDB sequenceStepRow(const OutreachSequenceItem &step, const QUuid &userId, const QString &blocksText)
{
    // A negative delay is stored as 0: -3 becomes 0, while 2 stays 2.
    return OutreachSequenceItemDB{step.id, userId, step.sequenceOrder, step.title, blocksText, std::max<qint64>(step.delayDays, 0)};
}

} // namespace

QCoro::Task<bool> ProfileViewModel::saveProfile()
{
    // A second save during a running one ends here without an error message. Nothing is awaited
    // between this check and raising the flag, so two calls on the same thread cannot both get
    // through.
    if (m_isLoading)
        co_return false;
    setIsLoading(true);
    QPointer<ProfileViewModel> self(this);
    const bool saved = co_await writeProfile();
    // The store was destroyed during the write: its flags are gone too, and the caller gets false
    // even if the data was written.
    if (!self)
        co_return false;
    // Edits made while the save was writing were not in what it wrote: they stay unsaved.
    if (saved && m_editCount == m_editCountWritten)
        setHasUnsavedChanges(false);
    // Reached after a failed write as well, so an error does not leave the store loading and block
    // the next save.
    setIsLoading(false);
    co_return saved;
}

// Writes the steps first and the profile row second, because the row carries two templates taken
// from the steps' encoded text. The requests are separate and nothing is rolled back: when one
// fails, what was written before it stays stored, and the next save sends the steps again.
QCoro::Task<bool> ProfileViewModel::writeProfile()
{
    QPointer<ProfileViewModel> self(this);
    if (!m_profile) {
        reportError(QStringLiteral("Failed to save profile: No profile data to save"));
        co_return false;
    }
    // A copy, because m_profile can be edited whenever this coroutine is waiting for a reply.
    EditableProfile working = *m_profile;
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    // An id that does not parse as a UUID ends in the same error as having no user.
    const std::optional<QUuid> userId = user ? UuidText::parse(user->id) : std::nullopt;
    if (!userId) {
        reportError(QStringLiteral("Failed to save profile: User not authenticated"));
        co_return false;
    }
    working.updatedAt = Clock::now();
    // The callee writes the templates through this pointer. It stays valid because working lives
    // in this coroutine's frame, which waits here until the callee is done.
    const bool stepsWritten = co_await writeSequenceSteps(*userId, &working);
    if (!self || !stepsWritten)
        co_return false;

    // What was typed while the steps were written is kept and goes into the row; the save
    // adds only what it derives (the time stamp, the step templates).
    if (m_profile) {
        EditableProfile current = *m_profile;
        // These three values exist only in working so far; without copying them over, taking the
        // current profile would lose them.
        current.updatedAt = working.updatedAt;
        current.linkedinConnectionRequestTemplate = working.linkedinConnectionRequestTemplate;
        current.linkedinColdOutreachTemplate = working.linkedinColdOutreachTemplate;
        working = current;
    }
    // The knowledge base is held apart from m_profile and put in after the wait, so the row gets
    // the list as it stands now.
    working.knowledgeBaseQABlocks = m_knowledgeBaseQABlocks;
    // Runs before both setProfile and toJson, so the held profile and the stored row carry the
    // same numbers.
    working.validateNumbers();
    // saveProfile compares this with the count once the write has ended. With 7 here and 8 there,
    // something was edited in between and the changes stay marked as unsaved.
    m_editCountWritten = m_editCount;
    // The held profile takes the time stamp and templates before the update is sent, so it keeps
    // them even when the update fails.
    setProfile(working);
    const QJsonObject row = working.toProfile().toJson();
    printSavedRow(row);
    // The update picks the row by its user, not by the profile's id, and asks for no row back.
    const BackendResult<QueryResponse> updated = co_await AuthService::shared()
                                                     .supabase()
                                                     ->from(QStringLiteral("onboarding_profiles"))
                                                     .update(row)
                                                     .eq(QStringLiteral("user_id"), UuidText::upper(*userId))
                                                     .returningNothing()
                                                     .execute();
    if (!self)
        co_return false;
    if (!updated) {
        reportError(QStringLiteral("Failed to save profile: ") + updated.error().description());
        co_return false;
    }
    printConsoleLine(QStringLiteral("ℹ️ Saved data to onboarding_profiles."));
    // The refresh's outcome is not looked at: the row is already written, so a failed refresh does
    // not turn the save into a failure.
    co_await AuthService::shared().refreshProfile();
    // The store may have gone during the refresh; that is reported as false, as after the other
    // waits.
    co_return bool(self);
}

// Upserts the steps one after another, then deletes the removed ones, and stops at the first
// failure with the reason reported. On the way it puts the encoded text of the steps of order 0
// and 1 into working for the row. userId is taken by value so that it lasts across the waits.
QCoro::Task<bool> ProfileViewModel::writeSequenceSteps(QUuid userId, EditableProfile *working)
{
    QPointer<ProfileViewModel> self(this);
    if (m_sequenceUnavailable) {
        // Its stand-in steps would become second rows of order 0 and 1.
        printConsoleLine(QStringLiteral("⚠️ The outreach sequence could not be loaded; its steps are not saved."));
        if (m_outreachSequenceItems == m_standInSteps)
            co_return true;
        // Edited stand-ins would be dropped without a word: the save fails and keeps them.
        reportError(QStringLiteral("Your outreach sequence was never loaded, so its steps were not saved. Your edits are kept; "
                                   "load the sequence again with Retry, then save."));
        co_return false;
    }
    // Iterates a copy, because an edit made during a wait could change the member list under the
    // loop.
    const QList<OutreachSequenceItem> steps = m_outreachSequenceItems;
    for (const OutreachSequenceItem &step : steps) {
        // Encoded once, so the step's row and the template in the profile row hold the same text.
        const QString blocksText = encodeMessageBlocks(step.blocks);
        // Conflicts are resolved on id: a known step is updated in place and a new one inserted.
        // Repeating the save after a failure therefore creates no duplicates.
        const BackendResult<QueryResponse> upserted = co_await AuthService::shared()
                                                          .supabase()
                                                          ->from(QStringLiteral("outreach_sequences"))
                                                          .upsert(sequenceStepRow(step, userId, blocksText).toJson(), QStringLiteral("id"))
                                                          .returningNothing()
                                                          .execute();
        if (!self)
            co_return false;
        // The remaining steps and the deletions are skipped. working may already hold a new
        // template, but writeProfile stops too and drops it.
        if (!upserted) {
            reportError(QStringLiteral("Failed to save profile: ") + upserted.error().description());
            co_return false;
        }
        printConsoleLine(QStringLiteral("ℹ️ Upserted sequence item order %1 with ID %2 to outreach_sequences table.")
                             .arg(step.sequenceOrder)
                             .arg(UuidText::upper(step.id)));
        // Goes by the step's order, not its place in the list. Order 0 fills the connection
        // request template, order 1 the cold outreach template, and a step of order 2 touches
        // neither. An equal text is left alone and not logged.
        if (step.sequenceOrder == 0 && working->linkedinConnectionRequestTemplate != blocksText) {
            working->linkedinConnectionRequestTemplate = blocksText;
            printConsoleLine(QStringLiteral("ℹ️ Updating onboarding_profiles.linkedinConnectionRequestTemplate."));
        } else if (step.sequenceOrder == 1 && working->linkedinColdOutreachTemplate != blocksText) {
            working->linkedinColdOutreachTemplate = blocksText;
            printConsoleLine(QStringLiteral("ℹ️ Updating onboarding_profiles.linkedinColdOutreachTemplate."));
        }
    }
    // A copy, because the loop takes ids out of m_removedStepIds as it goes.
    const QList<QUuid> removed = m_removedStepIds;
    for (const QUuid &id : removed) {
        // Matches the user as well as the id, so a row belonging to another user is not deleted.
        const BackendResult<QueryResponse> deleted = co_await AuthService::shared()
                                                         .supabase()
                                                         ->from(QStringLiteral("outreach_sequences"))
                                                         .deleteRows()
                                                         .eq(QStringLiteral("id"), id)
                                                         .eq(QStringLiteral("user_id"), userId)
                                                         .returningNothing()
                                                         .execute();
        if (!self)
            co_return false;
        if (!deleted) {
            reportError(QStringLiteral("Failed to save profile: ") + deleted.error().description());
            co_return false;
        }
        // Forgotten only once its own delete succeeded. With three ids and a failure on the
        // second, the first is gone from the list and the next save tries the other two.
        m_removedStepIds.removeAll(id);
        printConsoleLine(QStringLiteral("ℹ️ Deleted sequence item with ID %1 from outreach_sequences table.").arg(UuidText::upper(id)));
    }
    // Also reached when there were no steps and nothing to remove, so an empty sequence does not
    // stop the row from being saved.
    co_return true;
}
