// The store of the founder's editable profile, outreach sequence and knowledge base: loads the
// onboarding_profiles row and the outreach_sequences steps, lets screens edit them, saves them
// back and starts the message generator when the first two steps change. The campaign screen
// and the settings window each own one; it depends on no screen.
#pragma once

#include "features/profile/store/EditableProfile.h"
#include "features/profile/store/OutreachRecords.h"
#include "services/automation/AutomationResult.h"

#include <QList>
#include <QObject>
#include <QPointer>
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

    static inline const QString connectionRequestTitle = QStringLiteral("Connection Request Structure");
    static inline const QString coldOutreachTitle = QStringLiteral("Cold Outreach Structure");
    static constexpr qint64 defaultDelayDays = 3;

    explicit ProfileViewModel(QObject *parent = nullptr);

    // The bridge that runs the message generator; the session's bridge unless set.
    void setMessageGeneratorBridge(PythonBridgeService *bridge);

    const std::optional<EditableProfile> &profile() const { return m_profile; }
    // Replaces the profile as a settings page edits it in place; leaves hasUnsavedChanges alone.
    void setProfile(const std::optional<EditableProfile> &profile);

    // The text binding of one field: the field's text, empty while no profile is loaded.
    QString text(TextField field) const;
    // Stores a changed text and marks the store as changed; nothing without a profile.
    void setText(TextField field, const QString &value);

    const QList<OutreachSequenceItem> &outreachSequenceItems() const { return m_outreachSequenceItems; }
    void setOutreachSequenceItems(const QList<OutreachSequenceItem> &items);
    // Step edits mark the store as changed.
    // Replaces the step with the same id (title, blocks or delay edited); nothing when none has it.
    void updateSequenceStep(const OutreachSequenceItem &step);
    // Appends "New Message Step N" with no blocks and the default delay, ordered after the
    // highest order in the list.
    OutreachSequenceItem addSequenceStep();
    // Removes the first step with this id; its stored row is deleted at the next save.
    void deleteSequenceStep(const QUuid &id);

    const QList<QABlock> &knowledgeBaseQABlocks() const { return m_knowledgeBaseQABlocks; }
    // The knowledge-base binding: a different list replaces it and marks the store as changed.
    void setKnowledgeBaseQABlocks(const QList<QABlock> &blocks);

    bool showError() const { return m_showError; }
    void setShowError(bool show);
    QString errorMessage() const { return m_errorMessage; }
    bool isLoading() const { return m_isLoading; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    bool isProcessingCampaignSequence() const { return m_isProcessingCampaignSequence; }
    void setIsProcessingCampaignSequence(bool processing);

    // Loads the founder's row (from AuthService's cached profile unless forced) and the
    // sequence; failures end in showError and errorMessage. Dropped while a load or save runs.
    QCoro::Task<> loadProfile(bool forceRefresh);
    // Writes the steps (and deletes removed ones), then the row, then refreshes AuthService.
    // True when everything was written; false when it failed or was dropped.
    QCoro::Task<bool> saveProfile();
    // Reads the stored steps, seeds steps 0 and 1 from the templates where missing, and
    // publishes the sorted list. One run per user at a time, across stores.
    QCoro::Task<> initializeOutreachSequenceItemsFromProfile();

    // Why the last sequence load failed; empty once it loaded. While set, the list holds two
    // stand-in steps that were never stored, and a save of edited stand-ins fails in words. A
    // later load keeps the founder's edits of the stand-ins over the steps it loads.
    QString sequenceLoadError() const { return m_sequenceLoadError; }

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

private:
    void setIsLoading(bool loading);
    void setHasUnsavedChanges(bool changed);
    void setErrorMessage(const QString &message);
    void reportError(const QString &message);
    void publishKnowledgeBaseFromProfile();
    QCoro::Task<> loadFromBackend();
    QCoro::Task<bool> writeProfile();
    QCoro::Task<bool> writeSequenceSteps(QUuid userId, EditableProfile *working);
    void publishSequence(QList<OutreachSequenceItem> items);
    // Publishes the loaded steps with the founder's edits of the stand-in steps laid over them.
    void publishSequenceUnderStandInEdits(const QList<OutreachSequenceItem> &loaded);
    void setSequenceLoadError(const QString &error);
    void onMessageGeneratorStarted(const AutomationResult &result, QProcess *process);
    PythonBridgeService &messageGeneratorBridge() const;

    std::optional<EditableProfile> m_profile;
    QList<OutreachSequenceItem> m_outreachSequenceItems;
    std::optional<OutreachSequenceItem> m_initialFirstSequenceItem;
    std::optional<OutreachSequenceItem> m_initialSecondSequenceItem;
    QList<QABlock> m_knowledgeBaseQABlocks;
    // Ids of stored steps removed from the list since the last load or save.
    QList<QUuid> m_removedStepIds;
    // The last sequence initialisation failed: its list holds unsaved stand-in steps.
    bool m_sequenceUnavailable = false;
    QString m_sequenceLoadError;
    // The stand-in steps as published, to tell whether the founder edited them.
    QList<OutreachSequenceItem> m_standInSteps;
    bool m_showError = false;
    QString m_errorMessage;
    bool m_isLoading = false;
    bool m_hasUnsavedChanges = false;
    // Counts the edits, so that a save knows whether any came while it was writing.
    quint64 m_editCount = 0;
    quint64 m_editCountWritten = 0;
    bool m_isProcessingCampaignSequence = false;
    QPointer<PythonBridgeService> m_bridge;
};
