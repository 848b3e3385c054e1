/*
 * Keeps two copies of the session's row and steps, the working one that edits change and the
 * baseline it is compared with. An edit snapshots the working copy, changes it and hands the
 * snapshot to publish(), which emits what differs and recomputes the unsaved mark. sessionUser()
 * ties both copies to the signed-in account: when that changes, it puts unsaved edits aside,
 * empties the document and brings back edits kept for the new account.
 */
#include "services/profile/ProfileDocument.h"

#include "models/UuidText.h"
#include "services/auth/AuthService.h"

#include <QCoreApplication>

ProfileDocument &ProfileDocument::shared()
{
    // The application object owns the document, so this pointer turns null when that object
    // destroys it, and a later call makes a new document instead of returning a dangling one.
    static QPointer<ProfileDocument> document;
    if (!document)
        document = new ProfileDocument(nullptr, QCoreApplication::instance());
    return *document;
}

ProfileDocument::ProfileDocument(BackendClient *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_gate(1)
{
    // What one account typed never reaches the next one.
    connect(&AuthService::shared(), &AuthService::currentUserChanged, this, [this] { sessionUser(); });
}

BackendClient *ProfileDocument::backend() const
{
    return m_backend ? m_backend.data() : AuthService::shared().supabase();
}

std::optional<QUuid> ProfileDocument::sessionUser()
{
    const std::optional<BackendUser> user = AuthService::shared().currentUser();
    const std::optional<QUuid> id = user ? UuidText::parse(user->id) : std::nullopt;
    if (id != m_userId) {
        // Runs before the id, the e-mail and the copies are replaced below, because the edits have
        // to be filed under the account that is leaving.
        if (m_userId && m_hasUnsavedChanges)
            keepEdits(*m_userId, KeptEdits{m_working, m_base, m_sequenceLoaded, m_standInSteps, m_userEmail});
        m_userId = id;
        m_userEmail = id ? user->email : QString();
        // Said on the sign-in screen the account signed in from.
        if (id)
            m_unreadableKept.clear();
        reset();
        if (id && m_keptEdits.contains(*id)) {
            // The edits are live again from here, so their file and their unstored mark go; both
            // would describe edits the document already holds.
            m_unstoredKept.remove(*id);
            removeKeptEdits(*id);
            restoreKept(m_keptEdits.take(*id));
        }
        Q_EMIT keptEditsChanged();
    }
    return id;
}

void ProfileDocument::restoreKept(const KeptEdits &kept)
{
    const ProfileCopy before = m_working;
    m_working = kept.working;
    m_base = kept.base;
    m_sequenceLoaded = kept.sequenceLoaded;
    m_standInSteps = kept.standInSteps;
    publish(before);
}

void ProfileDocument::takeStoredKeptEdits()
{
    // Stored by an earlier run of the app; this run's own kept edits came back at the sign-in.
    const std::optional<QUuid> userId = sessionUser();
    // restoreKept() replaces both copies, so stored edits come back only while no row is held and
    // nothing is unsaved.
    if (!userId || m_working.row || m_hasUnsavedChanges)
        return;
    const KeptFile stored = readKeptEdits(*userId);
    if (!stored.unreadable.isEmpty())
        Q_EMIT keptEditsUnreadable(stored.unreadable);
    if (!stored.kept)
        return;
    removeKeptEdits(*userId);
    restoreKept(*stored.kept);
    Q_EMIT keptEditsChanged();
}

void ProfileDocument::keepEdits(const QUuid &userId, const KeptEdits &kept)
{
    m_keptEdits.insert(userId, kept);
    // The copy in memory stays even when storing fails; the mark is what keptEditsLostAtQuit()
    // reports.
    if (storeKeptEdits(userId, kept))
        m_unstoredKept.remove(userId);
    else
        m_unstoredKept.insert(userId);
}

void ProfileDocument::keepEditsForNextSignIn()
{
    const std::optional<QUuid> userId = sessionUser();
    if (!userId || !m_hasUnsavedChanges)
        return;
    storeKeptEdits(*userId, KeptEdits{m_working, m_base, m_sequenceLoaded, m_standInSteps, m_userEmail});
}

void ProfileDocument::dropUnstoredKeptEdits()
{
    if (m_unstoredKept.isEmpty())
        return;
    for (const QUuid &userId : std::as_const(m_unstoredKept))
        m_keptEdits.remove(userId);
    m_unstoredKept.clear();
    Q_EMIT keptEditsChanged();
}

void ProfileDocument::reset()
{
    const ProfileCopy before = m_working;
    m_working = {};
    m_base = {};
    m_sequenceLoaded = false;
    m_standInSteps.clear();
    setSequenceLoadError({});
    publish(before);
}

void ProfileDocument::publish(const ProfileCopy &before)
{
    if (before.row != m_working.row) {
        const QList<QABlock> was = before.row ? before.row->knowledgeBaseQABlocks : QList<QABlock>();
        const QList<QABlock> now = m_working.row ? m_working.row->knowledgeBaseQABlocks : QList<QABlock>();
        Q_EMIT profileChanged();
        if (was != now)
            Q_EMIT knowledgeBaseChanged();
    }
    // The lists are compared with their order here, while sameAs() below ignores it: moving a step
    // within the list emits stepsChanged() but does not make the document unsaved.
    if (before.steps != m_working.steps)
        Q_EMIT stepsChanged();
    const bool unsaved = !m_working.sameAs(m_base);
    if (unsaved != m_hasUnsavedChanges) {
        m_hasUnsavedChanges = unsaved;
        Q_EMIT hasUnsavedChangesChanged(unsaved);
    }
}

void ProfileDocument::setSequenceLoadError(const QString &error)
{
    if (m_sequenceLoadError == error)
        return;
    m_sequenceLoadError = error;
    Q_EMIT sequenceLoadErrorChanged(error);
}

void ProfileDocument::setBusy(int *counter, int delta)
{
    // Both states are read before the counter moves, so that only a real change is signalled. With
    // one load running, a save that queues up takes the sum from 1 to 2: savingChanged() is
    // emitted, busyChanged() is not.
    const bool was = isBusy();
    const bool wasSaving = isSaving();
    *counter += delta;
    if (isBusy() != was)
        Q_EMIT busyChanged(isBusy());
    if (isSaving() != wasSaving)
        Q_EMIT savingChanged(isSaving());
    Q_EMIT saveStageChanged();
}

void ProfileDocument::setSaveFlag(bool *flag, bool value)
{
    if (*flag == value)
        return;
    *flag = value;
    Q_EMIT saveStageChanged();
}

ProfileDocument::SaveStage ProfileDocument::saveStage() const
{
    if (!isSaving())
        return SaveStage::None;
    // Tested before the turn, since a save waiting for the answer still holds it and would
    // otherwise show as writing.
    if (m_saveAwaitsAnswer)
        return SaveStage::WaitingForAnswer;
    if (m_saveHoldsTurn)
        return SaveStage::Writing;
    return m_loadsRunning > 0 ? SaveStage::WaitingForLoad : SaveStage::WaitingForSave;
}

void ProfileDocument::setProfile(const EditableProfile &row)
{
    if (!m_working.row || *m_working.row == row)
        return;
    const ProfileCopy before = m_working;
    m_working.row = row;
    publish(before);
}

void ProfileDocument::setSteps(const QList<OutreachSequenceItem> &steps)
{
    if (m_working.steps == steps)
        return;
    const ProfileCopy before = m_working;
    m_working.steps = steps;
    publish(before);
}

void ProfileDocument::updateStep(const OutreachSequenceItem &step)
{
    QList<OutreachSequenceItem> steps = m_working.steps;
    for (OutreachSequenceItem &item : steps) {
        if (item.id == step.id) {
            item = step;
            setSteps(steps);
            return;
        }
    }
}

OutreachSequenceItem ProfileDocument::addStep()
{
    // One above the highest order, leaving gaps unfilled: orders 0, 1 and 4 give 5 and the title
    // "New Message Step 6"; an empty list gives 0 and "New Message Step 1".
    qint64 nextOrder = 0;
    for (const OutreachSequenceItem &item : std::as_const(m_working.steps))
        nextOrder = std::max(nextOrder, item.sequenceOrder + 1);
    const OutreachSequenceItem step{UuidText::random(), nextOrder, QStringLiteral("New Message Step %1").arg(nextOrder + 1), {}, defaultDelayDays};
    QList<OutreachSequenceItem> steps = m_working.steps;
    steps.append(step);
    setSteps(steps);
    return step;
}

void ProfileDocument::deleteStep(const QUuid &id)
{
    QList<OutreachSequenceItem> steps = m_working.steps;
    const auto found = std::find_if(steps.begin(), steps.end(), [&id](const OutreachSequenceItem &step) { return step.id == id; });
    if (found == steps.end())
        return;
    steps.erase(found);
    setSteps(steps);
}

void ProfileDocument::discardEdits()
{
    const ProfileCopy before = m_working;
    m_working = m_base;
    publish(before);
}

void ProfileDocument::discardEdits(const EditedParts &edited)
{
    const ProfileCopy before = m_working;
    m_working = ProfileMerge::withoutEdits(m_working, edited);
    publish(before);
}

std::optional<QString> ProfileDocument::unsavedText(const QString &column) const
{
    if (!m_working.row || !m_base.row)
        return std::nullopt;
    for (const ProfilePart &part : ProfileMerge::rowParts()) {
        if (part.column == column && !part.same(*m_working.row, *m_base.row))
            return part.text(*m_working.row);
    }
    return std::nullopt;
}

void ProfileDocument::adoptWritten(const QUuid &userId, const QJsonObject &columns, const std::optional<EditableProfile> &begun)
{
    if (!m_base.row || !m_working.row || m_base.row->userId != userId)
        return;
    // The written columns are laid over the baseline as JSON and decoded as a whole row, so they
    // pass through the same decoding as a stored one. If that fails, neither copy changes.
    QJsonObject row = m_base.row->toProfile().toJson();
    for (auto column = columns.begin(); column != columns.end(); ++column)
        row.insert(column.key(), column.value());
    const Decoded<Profile> decoded = Profile::fromJson(row);
    if (!decoded)
        return;
    const EditableProfile written = EditableProfile::fromProfile(decoded.value());
    // Held no row when the write began: whatever differs from the stored copy was typed since.
    const EditableProfile &typedWhenBegun = begun ? *begun : *m_base.row;
    const ProfileCopy before = m_working;
    for (const ProfilePart &part : ProfileMerge::rowParts()) {
        if (!columns.contains(part.column))
            continue;
        // Has to be worked out before the baseline takes the written value, because without a
        // begun row typedWhenBegun refers to the baseline itself. If the column held "A" when the
        // write began and holds "B" now, the baseline takes the written value and "B" stays as an
        // unsaved edit.
        const bool typedSince = !part.same(*m_working.row, typedWhenBegun);
        part.take(*m_base.row, written);
        if (!typedSince)
            part.take(*m_working.row, written);
    }
    publish(before);
}

void ProfileDocument::takeEdits(const ProfileCopy &openedOn, const ProfileCopy &edited)
{
    if (!m_working.row)
        return;
    const ProfileCopy before = m_working;
    // The document's present edits play the stored side, and true settles conflicts for the form.
    // A delay opened at 3, set to 5 in the form and to 4 here meanwhile, becomes 5; a title the
    // form left alone keeps the value held here.
    m_working = ProfileMerge::laidOver(openedOn, edited, m_working, true).result;
    publish(before);
}
