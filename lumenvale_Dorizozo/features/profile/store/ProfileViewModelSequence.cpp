// ProfileViewModel: building the outreach sequence from the stored steps and the templates.
#include "features/profile/store/ProfileViewModel.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"
#include "services/infra/ConsoleLine.h"
#include "services/matching/AsyncSemaphore.h"

#include <QCoreApplication>
#include <algorithm>
#include <QHash>

namespace {

// One of the two steps every sequence starts with.
struct StructureStep
{
    qint64 order;
    QString title;
    QString word; // how the log lines name it
    QString EditableProfile::*templateField;
};

const StructureStep &structureStep(qint64 order)
{
    static const StructureStep steps[] = {
        {0, ProfileViewModel::connectionRequestTitle, QStringLiteral("Connection Request"), &EditableProfile::linkedinConnectionRequestTemplate},
        {1, ProfileViewModel::coldOutreachTitle, QStringLiteral("Cold Outreach"), &EditableProfile::linkedinColdOutreachTemplate},
    };
    return steps[order];
}

QList<FilterValue> structureOrders()
{
    return {FilterValue(qint64(0)), FilterValue(qint64(1))};
}

// What one gathering run produced: the steps, or why it stopped.
struct SequenceGathering
{
    QList<OutreachSequenceItem> items;
    QString failure;
};

// Initialisations for one user wait for each other, in whichever store they run, so that two
// stores never both seed steps 0 and 1.
AsyncSemaphore &sequenceGateOf(const QString &userId)
{
    static QHash<QString, QPointer<AsyncSemaphore>> gates;
    QPointer<AsyncSemaphore> &gate = gates[userId];
    if (!gate)
        gate = new AsyncSemaphore(1, QCoreApplication::instance());
    return *gate;
}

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

QCoro::Task<BackendResult<void>> writeSequenceRow(BackendQuery query)
{
    const BackendResult<QueryResponse> response = co_await query.returningNothing().execute();
    if (!response)
        co_return response.error();
    co_return BackendResult<void>();
}

OutreachSequenceItemDB seededRow(const QUuid &id, const QUuid &userId, const StructureStep &step, const QList<MessageBlock> &blocks)
{
    return OutreachSequenceItemDB{id, userId, step.order, step.title, encodeMessageBlocks(blocks), ProfileViewModel::defaultDelayDays};
}

// The stored step of this order, its blocks refreshed from the template when they are empty.
QCoro::Task<BackendResult<std::optional<OutreachSequenceItem>>> takeStoredStep(QPointer<BackendClient> client, QUuid userId,
                                                                              EditableProfile profile, StructureStep step,
                                                                              QList<OutreachSequenceItemDB> rows)
{
    const auto stored = std::find_if(rows.cbegin(), rows.cend(), [&](const OutreachSequenceItemDB &row) { return row.sequenceOrder == step.order; });
    if (stored == rows.cend())
        co_return std::optional<OutreachSequenceItem>();
    printConsoleLine(QStringLiteral("🔍 [DEBUG] %1 - Raw message_blocks: %2")
                         .arg(step.word, stored->messageBlocks ? QStringLiteral("Optional(\"%1\")").arg(*stored->messageBlocks) : QStringLiteral("nil")));
    QList<MessageBlock> blocks = decodeMessageBlocks(stored->messageBlocks);
    printConsoleLine(QStringLiteral("🔍 [DEBUG] %1 - Decoded blocks count: %2").arg(step.word).arg(blocks.size()));
    if (blocks.isEmpty()) {
        printConsoleLine(QStringLiteral("⚠️ %1 blocks are empty, refreshing from onboarding_profiles...").arg(step.word));
        const QList<MessageBlock> templateBlocks = decodeMessageBlocks(profile.*step.templateField);
        if (templateBlocks.isEmpty()) {
            printConsoleLine(QStringLiteral("❌ No valid blocks found in onboarding_profiles either"));
        } else {
            const BackendResult<void> refreshed = co_await writeSequenceRow(
                client->from(QStringLiteral("outreach_sequences")).upsert(seededRow(stored->id, userId, step, templateBlocks).toJson(), QStringLiteral("id")));
            if (!refreshed)
                co_return refreshed.error();
            printConsoleLine(QStringLiteral("✅ Refreshed %1 in outreach_sequences from onboarding_profiles").arg(step.word));
            blocks = templateBlocks;
        }
    }
    printConsoleLine(QStringLiteral("ℹ️ Loaded %1 from outreach_sequences table.").arg(step.word));
    co_return std::optional<OutreachSequenceItem>(
        OutreachSequenceItem{stored->id, step.order, stored->messageTitle, blocks, stored->delayDays.value_or(ProfileViewModel::defaultDelayDays)});
}

// A step seeded from the template, not yet stored.
OutreachSequenceItem templateStep(const EditableProfile &profile, const StructureStep &step)
{
    return OutreachSequenceItem{UuidText::random(), step.order, step.title, decodeMessageBlocks(profile.*step.templateField),
                                ProfileViewModel::defaultDelayDays};
}

QCoro::Task<SequenceGathering> gatherSequence(QPointer<BackendClient> client, QUuid userId, EditableProfile profile)
{
    SequenceGathering gathering;
    const auto fail = [&gathering](const BackendError &error) {
        gathering.failure = error.description();
        return gathering;
    };
    const BackendResult<QList<OutreachSequenceItemDB>> firstRows = co_await readSequenceRows(
        client->from(QStringLiteral("outreach_sequences"))
            .select(QStringLiteral("*, delay_days"))
            .eq(QStringLiteral("user_id"), userId)
            .inValues(QStringLiteral("sequence_order"), structureOrders())
            .order(QStringLiteral("sequence_order")));
    if (!firstRows)
        co_return fail(firstRows.error());

    QList<std::optional<OutreachSequenceItem>> stored;
    for (qint64 order = 0; order < 2; ++order) {
        BackendResult<std::optional<OutreachSequenceItem>> step = co_await takeStoredStep(client, userId, profile, structureStep(order), firstRows.value());
        if (!step)
            co_return fail(step.error());
        stored.append(step.value());
    }
    for (qint64 order = 0; order < 2; ++order) {
        if (stored.at(order)) {
            gathering.items.append(*stored.at(order));
            continue;
        }
        const StructureStep &step = structureStep(order);
        const OutreachSequenceItem copied = templateStep(profile, step);
        gathering.items.append(copied);
        const BackendResult<void> inserted = co_await writeSequenceRow(
            client->from(QStringLiteral("outreach_sequences")).insert(seededRow(copied.id, userId, step, copied.blocks).toJson()));
        if (!inserted)
            co_return fail(inserted.error());
        printConsoleLine(QStringLiteral("ℹ️ Copied %1 from onboarding_profiles to outreach_sequences.").arg(step.word));
    }

    const BackendResult<QList<OutreachSequenceItemDB>> furtherRows = co_await readSequenceRows(client->from(QStringLiteral("outreach_sequences"))
                                                                                            .select()
                                                                                            .eq(QStringLiteral("user_id"), userId)
                                                                                            .gt(QStringLiteral("sequence_order"), qint64(1))
                                                                                            .order(QStringLiteral("sequence_order")));
    if (!furtherRows)
        co_return fail(furtherRows.error());
    for (const OutreachSequenceItemDB &row : furtherRows.value()) {
        gathering.items.append(OutreachSequenceItem{row.id, row.sequenceOrder, row.messageTitle, decodeMessageBlocks(row.messageBlocks),
                                                    row.delayDays.value_or(ProfileViewModel::defaultDelayDays)});
    }
    printConsoleLine(QStringLiteral("ℹ️ Loaded %1 additional sequence items from outreach_sequences.").arg(furtherRows->size()));
    co_return gathering;
}

const OutreachSequenceItem *stepWithId(const QList<OutreachSequenceItem> &steps, const QUuid &id)
{
    const auto found = std::find_if(steps.cbegin(), steps.cend(), [&id](const OutreachSequenceItem &step) { return step.id == id; });
    return found == steps.cend() ? nullptr : &*found;
}

// The founder's edits of never-stored stand-in steps, laid over the steps that loaded: an edited
// stand-in gives its title, blocks and delay to the loaded step of its order, a removed one
// removes that step (its row is deleted at the next save), and added steps follow the loaded ones.
struct KeptEdits
{
    QList<OutreachSequenceItem> steps;
    QList<QUuid> removedIds;
};

KeptEdits keepEditsOverLoaded(QList<OutreachSequenceItem> loaded, const QList<OutreachSequenceItem> &edited,
                              const QList<OutreachSequenceItem> &standIns)
{
    KeptEdits kept;
    qint64 nextOrder = 0;
    for (const OutreachSequenceItem &step : std::as_const(loaded))
        nextOrder = std::max(nextOrder, step.sequenceOrder + 1);
    for (const OutreachSequenceItem &standIn : standIns) {
        const auto stored = std::find_if(loaded.begin(), loaded.end(),
                                         [&standIn](const OutreachSequenceItem &step) { return step.sequenceOrder == standIn.sequenceOrder; });
        if (stored == loaded.end())
            continue;
        const OutreachSequenceItem *edit = stepWithId(edited, standIn.id);
        if (!edit) {
            kept.removedIds.append(stored->id);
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
    kept.steps = loaded;
    return kept;
}

} // namespace

QCoro::Task<> ProfileViewModel::initializeOutreachSequenceItemsFromProfile()
{
    QPointer<ProfileViewModel> self(this);
    const std::optional<EditableProfile> profile = m_profile;
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    const std::optional<QUuid> userId = user ? UuidText::parse(user->id) : std::nullopt;
    if (!profile || !userId) {
        m_removedStepIds.clear();
        setOutreachSequenceItems({});
        co_return;
    }
    const AsyncSemaphore::Permit permit = co_await sequenceGateOf(UuidText::lower(*userId)).acquire();
    if (!self)
        co_return;
    const SequenceGathering gathering = co_await gatherSequence(AuthService::shared().supabase(), *userId, *profile);
    if (!self)
        co_return;
    const bool standInsEdited = m_sequenceUnavailable && m_outreachSequenceItems != m_standInSteps;
    m_sequenceUnavailable = !gathering.failure.isEmpty();
    if (!m_sequenceUnavailable) {
        setSequenceLoadError({});
        if (standInsEdited)
            publishSequenceUnderStandInEdits(gathering.items);
        else
            publishSequence(gathering.items);
        m_standInSteps.clear();
        co_return;
    }
    printConsoleLine(QStringLiteral("❌ Error during initializeOutreachSequenceItemsFromProfile: ") + gathering.failure);
    reportError(QStringLiteral("Failed to load the outreach sequence: ") + gathering.failure);
    setSequenceLoadError(QStringLiteral("Your outreach sequence could not be loaded: ") + gathering.failure);
    // Edited stand-ins stay as they are until a load succeeds.
    if (standInsEdited)
        co_return;
    publishSequence({templateStep(*profile, structureStep(0)), templateStep(*profile, structureStep(1))});
    m_standInSteps = m_outreachSequenceItems;
}

void ProfileViewModel::publishSequenceUnderStandInEdits(const QList<OutreachSequenceItem> &loaded)
{
    const QList<OutreachSequenceItem> edited = m_outreachSequenceItems;
    const bool baselineTaken = m_initialFirstSequenceItem || m_initialSecondSequenceItem;
    publishSequence(loaded);
    // Whether the first two steps changed is judged against what is stored, not the stand-ins.
    if (baselineTaken)
        captureInitialSequenceItems();
    KeptEdits kept = keepEditsOverLoaded(m_outreachSequenceItems, edited, m_standInSteps);
    m_removedStepIds = kept.removedIds;
    setOutreachSequenceItems(kept.steps);
    printConsoleLine(QStringLiteral("ℹ️ Kept the unsaved edits of the outreach sequence over the %1 loaded steps.").arg(loaded.size()));
}

void ProfileViewModel::setSequenceLoadError(const QString &error)
{
    if (m_sequenceLoadError == error)
        return;
    m_sequenceLoadError = error;
    Q_EMIT sequenceLoadErrorChanged(error);
}

void ProfileViewModel::publishSequence(QList<OutreachSequenceItem> items)
{
    OutreachText::sortSequence(items);
    m_removedStepIds.clear();
    setOutreachSequenceItems(items);
    printConsoleLine(QStringLiteral("ℹ️ Final outreachSequenceItems count: %1").arg(items.size()));
    for (qsizetype position = 0; position < items.size(); ++position) {
        const OutreachSequenceItem &item = items.at(position);
        printConsoleLine(QStringLiteral("🔍 [DEBUG] Sequence item %1: order=%2, title='%3', blocks=%4")
                             .arg(QString::number(position), QString::number(item.sequenceOrder), item.title,
                                  QString::number(item.blocks.size())));
    }
}
