// The guided tour after the first-run onboarding: it points the founder to the long list until
// the founder has opened it, and remembers per signed-in user (user defaults, keyed by
// "CurrentUserId") which steps were shown. It draws nothing; the main window's bubble layer
// and the sidebar read its state.
#pragma once

#include <QObject>
#include <QString>

class QTimer;

class OnboardingTooltipManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OnboardingStep currentStep READ currentStep NOTIFY stateChanged)
    Q_PROPERTY(bool isTooltipVisible READ isTooltipVisible NOTIFY stateChanged)
    Q_PROPERTY(bool processingComplete READ processingComplete NOTIFY stateChanged)
    Q_PROPERTY(QString currentView READ currentView NOTIFY stateChanged)
    Q_PROPERTY(bool tooltipOnboardingStarted READ tooltipOnboardingStarted NOTIFY stateChanged)
public:
    enum class OnboardingStep { none, selectLocation, clickMatch, generatingMatch, addToLonglist, viewLonglist, runResearchAgent };
    Q_ENUM(OnboardingStep)

    static constexpr int investorProcessedDebounceMs = 1500;

    // Follows the account session (after it has stored "CurrentUserId"): a new signed-in user
    // gets the tour decided afresh.
    static OnboardingTooltipManager &shared();

    explicit OnboardingTooltipManager(QObject *parent = nullptr);

    static QString stepName(OnboardingStep step);

    OnboardingStep currentStep() const { return m_currentStep; }
    bool isTooltipVisible() const { return m_isTooltipVisible; }
    bool processingComplete() const { return m_processingComplete; }
    QString currentView() const { return m_currentView; }
    bool tooltipOnboardingStarted() const { return m_tooltipOnboardingStarted; }

    void startTooltipOnboarding();
    void setCurrentView(const QString &name);
    void moveToNextStep();
    void markProcessingComplete();
    void markTooltipAsShown(OnboardingStep step);
    bool hasCompletedTooltipOnboarding() const;
    void debugUserIdStatus() const;
    void resetTooltipOnboarding();
    // The signed-in user was published: the tour's state is decided again when the stored user
    // differs from the one it was decided for; the same founder's session check keeps the tour.
    void signedInUserChanged();

    // "Tooltip_<step>_<user id>", or "_anonymous" without a stored user id.
    static QString tooltipKey(OnboardingStep step);

Q_SIGNALS:
    void stateChanged();

private:
    void subscribe();
    void decideForCurrentUser();
    bool hasShownTooltip(OnboardingStep step) const;
    void markTooltipShown(OnboardingStep step);
    void setStep(OnboardingStep step, bool visible);
    void investorsProcessedSettled();

    OnboardingStep m_currentStep = OnboardingStep::none;
    bool m_isTooltipVisible = false;
    bool m_processingComplete = false;
    QString m_currentView = QStringLiteral("Auto-Wizard");
    QString m_decidedForUserId;
    bool m_tooltipOnboardingStarted = false;
    QTimer *m_investorProcessedDebounce;
};
