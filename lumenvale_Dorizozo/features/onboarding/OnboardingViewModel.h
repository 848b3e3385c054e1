// The first-run onboarding's form model: the step flags, the founder's answers, the pitch deck,
// the two acceptances and the industry tree, with the deck operations, the validation, the
// window's Next and Back and the completion that stores the deck and saves the founder's row.
// Deck operations live in OnboardingDeck.cpp, the completion in OnboardingCompletion.cpp.
#pragma once

#include "features/onboarding/PitchDeckUploadState.h"
#include "models/HierarchicalFilter.h"
#include "models/OnboardingProfile.h"
#include "services/failure/Failure.h"
#include "services/session/UnsavedWork.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

class HeldTyping;

class OnboardingViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool welcomeScreenCompleted READ welcomeScreenCompleted NOTIFY changed)
    Q_PROPERTY(bool questionsCompleted READ questionsCompleted NOTIFY changed)
    Q_PROPERTY(bool privacyTermsCompleted READ privacyTermsCompleted NOTIFY changed)
    Q_PROPERTY(bool showValidationErrors READ showValidationErrors NOTIFY changed)
    Q_PROPERTY(bool termsAccepted READ termsAccepted NOTIFY changed)
    Q_PROPERTY(bool privacyAccepted READ privacyAccepted NOTIFY changed)
    Q_PROPERTY(QString completionError READ completionError NOTIFY changed)
public:
    enum class Step { Welcome, Questions, Terms, Completed };
    // The file the founder picked, or nothing when the chooser was cancelled.
    using FileChooser = std::function<std::optional<QString>()>;

    static inline const QString viewName = QStringLiteral("OnboardingView");
    // Where the home of unsaved work holds the typed answers.
    static const UnsavedWork::Place &typingPlace();

    explicit OnboardingViewModel(QObject *parent = nullptr);

    bool welcomeScreenCompleted() const { return m_welcomeScreenCompleted; }
    bool questionsCompleted() const { return m_questionsCompleted; }
    bool privacyTermsCompleted() const { return m_privacyTermsCompleted; }
    bool showValidationErrors() const { return m_showValidationErrors; }
    void setShowValidationErrors(bool show);
    bool termsAccepted() const { return m_termsAccepted; }
    bool privacyAccepted() const { return m_privacyAccepted; }
    const PitchDeckUploadState &pitchDeckUploadState() const { return m_pitchDeckUploadState; }
    void setPitchDeckUploadState(const PitchDeckUploadState &state);
    const OnboardingProfile &profile() const { return m_profile; }
    const QList<HierarchicalFilter> &industryFilters() const { return m_industryFilters; }
    void setIndustryFilters(const QList<HierarchicalFilter> &filters);
    // Why the last completion did not go through; empty otherwise.
    QString completionError() const { return m_completionError; }
    bool isCompleting() const { return m_isCompleting; }

    // The answers of the questions step, written into the profile.
    QString firstName() const { return m_profile.firstName; }
    void setFirstName(const QString &text);
    QString lastName() const { return m_profile.lastName; }
    void setLastName(const QString &text);
    QString companyName() const { return m_profile.companyName; }
    void setCompanyName(const QString &text);
    QString companyLocation() const { return m_profile.companyLocation; }
    void setCompanyLocation(const QString &text);
    QString companyDescription() const { return m_profile.companyDescription; }
    void setCompanyDescription(const QString &text);
    // The applied industries as one text (the picker's apply step).
    void setIndustry(const QString &text);

    // The window's step and what its frame shows.
    Step step() const;
    // Completed steps, 0 to 3, for the progress bar.
    int progressValue() const;
    bool isBackVisible() const;
    bool isNextVisible() const;
    bool isNextEnabled() const;
    QString nextTitle() const;
    bool isCloseVisible() const;

    // The window's buttons and events.
    void appeared();
    void next();
    void back();
    // The window went away: its step flags start afresh.
    void disappeared();
    void toggleTermsAccepted();
    void togglePrivacyAccepted();
    // The industry picker applied a choice (Clear included).
    void industriesApplied();

    // Deck handling. Tests replace the chooser; by default it is a PDF file dialog.
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    void selectPitchDeck();
    // Takes the first local file of a drop; false when the drop is refused.
    bool dropPitchDeck(const QList<QUrl> &urls);
    // Why the last file dropped or chosen was refused while an earlier deck stayed chosen;
    // empty again once the upload state changes (a deck taken, an upload begun or ended).
    QString deckRefusal() const { return m_deckRefusal; }
    // Stores the deck at path under the user's folder; the outcome is the state it leaves.
    QCoro::Task<> uploadPitchDeck(QString path, QString userId);

    bool validateForm() const;
    bool shouldShowError(const QString &value) const;
    bool shouldShowPitchDeckError() const;

    // Stores the deck (once) and saves the founder's row; then the effects of completion.
    // False, with completionError set, when no one is signed in or a step failed.
    QCoro::Task<bool> completeOnboarding();
    // The Complete button's flow: completeOnboarding, then the events, the notification and
    // the refreshed profile; completed() on success, back to the terms step on failure.
    QCoro::Task<> runCompletionFlow();

    // The sheet closed while a completion still runs: its failure is then said on the main
    // window (the OnboardingCompletionFailed notification) instead of on the gone sheet.
    void sheetClosed() { m_sheetClosed = true; }
    void sheetOpened() { m_sheetClosed = false; }
    static inline const QString completionFailedNotification = QStringLiteral("OnboardingCompletionFailed");

    // The columns the completion writes; an existing row keeps all others.
    QJsonObject completionRow(const QString &userId) const;
    static QList<HierarchicalFilter> defaultIndustryTree();

Q_SIGNALS:
    void changed();
    // The onboarding is done: the window closes.
    void completed();
    // Next was pressed on the questions step while an answer is missing.
    void validationFailed();
    // A completion flow ended, whatever its outcome.
    void completionFinished();

private:
    void setProfileField(QString OnboardingProfile::*field, const QString &text);
    // The typed answers are held by the session's home of unsaved work until the completion has
    // stored them: they outlive this form, and a quit the desktop asks for keeps them.
    void holdTypedAnswers();
    void takeHeldAnswers(const QJsonObject &held);
    // A discard (the quit or sign-out question's, the sheet's close) dropped the held answers.
    void clearTypedAnswers();
    void track(const QString &actionName, std::optional<int> step, const QVariantMap &metadata) const;
    bool hasChosenDeck() const { return !m_chosenDeckPath.isEmpty(); }
    void logFormFields() const;
    bool acceptChosenDeck(const QString &path, bool fromDrop);
    QString failureMessage(const Failure &refused) const;
    bool fail(const QString &description);
    void applyCompletionEffects(const QString &userId);
    QVariantMap completionMetadata() const;
    void setCompletionError(const QString &message);

    bool m_welcomeScreenCompleted = false;
    bool m_questionsCompleted = false;
    bool m_privacyTermsCompleted = false;
    PitchDeckUploadState m_pitchDeckUploadState;
    bool m_showValidationErrors = false;
    bool m_termsAccepted = false;
    bool m_privacyAccepted = false;
    OnboardingProfile m_profile;
    QList<HierarchicalFilter> m_industryFilters;
    // The deck the founder chose, kept after a failed upload so Complete can try again.
    QString m_chosenDeckPath;
    QString m_deckRefusal;
    QString m_completionError;
    bool m_isCompleting = false;
    bool m_sheetClosed = false;
    FileChooser m_fileChooser;
    HeldTyping *m_typing;
};
