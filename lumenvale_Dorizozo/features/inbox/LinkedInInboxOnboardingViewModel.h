// The state of the inbox set-up wizard: the step shown, whether the founder may go on from it,
// the LinkedIn sign-in countdown, the settings the steps edit (days of history, the message
// sequence, the context for AI drafts, the knowledge base) and the final save, which writes
// them to the founder's onboarding_profiles row and marks the inbox set-up as done. Every run
// starts from the defaults; nothing is loaded.
#pragma once

#include "platform/backend/BackendError.h"
#include "services/profile/OutreachRecords.h"

#include <QList>
#include <QObject>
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

    // Over the account and automation bridge of the inbox that shows the wizard.
    LinkedInInboxOnboardingViewModel(std::shared_ptr<InboxAccount> account, PythonBridgeService &bridge, QObject *parent = nullptr);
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
    // Saves the settings and marks the set-up as done; a failure shows in errorMessage.
    QCoro::Task<> completeOnboarding();

    // The stored template text of one sequence step: its blocks' instructions, one per line.
    static QString templateText(const QList<OutreachSequenceItem> &items, int position);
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

private:
    static QList<OutreachSequenceItem> defaultSequence();
    void setCurrentStep(LinkedInInboxOnboardingStep step);
    void setIsLoading(bool loading);
    void fail(const QString &description);
    void tickCountdown();
    // The five settings columns, and the flag that marks the set-up as done.
    QJsonObject settingsRow() const;
    static QJsonObject completedFlagRow();
    // One update of the founder's row; a request that changed no row is a failure too.
    QCoro::Task<std::optional<QString>> updateProfile(QUuid userId, QJsonObject values);

    std::shared_ptr<InboxAccount> m_account;
    PythonBridgeService &m_bridge;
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
