/*
 * Passes a screen's edits on to the shared document and records in m_edited what each one changed,
 * so that this screen's edits alone can be discarded. An edit is noted against the state before
 * it: ahead of the document call where the new value is known, after it where the document itself
 * makes the change. The document's signals are passed on as this store's own, so a screen also
 * hears of edits made in other stores. Loads and saves are coroutines that check the store still
 * exists before touching it again, and their failures end in reportError.
 */
#include "features/profile/store/ProfileViewModel.h"

#include "platform/NotificationCenter.h"
#include "services/automation/PythonBridgeService.h"
#include "services/session/SessionServices.h"

#include <utility>

ProfileViewModel::ProfileViewModel(QObject *parent, ProfileDocument *document)
    : QObject(parent)
    , m_document(document ? document : &SessionServices::currentProfileDocument())
{
    // The observation ends with this store.
    NotificationCenter::shared().observe(PythonBridgeService::MessageGenerationCompleted, this,
                                         [this](const QVariantMap &) { setIsProcessingCampaignSequence(false); });
    connect(m_document, &ProfileDocument::profileChanged, this, &ProfileViewModel::profileChanged);
    connect(m_document, &ProfileDocument::knowledgeBaseChanged, this, &ProfileViewModel::knowledgeBaseQABlocksChanged);
    connect(m_document, &ProfileDocument::stepsChanged, this, &ProfileViewModel::outreachSequenceItemsChanged);
    connect(m_document, &ProfileDocument::busyChanged, this, &ProfileViewModel::isLoadingChanged);
    connect(m_document, &ProfileDocument::hasUnsavedChangesChanged, this, &ProfileViewModel::hasUnsavedChangesChanged);
    connect(m_document, &ProfileDocument::sequenceLoadErrorChanged, this, &ProfileViewModel::sequenceLoadErrorChanged);
    connect(m_document, &ProfileDocument::keptEditsUnreadable, this, &ProfileViewModel::reportError);
    connect(m_document, &ProfileDocument::loadFinished, this, &ProfileViewModel::loadFinished);
    // A baseline taken while the steps were stand-ins is taken again from the stored steps.
    connect(m_document, &ProfileDocument::standInsReplaced, this, [this] {
        // A store that has captured no baseline gets none here.
        if (m_initialFirstSequenceItem || m_initialSecondSequenceItem)
            captureInitialSequenceItems();
    });
}

void ProfileViewModel::setMessageGeneratorBridge(PythonBridgeService *bridge)
{
    m_bridge = bridge;
}

void ProfileViewModel::setConflictQuestion(ProfileDocument::ConflictQuestion question)
{
    m_conflictQuestion = std::move(question);
}

PythonBridgeService &ProfileViewModel::messageGeneratorBridge() const
{
    // m_bridge turns null when the bridge set here is destroyed, and the session's bridge takes
    // over.
    return m_bridge ? *m_bridge : SessionServices::currentBridge();
}

void ProfileViewModel::setProfile(const std::optional<EditableProfile> &profile)
{
    // A profile can be replaced here but neither created nor cleared: noting the edit needs a row
    // before and a row after.
    if (!profile || !this->profile())
        return;
    // Noted first, while the document still holds the row as it stood before the edit.
    m_edited.noteRow(*this->profile(), *profile);
    m_document->setProfile(*profile);
}

QString ProfileViewModel::text(TextField field) const
{
    // The field is a pointer to member, so this one function reads any QString member of
    // EditableProfile.
    return profile() ? (*profile()).*field : QString();
}

void ProfileViewModel::setText(TextField field, const QString &value)
{
    // An unchanged text stops here, so a field that hands back what it was just shown records no
    // edit.
    if (!profile() || (*profile()).*field == value)
        return;
    EditableProfile changed = *profile();
    changed.*field = value;
    m_edited.noteRow(*profile(), changed);
    m_document->setProfile(changed);
}

void ProfileViewModel::setOutreachSequenceItems(const QList<OutreachSequenceItem> &items)
{
    m_edited.noteSteps(m_document->steps(), items);
    m_document->setSteps(items);
}

void ProfileViewModel::updateSequenceStep(const OutreachSequenceItem &step)
{
    // This changed copy only serves the note; the document replaces the step itself in updateStep.
    // With an unknown id the copy equals the current list.
    QList<OutreachSequenceItem> steps = m_document->steps();
    for (OutreachSequenceItem &item : steps) {
        if (item.id == step.id)
            item = step;
    }
    m_edited.noteSteps(m_document->steps(), steps);
    m_document->updateStep(step);
}

OutreachSequenceItem ProfileViewModel::addSequenceStep()
{
    // A copy, not a reference, so it still holds the old list once the document has added the
    // step. The note has to wait because the document makes the new step.
    const QList<OutreachSequenceItem> before = m_document->steps();
    const OutreachSequenceItem step = m_document->addStep();
    m_edited.noteSteps(before, m_document->steps());
    return step;
}

void ProfileViewModel::deleteSequenceStep(const QUuid &id)
{
    const QList<OutreachSequenceItem> before = m_document->steps();
    m_document->deleteStep(id);
    m_edited.noteSteps(before, m_document->steps());
}

QList<QABlock> ProfileViewModel::knowledgeBaseQABlocks() const
{
    return profile() ? profile()->knowledgeBaseQABlocks : QList<QABlock>();
}

void ProfileViewModel::setKnowledgeBaseQABlocks(const QList<QABlock> &blocks)
{
    if (!profile() || profile()->knowledgeBaseQABlocks == blocks)
        return;
    // The knowledge base is part of the profile, so it is noted and stored as a row edit, like a
    // text field.
    EditableProfile changed = *profile();
    changed.knowledgeBaseQABlocks = blocks;
    m_edited.noteRow(*profile(), changed);
    m_document->setProfile(changed);
}

void ProfileViewModel::setShowError(bool show)
{
    if (m_showError == show)
        return;
    m_showError = show;
    Q_EMIT showErrorChanged(show);
}

void ProfileViewModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged(message);
}

void ProfileViewModel::reportError(const QString &message)
{
    // The message goes first, so whoever reacts to showErrorChanged already reads the new one.
    setErrorMessage(message);
    setShowError(true);
}

void ProfileViewModel::setIsProcessingCampaignSequence(bool processing)
{
    if (m_isProcessingCampaignSequence == processing)
        return;
    m_isProcessingCampaignSequence = processing;
    Q_EMIT isProcessingCampaignSequenceChanged(processing);
}

void ProfileViewModel::discardEdits()
{
    // The document needs the record to know what to put back, so it is cleared only afterwards.
    m_document->discardEdits(m_edited);
    m_edited.clear();
}

QCoro::Task<> ProfileViewModel::loadProfile(bool forceRefresh)
{
    // The store can be destroyed while the load is awaited; self is then null and no member may be
    // touched.
    QPointer<ProfileViewModel> self(this);
    const std::optional<FailureSentence> failure = co_await m_document->load(forceRefresh);
    if (self && failure)
        reportError(*failure);
}

QCoro::Task<bool> ProfileViewModel::saveProfile(QString retry)
{
    QPointer<ProfileViewModel> self(this);
    const ProfileDocument::SaveOutcome outcome = co_await m_document->save(m_conflictQuestion, std::move(retry));
    if (!self)
        co_return false;
    if (!outcome.failure.isEmpty())
        reportError(outcome.failure);
    if (outcome.saved) {
        // After a save that wrote nothing or failed, the record stays and discardEdits can still
        // undo the edits.
        m_edited.clear();
    }
    co_return outcome.saved;
}

QCoro::Task<> ProfileViewModel::initializeOutreachSequenceItemsFromProfile()
{
    QPointer<ProfileViewModel> self(this);
    const std::optional<FailureSentence> failure = co_await m_document->loadSequence();
    if (self && failure)
        reportError(*failure);
}
