// A screen's store of the founder's editable profile, outreach sequence and knowledge base: the
// campaign screen and the settings window each own one, and every one edits the session's one
// profile document, so what one screen types the others show and a save by any writes it. The
// store keeps what belongs to its screen: the error of its own loads and saves, the busy flag of
// its message regeneration, the regeneration baseline and the question it asks when a save finds
// a part changed elsewhere too. It depends on no screen.
#pragma once

#include "services/automation/AutomationResult.h"
#include "services/profile/ProfileDocument.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

class PythonBridgeService;

class ProfileViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY showErrorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY hasUnsavedChangesChanged)
    Q_PROPERTY(bool isProcessingCampaignSequence READ isProcessingCampaignSequence WRITE setIsProcessingCampaignSequence
                   NOTIFY isProcessingCampaignSequenceChanged)

public:
    using TextField = QString EditableProfile::*;

    // A store over the session's profile document unless given one.
    explicit ProfileViewModel(QObject *parent = nullptr, ProfileDocument *document = nullptr);

    ProfileDocument *document() const { return m_document; }

    // The bridge that runs the message generator; the session's bridge unless set.
    void setMessageGeneratorBridge(PythonBridgeService *bridge);
    // How a save asks about parts changed here and elsewhere; without one such a save writes
    // nothing and keeps the edits.
    void setConflictQuestion(ProfileDocument::ConflictQuestion question);

    const std::optional<EditableProfile> &profile() const { return m_document->profile(); }
    // Replaces the profile as a settings page edits it in place.
    void setProfile(const std::optional<EditableProfile> &profile);

    // The text binding of one field: the field's text, empty while no profile is loaded.
    QString text(TextField field) const;
    // Stores a changed text; nothing without a profile.
    void setText(TextField field, const QString &value);

    const QList<OutreachSequenceItem> &outreachSequenceItems() const { return m_document->steps(); }
    void setOutreachSequenceItems(const QList<OutreachSequenceItem> &items);
    // Replaces the step with the same id (title, blocks or delay edited); nothing when none has it.
    void updateSequenceStep(const OutreachSequenceItem &step);
    // Appends "New Message Step N" with no blocks and the default delay, ordered after the
    // highest order in the list.
    OutreachSequenceItem addSequenceStep();
    // Removes the step with this id; its stored row is deleted at the next save.
    void deleteSequenceStep(const QUuid &id);

    QList<QABlock> knowledgeBaseQABlocks() const;
    // The knowledge-base binding: a different list replaces it; nothing without a profile.
    void setKnowledgeBaseQABlocks(const QList<QABlock> &blocks);

    bool showError() const { return m_showError; }
    void setShowError(bool show);
    QString errorMessage() const { return m_errorMessage; }
    // The document loads or saves.
    bool isLoading() const { return m_document->isBusy(); }
    bool hasUnsavedChanges() const { return m_document->hasUnsavedChanges(); }
    bool isProcessingCampaignSequence() const { return m_isProcessingCampaignSequence; }
    void setIsProcessingCampaignSequence(bool processing);
    // The edits made through this store go back to what stood before them, on every screen; what
    // other screens edited stays.
    void discardEdits();

    // Loads the founder's row (from AuthService's cached profile unless forced) and the
    // sequence under the edits; failures end in showError and errorMessage.
    QCoro::Task<> loadProfile(bool forceRefresh);
    // Why the last load that ended failed, in words; empty once one loaded (loadFinished).
    const std::optional<FailureSentence> &loadFailure() const { return m_document->lastLoadFailure(); }
    // Writes what changed, then refreshes AuthService. True when everything was written; false
    // when it failed, was refused or was called off, with the reason in errorMessage, whose next
    // step a failed write names retry.
    QCoro::Task<bool> saveProfile(QString retry = QStringLiteral("try again"));
    // Reads the stored steps again under the edits, seeding steps 0 and 1 from the templates
    // where missing.
    QCoro::Task<> initializeOutreachSequenceItemsFromProfile();

    // Why the last sequence load failed; empty once it loaded (see ProfileDocument).
    QString sequenceLoadError() const { return m_document->sequenceLoadError(); }

    // The regeneration baseline: the first two steps as stored when the edits began.
    void captureInitialSequenceItems();
    bool didFirstTwoSequenceItemsChange() const;
    // Starts the message generator when the first two steps changed; otherwise, and whenever
    // no generator runs to its successful end, clears isProcessingCampaignSequence.
    void regenerateMessagesIfNeeded();

Q_SIGNALS:
    void profileChanged();
    void outreachSequenceItemsChanged();
    void knowledgeBaseQABlocksChanged();
    void showErrorChanged(bool showError);
    void errorMessageChanged(const QString &errorMessage);
    void isLoadingChanged(bool isLoading);
    void hasUnsavedChangesChanged(bool hasUnsavedChanges);
    void isProcessingCampaignSequenceChanged(bool isProcessingCampaignSequence);
    void sequenceLoadErrorChanged(const QString &error);
    void loadFinished();

private:
    void setErrorMessage(const QString &message);
    void reportError(const QString &message);
    void onMessageGeneratorStarted(const AutomationResult &result, QProcess *process);
    PythonBridgeService &messageGeneratorBridge() const;

    // Outlives the store: the session's document, or a test's.
    ProfileDocument *m_document;
    // What was edited through this store since its last save, column by column and step part
    // by step part, with what stood before: what its discard puts back.
    EditedParts m_edited;
    ProfileDocument::ConflictQuestion m_conflictQuestion;
    std::optional<OutreachSequenceItem> m_initialFirstSequenceItem;
    std::optional<OutreachSequenceItem> m_initialSecondSequenceItem;
    bool m_showError = false;
    QString m_errorMessage;
    bool m_isProcessingCampaignSequence = false;
    QPointer<PythonBridgeService> m_bridge;
};
