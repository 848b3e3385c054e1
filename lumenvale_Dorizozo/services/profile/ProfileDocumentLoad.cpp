// ProfileDocument: loading the founder's row and building the outreach sequence from the stored
// steps and the templates, laid under the founder's edits.
#include "services/profile/ProfileDocument.h"

#include "services/failure/FailureLog.h"
#include "models/UuidText.h"
#include "platform/SignalWait.h"
#include "services/auth/AuthService.h"
#include "services/failure/FailureWords.h"
#include "services/infra/ConsoleLine.h"
#include "services/profile/ProfileTables.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <algorithm>

namespace {

// One of the two steps every sequence starts with.
struct StructureStep
{
    // Equals the entry's index in structureStep's table and is the sequenceOrder written to and
    // matched against the stored rows.
    qint64 order;
    QString title;
    QString word; // how the log lines name it
    // A pointer to a member, so one routine can read either template from any profile with
    // profile.*step.templateField.
    QString EditableProfile::*templateField;
};

// The order indexes the table directly, so it must be 0 or 1. The table is static, so the returned
// reference stays valid while a coroutine is suspended, which gatherSequence relies on when it
// holds one across an insert.
const StructureStep &structureStep(qint64 order)
{
    // Each entry has to stand at the position given by its own order, since the lookup goes by
    // position and does not search.
    static const StructureStep steps[] = {
        {0, ProfileDocument::connectionRequestTitle, QStringLiteral("Connection Request"), &EditableProfile::linkedinConnectionRequestTemplate},
        {1, ProfileDocument::coldOutreachTitle, QStringLiteral("Cold Outreach"), &EditableProfile::linkedinColdOutreachTemplate},
    };
    return steps[order];
}

// The same two orders as structureStep's table; a first step added there would have to be added
// here and to the loops in gatherSequence as well.
QList<FilterValue> structureOrders()
{
    return {FilterValue(qint64(0)), FilterValue(qint64(1))};
}

// What one gathering run produced: the steps, or why it stopped.
struct SequenceGathering
{
    // After a failure this may hold the steps gathered up to that point; gatherSequenceUnderEdits
    // lands them only when failure is empty.
    QList<OutreachSequenceItem> items;
    std::optional<Failure> failure;
};

// Initialisations for one user wait for each other, in whichever document they run, so that two
// never both seed steps 0 and 1.
AsyncSemaphore &sequenceGateOf(const QString &userId)
{
    // The map lives as long as the program, while each gate belongs to the application object. A
    // QPointer turns null when its gate is destroyed, so a later call makes a new gate instead of
    // using a dangling one.
    static QHash<QString, QPointer<AsyncSemaphore>> gates;
    // Looking up an unknown user inserts a null pointer, which the next check fills. The key is
    // the text as given, so callers must write one user's id in one letter case; two spellings
    // would give two gates that do not exclude each other.
    QPointer<AsyncSemaphore> &gate = gates[userId];
    if (!gate)
        gate = new AsyncSemaphore(1, QCoreApplication::instance());
    return *gate;
}

// The query is taken by value so that it lives in the coroutine's own frame while the request
// runs. A failed request and a body that does not decode both come back as a BackendError, so the
// caller has one kind of failure to handle.
QCoro::Task<BackendResult<QList<OutreachSequenceItemDB>>> readSequenceRows(BackendQuery query)
{
    const BackendResult<QueryResponse> response = co_await query.execute();
    if (!response)
        co_return response.error();
    Decoded<QList<OutreachSequenceItemDB>> rows = OutreachSequenceItemDB::listFromBody(response->body);
    if (!rows)
        co_return BackendError::decoding(rows.error().description());
    co_return std::move(rows).value();
}

// Serves inserts and upserts alike: the written row is not asked for, so the result says only
// whether the write succeeded.
QCoro::Task<BackendResult<void>> writeSequenceRow(BackendQuery query)
{
    const BackendResult<QueryResponse> response = co_await query.returningNothing().execute();
    if (!response)
        co_return response.error();
    co_return BackendResult<void>();
}

// The caller chooses the id, and that decides which row is written: a refresh passes the stored
// row's id so the upsert lands on that row, and a seeding passes the new id that the step in
// memory also carries.
OutreachSequenceItemDB seededRow(const QUuid &id, const QUuid &userId, const StructureStep &step, const QList<MessageBlock> &blocks)
{
    return OutreachSequenceItemDB{id, userId, step.order, step.title, encodeMessageBlocks(blocks), ProfileDocument::defaultDelayDays};
}

// The stored step of this order, its blocks refreshed from the template when they are empty.
QCoro::Task<BackendResult<std::optional<OutreachSequenceItem>>> takeStoredStep(ProfileTables tables, QUuid userId,
                                                                              EditableProfile profile, StructureStep step,
                                                                              QList<OutreachSequenceItemDB> rows)
{
    // The iterator points into rows, which this coroutine holds by value, so it stays valid across
    // the write awaited below. The first row of the order is the one used.
    const auto stored = std::find_if(rows.cbegin(), rows.cend(), [&](const OutreachSequenceItemDB &row) { return row.sequenceOrder == step.order; });
    // An empty optional is a success and not an error: it tells gatherSequence that the step has
    // to be seeded.
    if (stored == rows.cend())
        co_return std::optional<OutreachSequenceItem>();
    printConsoleLine(QStringLiteral("🔍 [DEBUG] %1 - Raw message_blocks: %2")
                         .arg(step.word, stored->messageBlocks ? QStringLiteral("Optional(\"%1\")").arg(*stored->messageBlocks) : QStringLiteral("nil")));
    QList<MessageBlock> blocks = decodeMessageBlocks(stored->messageBlocks);
    printConsoleLine(QStringLiteral("🔍 [DEBUG] %1 - Decoded blocks count: %2").arg(step.word).arg(blocks.size()));
    if (blocks.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ %1 blocks are empty, refreshing from onboarding_profiles...").arg(step.word));
        const QList<MessageBlock> templateBlocks = decodeMessageBlocks(profile.*step.templateField);
        // With no blocks in the row and none in the template, nothing is written and the step is
        // returned without blocks, so the load still goes on.
        if (templateBlocks.isEmpty()) {
            printConsoleLine(QStringLiteral("❌ No valid blocks found in onboarding_profiles either"));
        } else {
            // The conflict column is id and the row carries the stored id, so this updates the
            // existing row rather than adding a second one of the same order.
            const BackendResult<void> refreshed = co_await writeSequenceRow(
                tables.from(QStringLiteral("outreach_sequences")).upsert(seededRow(stored->id, userId, step, templateBlocks).toJson(), QStringLiteral("id")));
            if (!refreshed)
                co_return refreshed.error();
            printConsoleLine(QStringLiteral("✅ Refreshed %1 in outreach_sequences from onboarding_profiles").arg(step.word));
            // Reached only after the write succeeded, so the step in memory does not show template
            // blocks that the table failed to take.
            blocks = templateBlocks;
        }
    }
    printConsoleLine(QStringLiteral("ℹ️ Loaded %1 from outreach_sequences table.").arg(step.word));
    co_return std::optional<OutreachSequenceItem>(
        OutreachSequenceItem{stored->id, step.order, stored->messageTitle, blocks, stored->delayDays.value_or(ProfileDocument::defaultDelayDays)});
}

// A step seeded from the template, not yet stored.
OutreachSequenceItem templateStep(const EditableProfile &profile, const StructureStep &step)
{
    return OutreachSequenceItem{UuidText::random(), step.order, step.title, decodeMessageBlocks(profile.*step.templateField),
                                ProfileDocument::defaultDelayDays};
}

// Reads steps 0 and 1, refreshes the empty ones, seeds the absent ones, then reads the rest. The
// caller must hold the user's gate, because another run between the read and the insert would seed
// the same steps twice. The first failure ends the run, but rows written before it stay in the
// table, and the next run finds them as stored steps.
QCoro::Task<SequenceGathering> gatherSequence(ProfileTables tables, QUuid userId, EditableProfile profile)
{
    SequenceGathering gathering;
    const auto fail = [&gathering](const BackendError &error) {
        gathering.failure = Failure::fromBackend(error);
        return gathering;
    };
    const BackendResult<QList<OutreachSequenceItemDB>> firstRows = co_await readSequenceRows(
        tables.from(QStringLiteral("outreach_sequences"))
            .select(QStringLiteral("*, delay_days"))
            .eq(QStringLiteral("user_id"), userId)
            .inValues(QStringLiteral("sequence_order"), structureOrders())
            .order(QStringLiteral("sequence_order")));
    if (!firstRows)
        co_return fail(firstRows.error());

    // Gets exactly one entry per order, empty where no row exists, so the index in this list is
    // the order.
    QList<std::optional<OutreachSequenceItem>> stored;
    // Both stored steps are settled before anything is inserted: if refreshing step 1 fails, step
    // 0 has not been seeded yet.
    for (qint64 order = 0; order < 2; ++order) {
        BackendResult<std::optional<OutreachSequenceItem>> step = co_await takeStoredStep(tables, userId, profile, structureStep(order), firstRows.value());
        if (!step)
            co_return fail(step.error());
        stored.append(step.value());
    }
    // If only order 1 is stored, the first pass copies step 0 from its template and inserts it,
    // and the second appends the stored step 1, so the items stand as 0, 1.
    for (qint64 order = 0; order < 2; ++order) {
        if (stored.at(order)) {
            gathering.items.append(*stored.at(order));
            continue;
        }
        const StructureStep &step = structureStep(order);
        const OutreachSequenceItem copied = templateStep(profile, step);
        gathering.items.append(copied);
        // The row is built from the copied step's own id and blocks, so later edits of the step in
        // memory refer to the row stored here.
        const BackendResult<void> inserted = co_await writeSequenceRow(
            tables.from(QStringLiteral("outreach_sequences")).insert(seededRow(copied.id, userId, step, copied.blocks).toJson()));
        if (!inserted)
            co_return fail(inserted.error());
        printConsoleLine(QStringLiteral("ℹ️ Copied %1 from onboarding_profiles to outreach_sequences.").arg(step.word));
    }

    // Starts above order 1 because steps 0 and 1 are already in the items; reading them again
    // would list them twice.
    const BackendResult<QList<OutreachSequenceItemDB>> furtherRows = co_await readSequenceRows(tables.from(QStringLiteral("outreach_sequences"))
                                                                                            .select()
                                                                                            .eq(QStringLiteral("user_id"), userId)
                                                                                            .gt(QStringLiteral("sequence_order"), qint64(1))
                                                                                            .order(QStringLiteral("sequence_order")));
    if (!furtherRows)
        co_return fail(furtherRows.error());
    for (const OutreachSequenceItemDB &row : furtherRows.value()) {
        gathering.items.append(OutreachSequenceItem{row.id, row.sequenceOrder, row.messageTitle, decodeMessageBlocks(row.messageBlocks),
                                                    row.delayDays.value_or(ProfileDocument::defaultDelayDays)});
    }
    printConsoleLine(QStringLiteral("ℹ️ Loaded %1 additional sequence items from outreach_sequences.").arg(furtherRows->size()));
    OutreachText::sortSequence(gathering.items);
    co_return gathering;
}

// The pointer leads into the given list, so it is good only until that list is changed or
// destroyed; null means that no step has the id.
const OutreachSequenceItem *stepWithId(const QList<OutreachSequenceItem> &steps, const QUuid &id)
{
    const auto found = std::find_if(steps.cbegin(), steps.cend(), [&id](const OutreachSequenceItem &step) { return step.id == id; });
    return found == steps.cend() ? nullptr : &*found;
}

// The founder's edits of never-stored stand-in steps, laid over the steps that loaded: an edited
// stand-in gives its title, blocks and delay to the loaded step of its order, a removed one
// removes that step (its row is deleted at the next save), and added steps follow the loaded ones.
QList<OutreachSequenceItem> keepEditsOverLoaded(QList<OutreachSequenceItem> loaded, const QList<OutreachSequenceItem> &edited,
                                                const QList<OutreachSequenceItem> &standIns)
{
    // One past the highest loaded order, or 0 for an empty list. Loaded orders 0, 1 and 4 give 5.
    // It is worked out before any removal, so an added step does not take the order of a step
    // removed below.
    qint64 nextOrder = 0;
    for (const OutreachSequenceItem &step : std::as_const(loaded))
        nextOrder = std::max(nextOrder, step.sequenceOrder + 1);
    for (const OutreachSequenceItem &standIn : standIns) {
        const auto stored = std::find_if(loaded.begin(), loaded.end(),
                                         [&standIn](const OutreachSequenceItem &step) { return step.sequenceOrder == standIn.sequenceOrder; });
        // No step of this order loaded, so there is nothing to lay the edit over or to remove.
        if (stored == loaded.end())
            continue;
        const OutreachSequenceItem *edit = stepWithId(edited, standIn.id);
        if (!edit) {
            loaded.erase(stored);
        } else if (*edit != standIn) {
            stored->title = edit->title;
            stored->blocks = edit->blocks;
            stored->delayDays = edit->delayDays;
        }
    }
    for (OutreachSequenceItem step : edited) {
        if (stepWithId(standIns, step.id))
            continue;
        step.sequenceOrder = nextOrder++;
        loaded.append(step);
    }
    return loaded;
}

void printSequence(const QList<OutreachSequenceItem> &items)
{
    printConsoleLine(QStringLiteral("ℹ️ Final outreachSequenceItems count: %1").arg(items.size()));
    for (qsizetype position = 0; position < items.size(); ++position) {
        const OutreachSequenceItem &item = items.at(position);
        printConsoleLine(QStringLiteral("🔍 [DEBUG] Sequence item %1: order=%2, title='%3', blocks=%4")
                             .arg(QString::number(position), QString::number(item.sequenceOrder), item.title, QString::number(item.blocks.size())));
    }
}

} // namespace

// A row that the onboarding wrote holds no e-mail address: the founder's account address stands
// in for it, as the field would otherwise show nothing.
EditableProfile ProfileDocument::editableCopyOf(const Profile &row)
{
    EditableProfile editable = EditableProfile::fromProfile(row);
    if (editable.email.trimmed().isEmpty()) {
        // With nobody signed in, the blank address stays as it is.
        if (const std::optional<BackendUser> user = AuthService::shared().currentUser())
            editable.email = user->email;
    }
    return editable;
}

QCoro::Task<std::optional<FailureSentence>> ProfileDocument::load(bool forceRefresh)
{
    // The document may be destroyed while a coroutine waits, so self is checked after a wait and
    // before any member is touched.
    QPointer<ProfileDocument> self(this);
    // A load of the row that runs already reads what this one would.
    if (m_rowLoad && (*m_rowLoad || !forceRefresh)) {
        // Joins the running load and reports its result. m_rowLoad is empty when no load runs and
        // otherwise says whether the running one was forced: a forced load serves every request,
        // an unforced one serves only unforced requests, and a forced request during an unforced
        // load goes on to start its own.
        const bool finished = co_await SignalWait(this, &ProfileDocument::loadFinished);
        co_return finished && self ? m_lastLoadFailure : std::nullopt;
    }
    m_rowLoad = forceRefresh;
    takeStoredKeptEdits();
    const std::optional<FailureSentence> failure = co_await loadUnderGate(forceRefresh, true);
    if (!self)
        co_return std::nullopt;
    // The mark is cleared and the result stored before the signal, because waiting callers read
    // m_lastLoadFailure when they resume, and a load started from a slot must not find this one
    // still marked as running.
    m_rowLoad.reset();
    m_lastLoadFailure = failure;
    Q_EMIT loadFinished();
    co_return failure;
}

// Leaves the row alone and gathers the steps for the row already held. Without a row it empties
// the steps and reports no failure.
QCoro::Task<std::optional<FailureSentence>> ProfileDocument::loadSequence()
{
    co_return co_await loadUnderGate(false, false);
}

// The shared body of load and loadSequence: rowToo decides whether the row is read and landed
// before the sequence. The row has to come first, since its templates seed the missing steps.
QCoro::Task<std::optional<FailureSentence>> ProfileDocument::loadUnderGate(bool forceRefresh, bool rowToo)
{
    QPointer<ProfileDocument> self(this);
    // Counted before the wait for the gate, so a queued load already shows as busy. The matching
    // -1 is at the end; the early returns skip it because the counter went with the document.
    setBusy(&m_loadsRunning, 1);
    // The permit is held for the rest of the function, so the row and its sequence land as one
    // turn.
    const AsyncSemaphore::Permit permit = co_await m_gate.acquire();
    if (!self)
        co_return std::nullopt;
    std::optional<FailureSentence> failure;
    // Read after the wait, since the session may have changed while this load was queued.
    const std::optional<QUuid> userId = sessionUser();
    bool fromCache = false;
    if (rowToo) {
        std::optional<EditableProfile> row;
        const std::optional<Profile> cached = AuthService::shared().currentProfile();
        // A profile the session still holds of the account before is not this one's.
        fromCache = !forceRefresh && cached && userId && cached->userId == *userId;
        if (forceRefresh)
            printConsoleLine(QStringLiteral("🔄 Force refresh requested - skipping cache"));
        if (fromCache) {
            row = editableCopyOf(*cached);
        } else {
            printConsoleLine(QStringLiteral("🔍 No profile in cache, checking user ID..."));
            if (userId) {
                // An empty result comes with the reason in failure, which keeps the sequence from
                // being gathered below.
                row = co_await fetchRow(*userId, &failure);
                if (!self)
                    co_return std::nullopt;
            } else {
                printConsoleLine(QStringLiteral("❌ No user ID found"));
                failure = FailureWords::say({.failed = QStringLiteral("Failed to load profile"), .retry = QStringLiteral("open the screen again")},
                                            Failure::because(Failure::Cause::SessionEnded, QStringLiteral("User not authenticated")));
            }
        }
        // When no row was read, one landed earlier stays in place together with its edits.
        if (row)
            landRow(*row);
    }
    // A row from an earlier load is enough here, which is how loadSequence works. If reading the
    // row failed while an older one is held, neither branch runs and the steps stay untouched.
    if (!failure && userId && m_working.row) {
        failure = co_await gatherSequenceUnderEdits(*userId);
        if (!self)
            co_return std::nullopt;
        if (rowToo)
            printConsoleLine(fromCache ? QStringLiteral("✅ Loaded profile from cache and decoded blocks.")
                                       : QStringLiteral("✅ Successfully created EditableProfile and decoded blocks from DB."));
    } else if (!m_working.row) {
        setSteps({});
    }
    if (rowToo && !fromCache)
        printConsoleLine(QStringLiteral("🏁 Finishing profile load process"));
    setBusy(&m_loadsRunning, -1);
    co_return failure;
}

// Writes the reason through failure before returning empty, except when the document is gone. The
// pointer leads into the awaiting caller's frame, which outlives this call.
QCoro::Task<std::optional<EditableProfile>> ProfileDocument::fetchRow(QUuid userId, std::optional<FailureSentence> *failure)
{
    QPointer<ProfileDocument> self(this);
    const auto fail = [failure](const Failure &cause) {
        FailureLog::print(QStringLiteral("❌ Error in profile loading process: "), cause);
        *failure = FailureWords::say({.failed = QStringLiteral("Failed to load profile"), .retry = QStringLiteral("open the screen again")}, cause);
        return std::optional<EditableProfile>();
    };
    const QString upperUserId = UuidText::upper(userId);
    printConsoleLine(QStringLiteral("📡 Fetching profile from Supabase for user: ") + upperUserId);
    const BackendResult<QueryResponse> response =
        co_await backend()->from(QStringLiteral("onboarding_profiles")).select().eq(QStringLiteral("user_id"), upperUserId).execute();
    if (!self)
        co_return std::nullopt;
    if (!response)
        co_return fail(Failure::fromBackend(response.error()));
    printConsoleLine(QStringLiteral("📥 Got response from Supabase, data type: Data"));
    printConsoleLine(QStringLiteral("🔍 Attempting to parse response data as JSON..."));
    QJsonParseError parseError;
    // Parsed once before decoding so that two failures stay apart: a body that is not JSON is an
    // unreadable answer, while valid JSON that does not fit the profile is unreadable stored data.
    const QJsonDocument parsed = QJsonDocument::fromJson(response->body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        printConsoleLine(QStringLiteral("❌ Failed to parse response data as JSON"));
        co_return fail(Failure::because(Failure::Cause::AnswerUnreadable, QStringLiteral("Failed to parse response data")));
    }
    printConsoleLine(QStringLiteral("📦 Converting JSON to Data for decoder..."));
    const QByteArray written = parsed.toJson(QJsonDocument::Compact);
    printConsoleLine(QStringLiteral("🔄 Setting up JSON decoder..."));
    printConsoleLine(QStringLiteral("🎯 Attempting to decode profile array..."));
    const Decoded<QList<Profile>> rows = Profile::listFromBody(written);
    if (!rows) {
        printConsoleLine(QStringLiteral("❌ Failed to decode profiles array"));
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString rawText = decoder(written);
        // The decoder's error state is meaningful only after the text was converted above, so the
        // check has to follow it; text that is not valid UTF-8 is not printed.
        if (!decoder.hasError())
            printConsoleLine(QStringLiteral("📄 Raw JSON: ") + rawText);
        co_return fail(Failure::because(Failure::Cause::StoredDataUnreadable, QStringLiteral("Failed to decode profile data")));
    }
    printConsoleLine(QStringLiteral("✅ Decoded %1 profiles").arg(rows->size()));
    // An empty array decodes without error, so a missing profile has to be caught here, before the
    // first row is taken.
    if (rows->isEmpty()) {
        printConsoleLine(QStringLiteral("❌ No profiles found in decoded array"));
        co_return fail(Failure::because(Failure::Cause::NotFound, QStringLiteral("No profile found")));
    }
    const Profile &first = rows->constFirst();
    printConsoleLine(QStringLiteral("✅ Found first profile: %1 %2").arg(first.firstName, first.lastName));
    co_return editableCopyOf(first);
}

void ProfileDocument::landRow(const EditableProfile &loaded)
{
    // Copied before any change, because publish is given the state from before.
    const ProfileCopy before = m_working;
    // With either copy missing there is nothing to merge against, so both become the loaded row
    // and the document starts without unsaved edits in it. Otherwise the base is what was last
    // loaded and the working copy what the founder made of it.
    if (!m_working.row || !m_base.row) {
        m_working.row = loaded;
        m_base.row = loaded;
    } else {
        // The steps stay as they are: the sequence lands on its own.
        const ProfileMerge::Rebased rebased = ProfileMerge::underEdits(m_base, m_working, ProfileCopy{loaded, m_base.steps});
        m_working.row = rebased.working.row;
        m_base.row = rebased.base.row;
    }
    publish(before);
}

QCoro::Task<std::optional<FailureSentence>> ProfileDocument::gatherSequenceUnderEdits(QUuid userId)
{
    QPointer<ProfileDocument> self(this);
    // The document's own gate is already held here and this one spans documents, so they are
    // always taken in that order. The lower-case id gives every document the same key.
    const AsyncSemaphore::Permit permit = co_await sequenceGateOf(UuidText::lower(userId)).acquire();
    if (!self)
        co_return std::nullopt;
    // The templates seed missing steps as they are stored, not as they may be edited.
    const SequenceGathering gathering = co_await gatherSequence(ProfileTables(backend()), userId, *m_base.row);
    if (!self)
        co_return std::nullopt;
    if (!gathering.failure) {
        // Clears the error left by an earlier failed try before the steps land.
        setSequenceLoadError({});
        landSequence(gathering.items);
        co_return std::nullopt;
    }
    FailureLog::print(QStringLiteral("❌ Error during initializeOutreachSequenceItemsFromProfile: "), *gathering.failure);
    setSequenceLoadError(FailureWords::say({.failed = QStringLiteral("Your outreach sequence could not be loaded"), .retry = QStringLiteral("press Retry")},
                                           *gathering.failure));
    // Steps loaded once, and whatever was typed into them, stay; stand-ins only fill a sequence
    // that never loaded.
    if (!m_sequenceLoaded && m_standInSteps.isEmpty()) {
        const ProfileCopy before = m_working;
        // Built from the stored templates and not written to the table. Once set they are not
        // rebuilt, so a second failed retry keeps what was typed into them.
        m_standInSteps = {templateStep(*m_base.row, structureStep(0)), templateStep(*m_base.row, structureStep(1))};
        m_working.steps = m_standInSteps;
        m_base.steps = m_standInSteps;
        publish(before);
        printSequence(m_working.steps);
    }
    // The caller gets its own sentence about the same failure; the one set above stays with the
    // document as its sequence error.
    co_return FailureWords::say({.failed = QStringLiteral("Failed to load the outreach sequence"), .retry = QStringLiteral("press Retry")},
                                *gathering.failure);
}

void ProfileDocument::landSequence(const QList<OutreachSequenceItem> &loaded)
{
    const ProfileCopy before = m_working;
    if (!m_standInSteps.isEmpty()) {
        const bool standInsEdited = m_working.steps != m_standInSteps;
        m_working.steps = standInsEdited ? keepEditsOverLoaded(loaded, m_working.steps, m_standInSteps) : loaded;
        // The base takes the loaded steps without the edits, so the edits still differ from it and
        // remain unsaved changes.
        m_base.steps = loaded;
        // Cleared only after the edits were carried over, which needs them; from here on a load
        // takes the merge below.
        m_standInSteps.clear();
        if (standInsEdited)
            printConsoleLine(QStringLiteral("ℹ️ Kept the unsaved edits of the outreach sequence over the %1 loaded steps.").arg(loaded.size()));
        Q_EMIT standInsReplaced();
    } else {
        // The base's own row is passed as the loaded one, and only the steps of the result are
        // used, so the row and its edits are left alone.
        const ProfileMerge::Rebased rebased = ProfileMerge::underEdits(m_base, m_working, ProfileCopy{m_base.row, loaded});
        m_working.steps = rebased.working.steps;
        m_base.steps = rebased.base.steps;
    }
    m_sequenceLoaded = true;
    publish(before);
    printSequence(m_working.steps);
}
