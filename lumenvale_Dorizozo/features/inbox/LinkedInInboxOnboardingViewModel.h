// The state of the inbox set-up wizard: the step shown, whether the founder may go on from it,
// the LinkedIn sign-in countdown, the settings the steps edit (days of history, the message
// sequence, the context for AI drafts, the knowledge base) and the final save, which hands them
// to the session's profile document, saves it and marks the inbox set-up as done. The wizard
// opens on what the document holds (what Settings and the campaign stored or are editing); its
// defaults fill only a message step that has no text yet. The days and the context typed over the
// stored settings are held by the session's home of unsaved work until the final save, and a
// wizard opened again shows them.
#pragma once

#include "platform/backend/BackendError.h"
#include "services/profile/OutreachRecords.h"
#include "services/profile/ProfileDocument.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <memory>

class InboxAccount;
class PythonBridgeService;
class QTimer;

enum class LinkedInInboxOnboardingStep { Welcome, LinkedinAccount, InboxDepth, MessageSequence, AdditionalContacts, KnowledgeBase, Completion };

class LinkedInInboxOnboardingViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int stepCount = 7;
    static constexpr int loginCountdownSeconds = 5;

    // Over the account and automation bridge of the inbox that shows the wizard, and the
    // session's profile document unless another is given.
    LinkedInInboxOnboardingViewModel(std::shared_ptr<InboxAccount> account, PythonBridgeService &bridge, QObject *parent = nullptr,
                                     ProfileDocument *document = nullptr);
    ~LinkedInInboxOnboardingViewModel() override;

    LinkedInInboxOnboardingStep currentStep() const { return m_currentStep; }
    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }
    bool showError() const { return m_showError; }
    void setShowError(bool show);
    QString inboxProcessingDays() const { return m_inboxProcessingDays; }
    void setInboxProcessingDays(const QString &days);
    QString additionalContactsContext() const { return m_additionalContactsContext; }
    void setAdditionalContactsContext(const QString &context);
    const QList<QABlock> &knowledgeBaseItems() const { return m_knowledgeBaseItems; }
    void setKnowledgeBaseItems(const QList<QABlock> &items);
    const QList<OutreachSequenceItem> &outreachSequenceItems() const { return m_outreachSequenceItems; }
    void setOutreachSequenceItems(const QList<OutreachSequenceItem> &items);
    bool isLinkedInConnected() const { return m_isLinkedInConnected; }
    bool hasClickedLinkedInLogin() const { return m_hasClickedLinkedInLogin; }
    int secondsUntilContinue() const { return m_secondsUntilContinue; }

    void nextStep();
    void previousStep();
    bool canProceed() const;
    // The message sequence's add button and a step's delete button.
    void addSequenceStep();
    void removeSequenceStep(const QUuid &id);

    // Starts the login browser, then counts five seconds down before the founder may go on.
    QCoro::Task<> openLinkedInLogin();
    // Loads the founder's stored settings and takes them as the steps' values; until they are
    // taken the steps hold the defaults and nothing is saved. A failure shows in errorMessage.
    QCoro::Task<> openStoredSettings();
    bool hasOpenedStoredSettings() const { return m_openedOn.has_value(); }
    // The steps take the document's copy as it is now (the settings may have changed it since
    // the wizard opened), keeping what the founder changed in the wizard; nothing before the
    // stored settings were opened.
    void takeDocumentsCopy();
    // Asked when the save finds a setting changed here and, differently, elsewhere meanwhile.
    void setConflictQuestion(ProfileDocument::ConflictQuestion question);
    // Hands the settings to the profile document, saves it and marks the set-up as done; a
    // failure shows in errorMessage.
    QCoro::Task<> completeOnboarding();

    // A whole decimal number above 0, with an optional sign, within 64 bits.
    static bool isValidDayCount(const QString &days);

Q_SIGNALS:
    void currentStepChanged();
    void isLoadingChanged();
    void errorChanged();
    void inboxProcessingDaysChanged();
    void additionalContactsContextChanged();
    void knowledgeBaseItemsChanged();
    void outreachSequenceItemsChanged();
    void loginStateChanged();
    // The days or the context were replaced other than by typing in their fields (a discard put
    // the stored ones back): the step shows them again.
    void typedFieldsReplaced();

private:
    // Shows the copy's settings in the steps (the defaults filling empty message steps).
    void showCopy(const ProfileCopy &copy);
    // The days and the context that differ from the settings opened on go to the home of unsaved
    // work; shown again from there when the wizard opens; the stored ones back at a discard.
    void holdTyping();
    void showHeldTyping(const QJsonObject &held);
    void clearDroppedTyping(const QString &key);
    static QList<OutreachSequenceItem> defaultSequence();
    void setCurrentStep(LinkedInInboxOnboardingStep step);
    void setIsLoading(bool loading);
    void fail(const QString &description);
    // Shows the failure in the error alert and writes it to the log after its prefix.
    void report(const QString &description, const QString &logPrefix);
    void tickCountdown();
    // The steps' values over the copy they were opened on.
    ProfileCopy editedCopy() const;
    // The founder's own message steps, with the default text in a first or second step that has
    // none, and the default step where the sequence has no such step.
    static QList<OutreachSequenceItem> stepsWithDefaults(const QList<OutreachSequenceItem> &stored);
    static QJsonObject completedFlagRow();

    std::shared_ptr<InboxAccount> m_account;
    PythonBridgeService &m_bridge;
    QPointer<ProfileDocument> m_document;
    ProfileDocument::ConflictQuestion m_conflictQuestion;
    // The document's copy the steps' values were taken from.
    std::optional<ProfileCopy> m_openedOn;
    QTimer *m_countdown;

    LinkedInInboxOnboardingStep m_currentStep = LinkedInInboxOnboardingStep::Welcome;
    bool m_isLoading = false;
    QString m_errorMessage;
    bool m_showError = false;
    QString m_inboxProcessingDays = QStringLiteral("7");
    QString m_additionalContactsContext;
    QList<QABlock> m_knowledgeBaseItems;
    QList<OutreachSequenceItem> m_outreachSequenceItems;
    bool m_isLinkedInConnected = false;
    bool m_hasClickedLinkedInLogin = false;
    int m_secondsUntilContinue = 0;
};
