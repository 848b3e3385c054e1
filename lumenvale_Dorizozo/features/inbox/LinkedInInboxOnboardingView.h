// The inbox set-up wizard: an 800 by 600 card that walks the founder through seven steps
// (welcome, LinkedIn sign-in, days of inbox history, the message sequence, context for AI
// drafts, the knowledge base, done) with progress dots, Back and Continue. It opens on the
// founder's stored settings; while they load Continue waits, and when they could not be loaded
// Continue loads them again. "Start Processing" on the last step saves through the wizard's view
// model and calls onComplete once it has succeeded; a failure shows in the "Error" alert and the
// wizard stays where it is.
#pragma once

#include "features/inbox/LinkedInInboxOnboardingViewModel.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class KeyedCardColumn;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QScrollArea;
class Spinner;

class LinkedInInboxOnboardingView : public QWidget
{
    Q_OBJECT
public:
    // The view takes the wizard model over.
    LinkedInInboxOnboardingView(LinkedInInboxOnboardingViewModel *viewModel, std::function<void()> onComplete, QWidget *parent = nullptr);

    LinkedInInboxOnboardingViewModel *viewModel() const { return m_viewModel; }
    QPushButton *continueButton() const { return m_continue; }
    QPushButton *backButton() const { return m_back; }
    QMessageBox *errorAlert() const { return m_errorAlert; }
    QWidget *stepContent() const;

    void pressContinue();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Shown again, the steps show the document's copy as it is now.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildFooter();
    void showStep();
    void showFooter();
    void showErrorAlert();
    QCoro::Task<> finish();
    QCoro::Task<> openStoredThenContinue();

    QWidget *buildStep(LinkedInInboxOnboardingStep step);
    QWidget *welcomeStep();
    QWidget *linkedinAccountStep();
    QWidget *inboxDepthStep();
    QWidget *messageSequenceStep();
    QWidget *additionalContactsStep();
    QWidget *knowledgeBaseStep();
    QWidget *completionStep();
    QWidget *makeSequenceRow(const QUuid &id);
    void showSequence();
    void showSignInButton();

    LinkedInInboxOnboardingViewModel *m_viewModel;
    std::function<void()> m_onComplete;
    QScrollArea *m_stepArea = nullptr;
    QWidget *m_dots = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_continue = nullptr;
    Spinner *m_continueSpinner = nullptr;
    QMessageBox *m_errorAlert = nullptr;
    KeyedCardColumn *m_sequence = nullptr;
    QPushButton *m_signIn = nullptr;
};
